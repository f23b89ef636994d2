// The test build: a WebDriver session (WebKitWebDriver) drives the one window. The driver
// starts this program and asks the web context for an automation session; the session's
// request for a browsing context is answered with the main window's own web view.
#include <webkit2/webkit2.h>

#include <cstdlib>

#include "build_variant.hpp"
#include "lib.hpp"

namespace dayloom::host::variant {
namespace {

WebKitWebView* onCreateWebView(WebKitAutomationSession*, gpointer data) {
    Host& host = *static_cast<Host*>(data);
    if (host.main.webView == nullptr && !openMainWindow(host)) return nullptr;
    return host.main.webView;
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    Host& host = *static_cast<Host*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, host.context.config.productName.c_str());
    webkit_application_info_set_version(info, host.context.product.version.major,
                                        host.context.product.version.minor,
                                        host.context.product.version.patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateWebView), data);
}

}  // namespace

// WebKitWebDriver reaches the program through the inspector server that it names in
// WEBKIT_INSPECTOR_SERVER; the HTTP front end of the inspector is no part of a test.
void closeRemoteInspection() { unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER"); }

bool webViewControlledByAutomation() { return true; }

void prepareWebContext(Host& host) {
    webkit_web_context_set_automation_allowed(host.webContext, TRUE);
    g_signal_connect(host.webContext, "automation-started", G_CALLBACK(onAutomationStarted), &host);
}

void firstPageLoaded(Host&) {}

}  // namespace dayloom::host::variant
