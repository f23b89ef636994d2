// The application context that the host takes from its start-up thread: configuration,
// product information, window icon, embedded file table and permission set, built once by
// buildApplicationContext and never changed. A compiled-in value that does not parse ends the
// build with ContextBuildError, which the host reports and turns into exit status 101.
#pragma once

#include <stdexcept>
#include <string_view>

#include "dayloom/context/embedded_files.hpp"
#include "dayloom/context/host_config.hpp"
#include "dayloom/context/identity.hpp"
#include "dayloom/context/permission_set.hpp"
#include "dayloom/context/product_info.hpp"
#include "dayloom/context/window_icon.hpp"

namespace dayloom::context {

struct ApplicationContext {
    HostConfig config;
    ProductInfo product;
    WindowIcon windowIcon;
    EmbeddedFileTable files;
    PermissionSet permissions;
};

// The compiled-in texts that are parsed while the context is built. Only tests pass anything but
// the defaults, to see a value that fails to parse end the build.
struct ParsedSources {
    std::string_view developmentServerAddress = identity::developmentServerAddress;
    std::string_view version = identity::versionText;
    std::string_view grantWindowPattern = identity::mainWindowLabel;
};

// The build of the context ended abnormally: what() names the value, its parse error and the
// place in the source where the build stopped. No partial context exists.
class ContextBuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds the context in a fixed order: identity texts, the window "main", the security, build
// and packaging settings, the file table, the product information, the permission set. Reads no
// file and no environment. Throws ContextBuildError when a compiled-in value does not parse.
ApplicationContext buildApplicationContext(const ParsedSources& sources = {});

}  // namespace dayloom::context
