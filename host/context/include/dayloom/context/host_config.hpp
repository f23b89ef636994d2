// The compiled-in configuration record: HostConfig with its one WindowConfig ("main"), the
// security settings, the build and the packaging settings. Plain values, built by
// buildApplicationContext and never changed afterwards.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dayloom/context/url.hpp"

namespace dayloom::context {

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class ScrollBarStyle { Default, FluentOverlay };

struct LogicalPosition {
    double x = 0;
    double y = 0;
};

struct Rgba {
    unsigned char r = 0, g = 0, b = 0, a = 0;
};

// One window's settings, every key in the record's order. Sizes and positions are logical
// pixels; an empty optional means the key is absent and the platform's default applies.
struct WindowConfig {
    std::string label = "main";
    bool create = true;
    std::string url = "index.html";
    std::optional<std::string> userAgent;
    bool dragDropEnabled = true;
    bool center = false;
    std::optional<double> x;
    std::optional<double> y;
    double width = 1280;
    double height = 800;
    std::optional<double> minWidth = 800;
    std::optional<double> minHeight = 800;
    std::optional<double> maxWidth;
    std::optional<double> maxHeight;
    std::optional<double> preventOverflow;  // margin kept inside the work area when present
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title = "Dayloom";
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = false;
    bool alwaysOnBottom = false;
    bool alwaysOnTop = false;
    bool visibleOnAllWorkspaces = false;
    bool contentProtected = false;
    bool skipTaskbar = false;
    std::optional<std::string> windowClassname;
    std::optional<Theme> theme;
    TitleBarStyle titleBarStyle = TitleBarStyle::Visible;
    std::optional<LogicalPosition> trafficLightPosition;
    bool hiddenTitle = false;
    bool acceptFirstMouse = false;
    std::optional<std::string> tabbingIdentifier;
    std::optional<std::string> additionalBrowserArgs;
    bool shadow = true;
    std::optional<std::vector<std::string>> windowEffects;
    bool incognito = false;
    std::optional<std::string> parent;
    std::optional<std::string> proxyUrl;
    bool zoomHotkeysEnabled = false;
    bool browserExtensionsEnabled = false;
    bool useHttpsScheme = false;
    std::optional<bool> devtools;
    std::optional<Rgba> backgroundColor;
    std::optional<bool> backgroundThrottling;
    bool javascriptDisabled = false;
    bool allowLinkPreview = true;
    bool disableInputAccessoryView = false;
    std::optional<std::string> dataDirectory;
    std::optional<std::string> dataStoreIdentifier;
    ScrollBarStyle scrollBarStyle = ScrollBarStyle::Default;
};

struct SecuritySettings {
    // No content-security policy is sent, neither for the built program nor for development:
    // the page shells carry their own in a meta tag (see ui/svelte.config.js).
    std::optional<std::string> contentSecurityPolicy;
    std::optional<std::string> developmentContentSecurityPolicy;
    std::map<std::string, std::string> extraResponseHeaders;  // none: the standard headers only
    bool freezePrototype = false;
    // Pages never read local files as page resources; the scope is kept but not consulted.
    bool assetAccessEnabled = false;
    std::string assetAccessScope = "**";
    bool permissionDefinitionsInConfig = false;
    bool channelIsolation = false;
};

struct BuildSettings {
    // Used only while the front end is developed; the built program serves the embedded files.
    Url developmentServerUrl;
    std::string frontendFolder;  // relative to the host's source folder
};

struct PackagingSettings {
    std::vector<std::string> iconFiles;  // installed icon paths below the data directory
};

struct HostConfig {
    std::string applicationIdentifier;
    std::string productName;
    std::string version;
    std::vector<WindowConfig> windows;  // exactly one, "main"
    SecuritySettings security;
    bool globalHostInterface = false;  // the pages carry their own client code
    bool trayIcon = false;
    BuildSettings build;
    PackagingSettings packaging;
    // The services run with their own defaults; there are no service settings.
};

}  // namespace dayloom::context
