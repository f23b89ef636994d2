#include "permission_table.hpp"

#include <array>
#include <string>

#include "dayloom/context/operation_names.hpp"

namespace dayloom::context {
namespace {

// One entry of the allow-list and how many identical grants it carries. The repeats come from
// the same operation being granted through more than one permission group; they decide nothing
// differently, but the set keeps them as granted.
struct AllowEntry {
    std::string_view service;
    std::string_view operation;
    int grants;
};

namespace s = services;

constexpr std::array<AllowEntry, 118> allowList{{
    // The file service: what the pages call, the reading operations of its default group and
    // the names of its two application-directory scope permissions, which no operation bears.
    {s::file, "fileExists", 1},
    {s::file, "makeDirectory", 1},
    {s::file, "loadTextFile", 1},
    {s::file, "storeTextFile", 1},
    // Tells a save whether its file was changed by someone else since this window read it.
    {s::file, "queryFileIdentity", 1},
    {s::file, "listDirectory", 1},
    {s::file, "loadBinaryFile", 1},
    {s::file, "beginReadLines", 1},
    {s::file, "readNextLines", 1},
    {s::file, "appDirectoriesScope", 1},
    {s::file, "appDirectoriesRecursiveScope", 1},

    {s::dialog, "chooseFileToOpen", 1},
    {s::dialog, "chooseFileToSave", 1},
    {s::dialog, "hostMessageBox", 1},
    {s::dialog, "hostConfirmBox", 1},
    {s::dialog, "hostAskBox", 1},

    {s::path, "resolveAppDataDirectory", 2},
    {s::path, "resolvePath", 2},
    {s::path, "normalizePath", 2},
    {s::path, "joinPaths", 2},
    {s::path, "parentDirectory", 2},
    {s::path, "pathExtension", 2},
    {s::path, "pathBaseName", 2},
    {s::path, "isAbsolutePath", 2},

    // The window service: the controls the title bar uses, then its default group of queries.
    {s::window, "maximizeWindow", 1},
    {s::window, "moveWindowTo", 1},
    {s::window, "resizeWindowTo", 1},
    {s::window, "beginWindowMove", 1},
    {s::window, "minimizeWindow", 1},
    {s::window, "toggleWindowMaximized", 1},
    {s::window, "closeWindow", 1},
    // The window manager's window menu, which the title bar opens on a secondary click.
    {s::window, "showWindowMenu", 1},
    {s::window, "restoreWindow", 1},
    {s::window, "queryMaximized", 3},
    {s::window, "queryOuterPosition", 2},
    {s::window, "queryOuterSize", 2},
    {s::window, "toggleMaximizedFromDragRegion", 2},
    {s::window, "listWindows", 2},
    {s::window, "listMonitors", 2},
    {s::window, "queryCurrentMonitor", 2},
    {s::window, "queryMonitorAtPoint", 2},
    {s::window, "queryPrimaryMonitor", 2},
    {s::window, "queryCursorPosition", 2},
    {s::window, "queryScaleFactor", 2},
    {s::window, "queryInnerPosition", 2},
    {s::window, "queryInnerSize", 2},
    {s::window, "queryTitle", 2},
    {s::window, "queryTheme", 2},
    {s::window, "queryAlwaysOnTop", 2},
    {s::window, "queryClosable", 2},
    {s::window, "queryDecorated", 2},
    {s::window, "queryEnabled", 2},
    {s::window, "queryFocused", 2},
    {s::window, "queryFullscreen", 2},
    {s::window, "queryMaximizable", 2},
    {s::window, "queryMinimizable", 2},
    {s::window, "queryMinimized", 2},
    {s::window, "queryResizable", 2},
    {s::window, "queryVisible", 2},

    {s::event, "subscribeWindowResized", 1},
    {s::event, "unsubscribeWindowResized", 1},
    {s::event, "emitEvent", 1},
    {s::event, "emitEventTo", 1},

    {s::opener, "openExternalLink", 1},
    {s::opener, "revealInFileManager", 1},

    {s::appInfo, "queryProductName", 1},
    {s::appInfo, "queryProductVersion", 1},
    {s::appInfo, "queryApplicationIdentifier", 1},
    {s::appInfo, "queryRuntimeVersion", 1},
    {s::appInfo, "queryInstallationKind", 1},
    {s::appInfo, "addApplicationListener", 1},
    {s::appInfo, "removeApplicationListener", 1},

    {s::image, "imageFromPixels", 1},
    {s::image, "imageFromBytes", 1},
    {s::image, "imageFromFile", 1},
    {s::image, "imagePixels", 1},
    {s::image, "imageSize", 1},

    {s::menu, "createMenuObject", 1},
    {s::menu, "createDefaultMenu", 1},
    {s::menu, "appendItems", 1},
    {s::menu, "prependItems", 1},
    {s::menu, "insertItems", 1},
    {s::menu, "removeItem", 1},
    {s::menu, "removeItemAt", 1},
    {s::menu, "listItems", 1},
    {s::menu, "findItem", 1},
    {s::menu, "showPopupMenu", 1},
    {s::menu, "setAsApplicationMenu", 1},
    {s::menu, "setAsWindowMenu", 1},
    {s::menu, "setAsWindowsMenuForMacos", 1},
    {s::menu, "setAsHelpMenuForMacos", 1},
    {s::menu, "queryItemText", 1},
    {s::menu, "setItemText", 1},
    {s::menu, "queryItemEnabled", 1},
    {s::menu, "setItemEnabled", 1},
    {s::menu, "queryItemChecked", 1},
    {s::menu, "setItemChecked", 1},
    {s::menu, "setItemAccelerator", 1},
    {s::menu, "setItemIcon", 1},

    {s::resource, "releaseResource", 1},

    {s::tray, "createTrayIcon", 1},
    {s::tray, "findTrayIcon", 1},
    {s::tray, "removeTrayIcon", 1},
    {s::tray, "setTrayIcon", 1},
    {s::tray, "setTrayIconAsTemplate", 1},
    {s::tray, "setTrayMenu", 1},
    {s::tray, "setTrayMenuOnLeftClick", 1},
    {s::tray, "setTrayTempDirectory", 1},
    {s::tray, "setTrayTitle", 1},
    {s::tray, "setTrayTooltip", 1},
    {s::tray, "setTrayVisible", 1},

    {s::webView, "listWebViews", 1},
    {s::webView, "queryWebViewPosition", 1},
    {s::webView, "queryWebViewSize", 1},
    {s::webView, "toggleDevtools", 1},

    // The page's copy of its unsaved document, kept under this window's instance.
    {s::recovery, "claimRecoveryCopy", 1},
    {s::recovery, "removeRecoveryCopy", 1},
    {s::recovery, "setRecoveryCopyAside", 1},
}};

std::string fullName(const AllowEntry& entry) {
    std::string name;
    name.reserve(operationPrefix.size() + entry.service.size() + operationSeparator.size() +
                 entry.operation.size());
    name.append(operationPrefix)
        .append(entry.service)
        .append(operationSeparator)
        .append(entry.operation);
    return name;
}

}  // namespace

std::variant<PermissionSet, ParseError> buildPermissionSet(std::string_view grantWindowPattern) {
    PermissionSet set;
    for (const AllowEntry& entry : allowList) {
        std::vector<PermissionGrant> grants;
        for (int i = 0; i < entry.grants; ++i) {
            auto pattern = compileGlobPattern(grantWindowPattern);
            if (auto* error = std::get_if<ParseError>(&pattern)) return *error;
            grants.push_back({{std::move(std::get<GlobPattern>(pattern))}, {}});
        }
        set.allowed.emplace(fullName(entry), std::move(grants));
    }
    set.serviceScopes.emplace(
        services::file,
        FileScope{{"$DOWNLOAD", "$DOWNLOAD/**", "$DOCUMENT", "$DOCUMENT/**", "**"}, {}});
    set.serviceScopes.emplace(services::opener,
                              LinkOpenerScope{{"mailto:*", "tel:*", "http://*", "https://*"}, {}});
    return set;
}

}  // namespace dayloom::context
