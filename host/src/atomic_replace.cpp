#include "atomic_replace.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "file_identity.hpp"
#include "file_lock.hpp"
#include "regular_file.hpp"

namespace dayloom::host {
namespace {

std::string writeFailure(std::string_view path, int error) {
    return "failed to write bytes to file at path: " + std::string(path) +
           " with error: " + systemError(error);
}

bool writeAll(int fd, const Bytes& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The file that a write replaces: the end of a chain of symbolic links, so the links survive.
// A link whose file is missing is followed all the same, and the write creates the file it
// names, as it would for a live link; only a chain that never ends is refused.
struct WriteTarget {
    std::string path;
    int error = 0;
};

WriteTarget writeTarget(const std::string& path) {
    constexpr int kMostLinks = 40;  // the system's own limit when it follows links
    std::filesystem::path current = path;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return {current.string()};
        }
        std::array<char, PATH_MAX> named{};
        const ssize_t length = ::readlink(current.c_str(), named.data(), named.size());
        if (length < 0 || static_cast<std::size_t>(length) >= named.size()) {
            return {{}, length < 0 ? errno : ENAMETOOLONG};
        }
        const std::filesystem::path next(
            std::string(named.data(), static_cast<std::size_t>(length)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return {{}, ELOOP};
}

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryNoiseDigits = 12;

// The part of every temporary name of `target` before its random digits: ".doc.json.tmp-".
// A long name is cut (at a character boundary) so that the temporary's name still fits where
// the target's does.
std::string temporaryPrefixFor(const std::filesystem::path& target) {
    std::string stem = target.filename().string();
    const std::size_t room = NAME_MAX - 1 - kTemporaryMark.size() - kTemporaryNoiseDigits;
    if (stem.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    return "." + stem + std::string(kTemporaryMark);
}

std::string temporaryNameBeside(const std::filesystem::path& target) {
    std::array<std::uint8_t, kTemporaryNoiseDigits / 2> noise{};
    if (getrandom(noise.data(), noise.size(), 0) != static_cast<ssize_t>(noise.size())) {
        noise = {};
    }
    std::string name = temporaryPrefixFor(target);
    for (std::uint8_t byte : noise) {
        static constexpr char kDigits[] = "0123456789abcdef";
        name += kDigits[byte >> 4];
        name += kDigits[byte & 15];
    }
    return (target.parent_path() / name).string();
}

bool isTemporaryOf(std::string_view entry, std::string_view prefix) {
    if (entry.size() != prefix.size() + kTemporaryNoiseDigits || !entry.starts_with(prefix)) {
        return false;
    }
    return entry.substr(prefix.size()).find_first_not_of("0123456789abcdef") ==
           std::string_view::npos;
}

// Removes the temporaries that earlier writes of `target` left when they were killed. Every
// write holds an exclusive lock on its temporary until it has renamed it, and the system drops
// the lock of a process that died, so a temporary whose lock can be taken belongs to nobody.
void removeAbandonedTemporaries(const std::filesystem::path& target) {
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* listing = ::fdopendir(dirFd);
    if (listing == nullptr) {
        ::close(dirFd);
        return;
    }
    const std::string prefix = temporaryPrefixFor(target);
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryOf(entry->d_name, prefix)) continue;
        const int fd = ::openat(dirFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        // The name must still be the file that was locked: a write may have renamed it to the
        // target meanwhile.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(listing);
}

// The file a write fills before it replaces the target. Where the system allows, it has no
// name until it is complete, so a write killed midway leaves nothing behind; elsewhere it is
// a named temporary that the next write of the same target removes.
struct Temporary {
    int fd = -1;
    std::string name;  // empty while the file is still anonymous
    int error = 0;
};

bool anonymousFilesCanBeNamed() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

Temporary createTemporary(const std::string& target) {
    Temporary temporary;
    if (anonymousFilesCanBeNamed()) {
        const std::filesystem::path folder = std::filesystem::path(target).parent_path();
        temporary.fd =
            ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (temporary.fd >= 0) {
            ::flock(temporary.fd, LOCK_EX);
            return temporary;
        }
        // File systems without anonymous files answer one of these; any other error is the
        // folder's own and a named file would meet it too.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            temporary.error = errno;
            return temporary;
        }
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary.name = temporaryNameBeside(target);
        temporary.fd =
            ::open(temporary.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temporary.fd >= 0) {
            ::flock(temporary.fd, LOCK_EX);
            return temporary;
        }
        if (errno != EEXIST) break;
    }
    temporary.error = errno;
    temporary.name.clear();
    return temporary;
}

// Gives a complete anonymous temporary a name beside the target, ready to be renamed over it.
bool nameTemporary(Temporary& temporary, const std::string& target) {
    if (!temporary.name.empty()) return true;
    const std::string self = "/proc/self/fd/" + std::to_string(temporary.fd);
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = temporaryNameBeside(target);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary.name = std::move(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Closes the temporary (which releases its lock) and removes its name, if it has one.
void discardTemporary(Temporary& temporary) {
    if (!temporary.name.empty()) ::unlink(temporary.name.c_str());
    ::close(temporary.fd);
}

void syncDirectoryOf(const std::filesystem::path& file) {
    const std::filesystem::path folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A folder in which no new file may be made leaves a save only the choice to cut the file and
// write it in place, and a save cut short then (the program killed, the machine off) would
// leave a torn document. The save is refused instead and the file stays as it was.
std::string noFileBesideRefusal(std::string_view path, int error) {
    return "failed to write bytes to file at path: " + std::string(path) +
           " with error: its folder lets no new file be made in it (" + systemError(error) +
           "), and only a new file put in its place replaces the file whole; the file was left "
           "as it was";
}

std::string changedOnDiskRefusal(std::string_view path) {
    return std::string(kChangedOnDisk) + std::string(path) +
           " holds other bytes than the page last read or wrote there; nothing was written";
}

// Nothing when the target still holds the identity `expected`, or nothing at all (a file that
// is gone holds nobody's work); otherwise the refusal of the write. Two files of one size
// are compared by their bytes; files of two sizes differ without a byte read.
std::optional<Answer> changedSince(const std::string& shownPath, const std::string& target,
                                   const std::string& expected) {
    OpenedFile file = openRegularFile(target, shownPath);
    if (file.error == ENOENT) return std::nullopt;
    if (file.refusal) return file.refusal;
    bool same = sizeNamedBy(expected) == static_cast<std::uint64_t>(file.info.st_size);
    if (same) {
        const FileIdentity now = identityOfOpenFile(file.fd);
        if (now.error != 0) {
            ::close(file.fd);
            return fail(readFailure(shownPath, now.error));
        }
        same = now.identity == expected;
    }
    ::close(file.fd);
    if (same) return std::nullopt;
    return fail(changedOnDiskRefusal(shownPath));
}

}  // namespace

Answer replaceAtomically(const std::string& shownPath, const Bytes& bytes,
                         const ReplaceCheck& check) {
    const WriteTarget resolved = writeTarget(shownPath);
    if (resolved.error != 0) return fail(openFailure(shownPath, resolved.error));
    const std::string& target = resolved.path;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // A pipe would hold the write until some reader came, and a device or a folder is no
    // document: they are refused before anything opens them.
    if (exists && !S_ISREG(existing.st_mode)) return fail(notRegularFile(shownPath));
    if (exists) {
        // Open the target as a plain write would, so a read-only file fails with the same
        // open error as before.
        const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) return fail(openFailure(shownPath, errno));
        ::close(probe);
    }
    removeAbandonedTemporaries(target);
    Temporary temporary = createTemporary(target);
    if (temporary.fd < 0) {
        const int error = temporary.error;
        if (exists && (error == EACCES || error == EPERM)) {
            return fail(noFileBesideRefusal(shownPath, error));
        }
        return fail(openFailure(shownPath, error));
    }
    const int fd = temporary.fd;
    if (exists) {
        ::fchmod(fd, existing.st_mode & 07777);
        // Only a privileged process can give the file back to its owner; others keep theirs.
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(fd, existing.st_uid, existing.st_gid);
        }
    }
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0 || !nameTemporary(temporary, target)) {
        const int error = errno;
        discardTemporary(temporary);
        return fail(writeFailure(shownPath, error));
    }
    // Taken only now that the bytes are on the disk, so a write holds the lock for the check
    // and the rename alone, however large its file.
    const FileLock lock = FileLock::take(check.lockFolder, target);
    if (!lock.held()) {
        discardTemporary(temporary);
        return fail("failed to write bytes to file at path: " + shownPath +
                    " with error: the lock that keeps two writes of the file apart could not be "
                    "taken (" +
                    systemError(lock.error()) + ")");
    }
    if (check.expected) {
        if (std::optional<Answer> refusal = changedSince(shownPath, target, *check.expected)) {
            discardTemporary(temporary);
            return *refusal;
        }
    }
    if (::rename(temporary.name.c_str(), target.c_str()) != 0) {
        const int error = errno;
        discardTemporary(temporary);
        return fail(writeFailure(shownPath, error));
    }
    // The temporary's own lock is held until the rename is done, so no other write takes the
    // temporary for abandoned while it still has its name. The bytes have reached the disk.
    ::close(fd);
    syncDirectoryOf(target);
    if (check.expected) return succeed(identityOf(bytes));
    return succeed();
}

}  // namespace dayloom::host
