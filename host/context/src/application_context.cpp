/*
 * Assembles the application context from the parsed sources: the host configuration, the product
 * information, the window icon, the embedded file table and the permission set. Each text that
 * needs parsing goes through parsedOrFail, which hands back the parsed value or throws
 * ContextBuildError through failBuild. The caller therefore gets either a whole context or an
 * exception, never a part of one. The packaged icon paths are derived from
 * identity::packagedIconSizes.
 */
#include "dayloom/context/application_context.hpp"

#include <source_location>
#include <string>

#include "permission_table.hpp"

namespace dayloom::context {
namespace {

// The build cannot go on without the value, and no partial context may be handed over: the
// report names the value, its parse error and where in this file the build stopped.
[[noreturn]] void failBuild(std::string_view what, std::string_view value, const ParseError& error,
                            std::source_location where = std::source_location::current()) {
    std::string_view file = where.file_name();
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept. "src/application_context.cpp" becomes "application_context.cpp".
    file.remove_prefix(file.find_last_of("/\\") + 1);
    // For example: invalid product version "1.2": expected three dot-separated version numbers (at
    // application_context.cpp:line:column).
    throw ContextBuildError("invalid " + std::string(what) + " \"" + std::string(value) +
                            "\": " + error.message + " (at " + std::string(file) + ':' +
                            std::to_string(where.line()) + ':' + std::to_string(where.column()) +
                            ')');
}

// The default location is taken where parsedOrFail is called, so the report points into
// buildApplicationContext. Passing it on keeps failBuild's own default from pointing inside this
// helper.
template <typename Value>
Value parsedOrFail(std::variant<Value, ParseError> parsed, std::string_view what,
                   std::string_view value,
                   std::source_location where = std::source_location::current()) {
    // failBuild never returns, so past this line the variant holds a Value and std::get cannot
    // throw.
    if (auto* error = std::get_if<ParseError>(&parsed)) failBuild(what, value, *error, where);
    return std::move(std::get<Value>(parsed));
}

// The icon paths that the install step puts below the data directory, one per hicolor size.
std::vector<std::string> packagedIconFiles() {
    std::vector<std::string> files;
    for (int size : identity::packagedIconSizes) {
        // A size of 48 gives "icons/hicolor/48x48/apps/" followed by the identifier and ".png".
        std::string edge = std::to_string(size);
        files.push_back("icons/hicolor/" + edge + 'x' + edge + "/apps/" +
                        std::string(identity::applicationIdentifier) + ".png");
    }
    return files;
}

}  // namespace

ApplicationContext buildApplicationContext(const ParsedSources& sources) {
    HostConfig config;
    config.productName = identity::productName;
    config.version = sources.version;
    config.applicationIdentifier = identity::applicationIdentifier;
    // Adds one window with default settings.
    config.windows.emplace_back();
    config.security = SecuritySettings{};
    config.build.developmentServerUrl =
        parsedOrFail(parseUrl(sources.developmentServerAddress), "development-server address",
                     sources.developmentServerAddress);
    config.build.frontendFolder = "../ui/build";
    config.packaging.iconFiles = packagedIconFiles();

    const EmbeddedFileTable& files = embeddedFileTable();

    ProductInfo product{
        .name = std::string(identity::productName),
        .version =
            parsedOrFail(parseSemanticVersion(sources.version), "product version", sources.version),
        .authors = std::string(identity::authors),
        .description = std::string(identity::description),
        .packageName = std::string(identity::packageName),
    };

    // The values are parsed in order (address, version, window pattern), and the first one that
    // fails stops the build.
    PermissionSet permissions = parsedOrFail(buildPermissionSet(sources.grantWindowPattern),
                                             "window pattern", sources.grantWindowPattern);

    return ApplicationContext{
        .config = std::move(config),
        .product = std::move(product),
        .windowIcon = windowIcon(),
        .files = files,
        .permissions = std::move(permissions),
    };
}

}  // namespace dayloom::context
