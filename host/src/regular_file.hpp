#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "host_call.hpp"

namespace dayloom::host {

// The system's description of an error in English, whatever language the desktop speaks: the
// texts of the program are English.
std::string systemError(int error);

// The texts of a file that could not be opened or read, or is no regular file; each names the
// path as the page gave it.
std::string openFailure(std::string_view path, int error);
std::string notRegularFile(std::string_view path);
std::string readFailureText(std::string_view path, std::string_view reason);
std::string readFailure(std::string_view path, int error);

// A regular file opened for reading, or the refusal of the path.
struct OpenedFile {
    int fd = -1;
    struct stat info {};
    std::optional<Answer> refusal;
    int error = 0;  // the open's error, when it failed
};

// Opens `path` for reading without waiting on what it turns out to be: a pipe, a socket, a
// device or a folder is refused for what it is. The texts name `shownPath`, the path the page
// asked for, which may be a link to `path`.
OpenedFile openRegularFile(const std::string& path, const std::string& shownPath);
OpenedFile openRegularFile(const std::string& path);

}  // namespace dayloom::host
