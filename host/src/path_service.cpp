#include "path_service.hpp"

#include <cstdlib>

namespace dayloom::host {
namespace {

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::optional<std::string> appDataDirectory(const char* xdgDataHome, const char* home,
                                            std::string_view identifier) {
    std::string base;
    // The base directory rules say a relative $XDG_DATA_HOME is invalid and must be ignored.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        base = withoutTrailingSlashes(xdgDataHome);
    } else if (home != nullptr && home[0] == '/') {
        base = withoutTrailingSlashes(home) + "/.local/share";
    } else {
        return std::nullopt;
    }
    if (base != "/") base += '/';
    return base + std::string(identifier);
}

std::optional<std::string> usersAppDataDirectory(std::string_view identifier) {
    return appDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), identifier);
}

Answer resolveAppDataDirectory(const nlohmann::json& args, std::string_view identifier) {
    const auto code = args.is_object() ? args.find("directory") : args.end();
    if (!args.is_object() || code == args.end() || !code->is_number_integer()) {
        return fail("invalid argument `directory` of resolveAppDataDirectory: expected a number");
    }
    if (code->get<long long>() != kAppDataDirectoryCode) return fail("unknown path");
    const std::optional<std::string> directory = usersAppDataDirectory(identifier);
    if (!directory) return fail("unknown path");
    return succeed(*directory);
}

}  // namespace dayloom::host
