#include "file_service.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <variant>

#include "text_codec.hpp"

namespace dayloom::host {
namespace {

std::string systemError(int error) { return std::strerror(error); }

std::string openFailure(std::string_view path, int error) {
    return "failed to open file at path: " + std::string(path) +
           " with error: " + systemError(error);
}

std::string notRegularFile(std::string_view path) {
    return std::string(path) + " is not a regular file";
}

std::string writeFailure(std::string_view path, int error) {
    return "failed to write bytes to file at path: " + std::string(path) +
           " with error: " + systemError(error);
}

bool hasParentPart(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// The text argument `name`, or nothing when the call lacks it or it is not text.
std::optional<std::string> textArgument(const nlohmann::json& args, std::string_view name) {
    if (!args.is_object()) return std::nullopt;
    const auto it = args.find(name);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The common checks of every path the service receives; nothing when the path may be used.
std::optional<std::string> pathRefusal(std::string_view path, const PathAdmission& admits) {
    // The system reads a path only up to its first NUL: "/etc/hostname\0.json" would name
    // /etc/hostname, which no scope was asked about.
    if (path.find('\0') != std::string_view::npos) return "path must not contain a NUL character";
    // A relative path would name a file in whatever folder the program was started from.
    if (!path.starts_with('/')) return "path must be absolute: " + std::string(path);
    if (hasParentPart(path)) {
        return "cannot traverse directory, rewrite the path without the use of `../`";
    }
    if (!admits(path)) return "forbidden path: " + std::string(path);
    return std::nullopt;
}

struct PathOrAnswer {
    std::string path;
    std::optional<Answer> refusal;
};

PathOrAnswer checkedPath(const nlohmann::json& args, std::string_view operation,
                         const PathAdmission& admits) {
    std::optional<std::string> path = textArgument(args, "path");
    if (!path) {
        return {{},
                fail("invalid argument `path` of " + std::string(operation) + ": expected a text")};
    }
    if (auto refusal = pathRefusal(*path, admits)) return {{}, fail(*refusal)};
    return {std::move(*path), std::nullopt};
}

// A regular file opened for reading, or the refusal of the path.
struct OpenedFile {
    int fd = -1;
    struct stat info {};
    std::optional<Answer> refusal;
    int error = 0;  // the open's error, when it failed
};

// Opening a pipe without O_NONBLOCK waits until a writer comes, perhaps for ever; opened this
// way, only what the file is decides whether it is read. A socket cannot be opened at all; it
// is refused for what it is, as a pipe, a device or a folder is.
OpenedFile openRegularFile(const std::string& path) {
    OpenedFile file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) {
        file.error = errno;
        const bool special = ::stat(path.c_str(), &file.info) == 0 && !S_ISREG(file.info.st_mode);
        file.refusal = fail(special ? notRegularFile(path) : openFailure(path, file.error));
        return file;
    }
    if (::fstat(file.fd, &file.info) != 0 || !S_ISREG(file.info.st_mode)) {
        ::close(file.fd);
        file.fd = -1;
        file.refusal = fail(notRegularFile(path));
    }
    return file;
}

std::string readFailure(std::string_view path, int error) {
    return "failed to read file as text at path: " + std::string(path) +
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

// The bytes of a body given as a JSON list of byte values.
std::optional<Bytes> listedBytes(const nlohmann::json& json) {
    if (!json.is_array()) return std::nullopt;
    Bytes bytes;
    bytes.reserve(json.size());
    for (const nlohmann::json& value : json) {
        if (!value.is_number_integer()) return std::nullopt;
        const auto byte = value.get<std::int64_t>();
        if (byte < 0 || byte > 255) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return bytes;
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

// The old way, kept for a folder where no new file may be created but the target itself may
// be written: cut the file and write it in place.
Answer writeInPlace(const std::string& shownPath, const std::string& target, const Bytes& bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return fail(openFailure(shownPath, errno));
    const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    return ok ? succeed() : fail(writeFailure(shownPath, error));
}

Answer writeReplacing(const std::string& shownPath, const Bytes& bytes) {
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
            return writeInPlace(shownPath, target, bytes);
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
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0 || !nameTemporary(temporary, target) ||
        ::rename(temporary.name.c_str(), target.c_str()) != 0) {
        const int error = errno;
        discardTemporary(temporary);
        return fail(writeFailure(shownPath, error));
    }
    // The lock is held until the rename is done, so no other write takes the temporary for
    // abandoned while it still has its name. The bytes have reached the disk already.
    ::close(fd);
    syncDirectoryOf(target);
    return succeed();
}

}  // namespace

Answer fileExists(const nlohmann::json& args, const PathAdmission& admits) {
    const PathOrAnswer checked = checkedPath(args, "fileExists", admits);
    if (checked.refusal) return *checked.refusal;
    struct stat info {};
    return succeed(::stat(checked.path.c_str(), &info) == 0);
}

Answer makeDirectory(const nlohmann::json& args, const PathAdmission& admits) {
    const PathOrAnswer checked = checkedPath(args, "makeDirectory", admits);
    if (checked.refusal) return *checked.refusal;
    bool recursive = false;
    if (auto options = args.find("options"); options != args.end() && options->is_object()) {
        const auto flag = options->find("recursive");
        recursive = flag != options->end() && flag->is_boolean() && flag->get<bool>();
    }
    std::error_code error;
    if (recursive) {
        std::filesystem::create_directories(checked.path, error);
    } else if (::mkdir(checked.path.c_str(), 0777) != 0) {
        error = std::error_code(errno, std::generic_category());
    }
    if (error) {
        return fail("failed to create directory at path: " + checked.path +
                    " with error: " + systemError(error.value()));
    }
    return succeed();
}

Answer loadTextFile(const nlohmann::json& args, const PathAdmission& admits) {
    const PathOrAnswer checked = checkedPath(args, "loadTextFile", admits);
    if (checked.refusal) return *checked.refusal;
    OpenedFile file = openRegularFile(checked.path);
    if (file.refusal) return *file.refusal;
    const int fd = file.fd;
    // Read straight into the answer, sized by the file's length; a file that grows meanwhile
    // is read to its end all the same.
    Bytes bytes;
    constexpr std::size_t kRead = 65536;
    const auto expected = static_cast<std::size_t>(file.info.st_size);
    bytes.reserve(expected + 1);
    for (;;) {
        const std::size_t at = bytes.size();
        const std::size_t room = std::max(bytes.capacity() - at, kRead);
        bytes.resize(at + room);
        const ssize_t n = ::read(fd, bytes.data() + at, room);
        bytes.resize(at + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return fail(readFailure(checked.path, error));
        }
    }
    ::close(fd);
    return succeed(std::move(bytes));
}

Answer queryFileIdentity(const nlohmann::json& args, const PathAdmission& admits) {
    const PathOrAnswer checked = checkedPath(args, "queryFileIdentity", admits);
    if (checked.refusal) return *checked.refusal;
    OpenedFile file = openRegularFile(checked.path);
    if (file.error == ENOENT || file.error == ENOTDIR) return succeed();
    if (file.refusal) return *file.refusal;
    // The bytes themselves, not the file's times: a file that was only touched, or copied back
    // as it was, holds nobody's work that a write would lose.
    g_autoptr(GChecksum) digest = g_checksum_new(G_CHECKSUM_SHA256);
    std::array<guchar, 65536> chunk{};
    std::size_t size = 0;
    for (;;) {
        const ssize_t n = ::read(file.fd, chunk.data(), chunk.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(file.fd);
            return fail(readFailure(checked.path, error));
        }
        g_checksum_update(digest, chunk.data(), n);
        size += static_cast<std::size_t>(n);
    }
    ::close(file.fd);
    return succeed(std::to_string(size) + ":" + g_checksum_get_string(digest));
}

Answer storeTextFile(const HostCall& call, const PathAdmission& admits) {
    const auto header = call.headers.find("path");
    if (header == call.headers.end()) return fail("missing file path");
    const std::string path = percentDecode(header->second);
    if (!isValidUtf8(path)) return fail("path is not a valid UTF-8");
    // Raw bytes may be a whole document: they are written where they are, not copied.
    std::optional<Bytes> listed;
    const Bytes* bytes = std::get_if<Bytes>(&call.body);
    if (bytes == nullptr) {
        listed = listedBytes(std::get<nlohmann::json>(call.body));
        if (!listed) return fail("unexpected invoke body");
        bytes = &*listed;
    }
    if (auto refusal = pathRefusal(path, admits)) return fail(*refusal);
    return writeReplacing(path, *bytes);
}

}  // namespace dayloom::host
