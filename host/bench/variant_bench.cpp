// The benchmark build of the program: when the first page has loaded it says so on stdout,
// times `fileExists` round trips from the page, then the save and open of a large document,
// prints the figures and quits.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "build_variant.hpp"
#include "document_script.hpp"
#include "round_trip_script.hpp"

namespace dayloom::host::variant {
namespace {

// The last step of the chain: prints "document " followed by the script's JSON record of medians,
// or the error, and then quits the main loop.
void onDocumentMeasured(GObject* view, GAsyncResult* result, gpointer) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(view), result, &error);
    if (value == nullptr) {
        std::fprintf(stdout, "document-error %s\n", error->message);
    } else {
        // jsc_value_to_string returns a new string, which g_autofree frees when the function
        // returns.
        g_autofree char* figures = jsc_value_to_string(value);
        std::fprintf(stdout, "document %s\n", figures);
    }
    std::fflush(stdout);
    gtk_main_quit();
}

// Prints the round-trip median and then starts the document script. On an error it quits at once,
// so no document figures are printed.
void onMeasured(GObject* view, GAsyncResult* result, gpointer) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(view), result, &error);
    if (value == nullptr) {
        std::fprintf(stdout, "round-trip-error %s\n", error->message);
        std::fflush(stdout);
        gtk_main_quit();
        return;
    }
    std::fprintf(stdout, "round-trip-median-us %d\n", jsc_value_to_int32(value));
    std::fflush(stdout);
    const std::string script = bench::documentScript();
    webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(view), script.c_str(), -1,
                                                   nullptr, nullptr, nullptr, nullptr,
                                                   onDocumentMeasured, nullptr);
}

}  // namespace

// Removes both inspector server variables so that no remote inspector is started for the measured
// run.
void closeRemoteInspection() {
    unsetenv("WEBKIT_INSPECTOR_SERVER");
    unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
}

bool webViewControlledByAutomation() { return false; }
void prepareWebContext(Host&) {}

// Starts the measurement chain when the first page has loaded: the round-trip script, then
// onMeasured, then the document script, then onDocumentMeasured, which quits.
void firstPageLoaded(Host& host) {
    std::fputs("first-page-loaded\n", stdout);
    std::fflush(stdout);
    const std::string script = bench::roundTripScript(
        "window.hostBridge.invokeHost('host:fileService.fileExists', { path: '/' })");
    webkit_web_view_call_async_javascript_function(host.main.webView, script.c_str(), -1, nullptr,
                                                   nullptr, nullptr, nullptr, onMeasured, nullptr);
}

}  // namespace dayloom::host::variant
