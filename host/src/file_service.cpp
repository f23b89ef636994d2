#include "file_service.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <variant>

#include "atomic_replace.hpp"
#include "file_identity.hpp"
#include "regular_file.hpp"
#include "text_codec.hpp"

namespace dayloom::host {
namespace {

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

// "1.5 GiB", "200.0 MiB": a size as a reader takes it in.
std::string sizeText(std::uint64_t bytes) {
    constexpr std::array<const char*, 4> kUnits = {"KiB", "MiB", "GiB", "TiB"};
    double size = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    while (size >= 1024 && unit + 1 < kUnits.size()) {
        size /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", size, kUnits[unit]);
    return text;
}

// The refusal of a file larger than a read takes in; `size` is nothing for a file that grew
// past the bound while it was read.
Answer tooLargeToRead(std::string_view path, std::optional<std::uint64_t> size) {
    static_assert(kMostBytesRead == std::uint64_t{1} << 30, "the text below names the bound");
    const std::string file =
        size ? "the file is " + sizeText(*size) + " (" + std::to_string(*size) + " bytes)"
             : "the file is";
    return fail(readFailureText(path, file + ", larger than the 1 GiB (1073741824 bytes) that a "
                                             "document or CSV file may be"));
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

}  // namespace

Answer fileExists(const nlohmann::json& args, const PathAdmission& admits) {
    const PathOrAnswer checked = checkedPath(args, "fileExists", admits);
    if (checked.refusal) return *checked.refusal;
    struct stat info {};
    if (::stat(checked.path.c_str(), &info) == 0) return succeed(true);
    // Only these say that nothing is there. A path that cannot be looked at (a loop of links,
    // a folder on the way that may not be searched) may well name a file: answering false
    // would tell the page that it is gone.
    if (errno == ENOENT || errno == ENOTDIR) return succeed(false);
    return fail("cannot tell whether a file exists at path: " + checked.path +
                " with error: " + systemError(errno));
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
    const auto expected = static_cast<std::uint64_t>(file.info.st_size);
    if (expected > kMostBytesRead) {
        ::close(fd);
        return tooLargeToRead(checked.path, expected);
    }
    // Read straight into the answer, sized by the file's length; a file that grows meanwhile
    // is read to its end all the same, up to the bound.
    Bytes bytes;
    constexpr std::size_t kRead = 65536;
    bytes.reserve(static_cast<std::size_t>(expected) + 1);
    for (;;) {
        if (bytes.size() > kMostBytesRead) {
            ::close(fd);
            return tooLargeToRead(checked.path, std::nullopt);
        }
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
    // The page asks before it reads the file whole; a file too large for that read is refused
    // here already, before its digest costs minutes.
    if (static_cast<std::uint64_t>(file.info.st_size) > kMostBytesRead) {
        ::close(file.fd);
        return tooLargeToRead(checked.path, file.info.st_size);
    }
    const FileIdentity identity = identityOfOpenFile(file.fd);
    ::close(file.fd);
    if (identity.error != 0) return fail(readFailure(checked.path, identity.error));
    return succeed(identity.identity);
}

Answer storeTextFile(const HostCall& call, const PathAdmission& admits,
                     std::string_view lockFolder) {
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
    ReplaceCheck check{std::nullopt, lockFolder};
    if (const auto expected = call.headers.find("expected-identity");
        expected != call.headers.end()) {
        check.expected = expected->second;
    }
    return replaceAtomically(path, *bytes, check);
}

}  // namespace dayloom::host
