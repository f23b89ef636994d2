// The names of host operations as the pages send them: the prefix that marks an operation of a
// host service, the separator between service and operation, the service names, and the full
// names of every operation that the pages or the host's page scripts call. The page's typed
// client mirrors this file; the two must agree byte for byte.
#pragma once

#include <optional>
#include <string_view>

namespace dayloom::context {

// A full name is prefix + service + separator + operation, e.g. "host:fileService.loadTextFile".
// A name without the prefix would be an operation of the program itself; it has none.
inline constexpr std::string_view operationPrefix = "host:";
inline constexpr std::string_view operationSeparator = ".";

namespace services {
inline constexpr std::string_view file = "fileService";
inline constexpr std::string_view dialog = "dialogService";
inline constexpr std::string_view path = "pathService";
inline constexpr std::string_view window = "windowService";
inline constexpr std::string_view event = "eventService";
inline constexpr std::string_view opener = "openerService";
inline constexpr std::string_view appInfo = "appInfoService";
inline constexpr std::string_view image = "imageService";
inline constexpr std::string_view menu = "menuService";
inline constexpr std::string_view resource = "resourceService";
inline constexpr std::string_view tray = "trayService";
inline constexpr std::string_view webView = "webViewService";
inline constexpr std::string_view recovery = "recoveryService";
}  // namespace services

// Full names of the operations that the program's pages and the host's page scripts send.
namespace operations {
inline constexpr std::string_view fileExists = "host:fileService.fileExists";
inline constexpr std::string_view makeDirectory = "host:fileService.makeDirectory";
inline constexpr std::string_view loadTextFile = "host:fileService.loadTextFile";
inline constexpr std::string_view storeTextFile = "host:fileService.storeTextFile";
inline constexpr std::string_view queryFileIdentity = "host:fileService.queryFileIdentity";

inline constexpr std::string_view chooseFileToOpen = "host:dialogService.chooseFileToOpen";
inline constexpr std::string_view chooseFileToSave = "host:dialogService.chooseFileToSave";
inline constexpr std::string_view hostMessageBox = "host:dialogService.hostMessageBox";
inline constexpr std::string_view hostConfirmBox = "host:dialogService.hostConfirmBox";

inline constexpr std::string_view resolveAppDataDirectory =
    "host:pathService.resolveAppDataDirectory";

inline constexpr std::string_view queryMaximized = "host:windowService.queryMaximized";
inline constexpr std::string_view queryOuterPosition = "host:windowService.queryOuterPosition";
inline constexpr std::string_view queryOuterSize = "host:windowService.queryOuterSize";
inline constexpr std::string_view maximizeWindow = "host:windowService.maximizeWindow";
inline constexpr std::string_view moveWindowTo = "host:windowService.moveWindowTo";
inline constexpr std::string_view resizeWindowTo = "host:windowService.resizeWindowTo";
inline constexpr std::string_view beginWindowMove = "host:windowService.beginWindowMove";
inline constexpr std::string_view minimizeWindow = "host:windowService.minimizeWindow";
inline constexpr std::string_view toggleWindowMaximized =
    "host:windowService.toggleWindowMaximized";
inline constexpr std::string_view closeWindow = "host:windowService.closeWindow";
inline constexpr std::string_view showWindowMenu = "host:windowService.showWindowMenu";

inline constexpr std::string_view subscribeWindowResized =
    "host:eventService.subscribeWindowResized";
inline constexpr std::string_view unsubscribeWindowResized =
    "host:eventService.unsubscribeWindowResized";

inline constexpr std::string_view openExternalLink = "host:openerService.openExternalLink";

inline constexpr std::string_view claimRecoveryCopy = "host:recoveryService.claimRecoveryCopy";
inline constexpr std::string_view removeRecoveryCopy = "host:recoveryService.removeRecoveryCopy";
inline constexpr std::string_view setRecoveryCopyAside =
    "host:recoveryService.setRecoveryCopyAside";
}  // namespace operations

// The notification that the window service sends when the main window's size changes.
inline constexpr std::string_view windowResizedEvent = "windowResized";

// The notification that a close was asked of the main window from outside the page (the
// window manager's Close, Alt+F4); the page answers it with its own close flow.
inline constexpr std::string_view windowCloseRequestedEvent = "windowCloseRequested";

struct OperationName {
    std::string_view service;
    std::string_view operation;
};

// splitOperationName("host:fileService.loadTextFile") → {"fileService", "loadTextFile"};
// a name without the prefix, or without a service and an operation around the separator, → none.
// The views point into the text passed in.
std::optional<OperationName> splitOperationName(std::string_view fullName);

}  // namespace dayloom::context
