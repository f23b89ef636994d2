#include "recovery_copies.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <vector>

#include "channel_wire.hpp"

namespace dayloom::host {
namespace {

constexpr std::string_view kCopySuffix = ".json";
constexpr std::string_view kLockSuffix = ".lock";
constexpr std::size_t kIdLength = 32;

std::string systemError(int error) { return std::strerror(error); }

std::string pathOf(const std::string& folder, const std::string& id, std::string_view suffix) {
    return folder + "/" + id + std::string(suffix);
}

std::string copyPathOf(const RecoveryInstance& instance) {
    return pathOf(instance.folder, instance.id, kCopySuffix);
}

bool isInstanceId(std::string_view text) {
    return text.size() == kIdLength && std::ranges::all_of(text, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The instance id in a file name of the folder, when the name is "<id><suffix>".
std::optional<std::string> idIn(std::string_view name, std::string_view suffix) {
    if (!name.ends_with(suffix)) return std::nullopt;
    const std::string_view id = name.substr(0, name.size() - suffix.size());
    return isInstanceId(id) ? std::optional<std::string>(id) : std::nullopt;
}

// Draws a new id and locks its lock file before the file bears its name: a window that looks
// at the name always finds it locked, so it can never take a running window for an ended one.
std::optional<std::string> takeInstance(const std::string& folder, RecoveryInstance& taken) {
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        return "failed to create directory at path: " + folder +
               " with error: " + systemError(errno);
    }
    // A draw of its own: the id is seen on disk and tells nothing of the channel key.
    const std::string id = channelKeyHex(drawChannelKey());
    const std::string pending = folder + "/." + id + ".lock-new";
    OwnedFd lock(::open(pending.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (lock.get() < 0) {
        return "failed to open file at path: " + pending + " with error: " + systemError(errno);
    }
    const std::string lockPath = pathOf(folder, id, kLockSuffix);
    if (::flock(lock.get(), LOCK_EX) != 0 || ::rename(pending.c_str(), lockPath.c_str()) != 0) {
        const int error = errno;
        ::unlink(pending.c_str());
        return "failed to lock " + lockPath + " with error: " + systemError(error);
    }
    taken = RecoveryInstance{folder, id, std::move(lock)};
    return std::nullopt;
}

// The lock of a window that no longer runs, now held here; nothing while that window runs.
// A lock file that is missing belongs to no running window either (a window locks its file
// before its page can write a copy): the answer then holds no descriptor.
std::optional<OwnedFd> lockOfEndedWindow(const std::string& folder, const std::string& id) {
    const std::string lockPath = pathOf(folder, id, kLockSuffix);
    OwnedFd lock(::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (lock.get() < 0) return errno == ENOENT ? std::optional<OwnedFd>(OwnedFd()) : std::nullopt;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    return lock;
}

struct Orphan {
    std::string id;
    std::filesystem::file_time_type written;
};

// The copies of windows that no longer run, newest first. The lock files of such windows
// that left no copy are removed.
std::vector<Orphan> orphanedCopies(const RecoveryInstance& own) {
    std::map<std::string, bool> hasCopy;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(own.folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (auto id = idIn(name, kCopySuffix)) hasCopy[*id] = true;
        if (auto id = idIn(name, kLockSuffix)) hasCopy.try_emplace(*id, false);
    }
    std::vector<Orphan> orphans;
    for (const auto& [id, copied] : hasCopy) {
        if (id == own.id) continue;
        const std::optional<OwnedFd> lock = lockOfEndedWindow(own.folder, id);
        if (!lock) continue;
        if (!copied) {
            ::unlink(pathOf(own.folder, id, kLockSuffix).c_str());
            continue;
        }
        const auto written =
            std::filesystem::last_write_time(pathOf(own.folder, id, kCopySuffix), error);
        if (!error) orphans.push_back({id, written});
    }
    std::ranges::sort(orphans, std::greater<>{}, &Orphan::written);
    return orphans;
}

// Adopts the newest copy of a window that no longer runs as this window's own. The rename
// decides between two windows that start at once: only one of them can move the file.
bool adoptOrphanedCopy(const RecoveryInstance& own) {
    const std::string target = copyPathOf(own);
    for (const Orphan& orphan : orphanedCopies(own)) {
        const std::string copy = pathOf(own.folder, orphan.id, kCopySuffix);
        if (::rename(copy.c_str(), target.c_str()) != 0) continue;
        ::unlink(pathOf(own.folder, orphan.id, kLockSuffix).c_str());
        return true;
    }
    return false;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A local time stamp down to the microsecond, for names that sort by time and do not repeat.
std::string timeStamp() {
    const gint64 now = g_get_real_time();
    const std::time_t seconds = static_cast<std::time_t>(now / G_USEC_PER_SEC);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    char micros[8];
    std::snprintf(micros, sizeof micros, "%06lld", static_cast<long long>(now % G_USEC_PER_SEC));
    return std::string(text, length) + "." + micros;
}

}  // namespace

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

OwnedFd::~OwnedFd() {
    if (m_fd >= 0) ::close(m_fd);
}

Answer claimRecoveryCopy(RecoverySession& session) {
    if (session.folder.empty()) return fail("unknown path");
    if (!session.instance) {
        RecoveryInstance taken;
        if (auto error = takeInstance(session.folder, taken)) return fail(*error);
        session.instance = std::move(taken);
    }
    const std::string own = copyPathOf(*session.instance);
    const bool found = exists(own) || adoptOrphanedCopy(*session.instance);
    return succeed(nlohmann::json{{"path", own}, {"found", found}});
}

Answer removeRecoveryCopy(const RecoverySession& session) {
    if (!session.instance) return succeed();
    const std::string own = copyPathOf(*session.instance);
    if (::unlink(own.c_str()) != 0 && errno != ENOENT) {
        return fail("failed to remove file at path: " + own + " with error: " + systemError(errno));
    }
    return succeed();
}

Answer setRecoveryCopyAside(const RecoverySession& session) {
    if (!session.instance) return fail("this window keeps no copy of unsaved work");
    const std::string own = copyPathOf(*session.instance);
    const std::string aside = session.instance->folder + "/" + session.instance->id +
                              ".unreadable-" + timeStamp() + std::string(kCopySuffix);
    if (::rename(own.c_str(), aside.c_str()) != 0) {
        return fail("failed to rename " + own + " to " + aside +
                    " with error: " + systemError(errno));
    }
    return succeed(aside);
}

}  // namespace dayloom::host
