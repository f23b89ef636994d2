#include "regular_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dayloom::host {

std::string systemError(int error) {
    const char* description = strerrordesc_np(error);
    return description != nullptr ? description : "error " + std::to_string(error);
}

std::string openFailure(std::string_view path, int error) {
    return "failed to open file at path: " + std::string(path) +
           " with error: " + systemError(error);
}

std::string notRegularFile(std::string_view path) {
    return std::string(path) + " is not a regular file";
}

std::string readFailureText(std::string_view path, std::string_view reason) {
    return "failed to read file as text at path: " + std::string(path) +
           " with error: " + std::string(reason);
}

std::string readFailure(std::string_view path, int error) {
    return readFailureText(path, systemError(error));
}

// Opening a pipe without O_NONBLOCK waits until a writer comes, perhaps for ever; opened this
// way, only what the file is decides whether it is read. A socket cannot be opened at all; it
// is refused for what it is, as a pipe, a device or a folder is.
OpenedFile openRegularFile(const std::string& path, const std::string& shownPath) {
    OpenedFile file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) {
        file.error = errno;
        const bool special = ::stat(path.c_str(), &file.info) == 0 && !S_ISREG(file.info.st_mode);
        file.refusal =
            fail(special ? notRegularFile(shownPath) : openFailure(shownPath, file.error));
        return file;
    }
    if (::fstat(file.fd, &file.info) != 0 || !S_ISREG(file.info.st_mode)) {
        ::close(file.fd);
        file.fd = -1;
        file.refusal = fail(notRegularFile(shownPath));
    }
    return file;
}

OpenedFile openRegularFile(const std::string& path) { return openRegularFile(path, path); }

}  // namespace dayloom::host
