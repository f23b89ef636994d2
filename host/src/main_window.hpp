#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "dayloom/context/host_config.hpp"
#include "dayloom/context/window_icon.hpp"

namespace dayloom::host {

// The window "main" and the web view that fills it. The window has no system frame; thin
// bands along its edges, laid over the web view, start the window manager's own resizes.
struct MainWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* webView = nullptr;
    std::string label;
    // The resize bands; a maximized or full-screen window hides them, so that presses along
    // its edges reach the page.
    std::vector<GtkWidget*> edgeBands;
};

struct WebViewSetup {
    WebKitWebContext* webContext = nullptr;
    WebKitUserContentManager* contentManager = nullptr;
    bool controlledByAutomation = false;
};

// Builds the window from its definition; the web view is not loaded yet. Nothing when the web
// view cannot be created.
bool createMainWindow(MainWindow& main, const context::WindowConfig& config,
                      const context::WindowIcon& icon, const WebViewSetup& setup);

// Takes the last secondary-button press on the page, kept for the window menu: that menu opens
// from the press that asked for it, and the page's call for it comes after the press. The caller
// owns the event; nothing when there was no press since the last call.
GdkEvent* takeSecondaryPress(GtkWindow* window);

// The web view's page zoom, context menu and file drops stay off, and the view never leaves
// the pages' origin: other addresses are refused, not opened.
void lockWebViewToOrigin(WebKitWebView* webView, std::string origin);

}  // namespace dayloom::host
