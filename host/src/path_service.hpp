#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host_call.hpp"

namespace dayloom::host {

// The per-user data folder of the XDG base directories: $XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share, joined with the application identifier and without a
// trailing "/". Nothing when neither variable names a folder.
std::optional<std::string> appDataDirectory(const char* xdgDataHome, const char* home,
                                            std::string_view identifier);

// The folder above for this user, from the environment the program runs in.
std::optional<std::string> usersAppDataDirectory(std::string_view identifier);

// The code by which a page names the per-user application-data directory.
inline constexpr int kAppDataDirectoryCode = 1;

// resolveAppDataDirectory: answers the folder above for this user; creates nothing.
Answer resolveAppDataDirectory(const nlohmann::json& args, std::string_view identifier);

}  // namespace dayloom::host
