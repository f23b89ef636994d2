// The reference for the shell benchmark: the least a WebKitGTK program needs to show the same
// page from a custom scheme and answer script messages. It serves the embedded front end,
// answers every message at once with a fixed reply, and measures like the benchmark build.
// With --idle it shows a still page and stays open, as the reference for the cost at rest.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "dayloom/context/embedded_files.hpp"
#include "round_trip_script.hpp"

namespace {

// Serves each request on the "bare" scheme from the embedded front end. An empty path or "/"
// becomes "/index.html", and a key missing from the table gets index.html's bytes instead. The
// type still follows the requested path: "/app.js" gets text/javascript, while an unknown "/board"
// gets index.html as text/html.
void onRequest(WebKitURISchemeRequest* request, gpointer) {
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/") path = "/index.html";
    auto bytes = dayloom::context::getFile(dayloom::context::embeddedFileTable(), path);
    if (!bytes)
        bytes = dayloom::context::getFile(dayloom::context::embeddedFileTable(), "/index.html");
    // g_bytes_new copies the decompressed bytes, so the stream stays valid after the local vector
    // is freed on return.
    g_autoptr(GBytes) data = g_bytes_new(bytes->data(), bytes->size());
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(data);
    // Only these four suffixes are told apart; any other path, including one whose file exists, is
    // sent as text/html.
    const char* type = path.ends_with(".js")     ? "text/javascript"
                       : path.ends_with(".css")  ? "text/css"
                       : path.ends_with(".json") ? "application/json"
                       : path.ends_with(".svg")  ? "image/svg+xml"
                                                 : "text/html";
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(bytes->size()), type);
}

// Answers every message on the "bare" handler at once with the same JSON text and does no work, so
// the measured time is only the bridge. The reply string is made in the message's own JavaScript
// context, and returning TRUE tells WebKit that the reply has been handled.
gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                   gpointer) {
    g_autoptr(JSCValue) answer = jsc_value_new_string(
        jsc_value_get_context(value), R"({"callback":1,"kind":"json","body":true})");
    webkit_script_message_reply_return_value(reply, answer);
    return TRUE;
}

// Prints the median in microseconds, or the script's error, then quits the main loop, which ends
// the program.
void onMeasured(GObject* view, GAsyncResult* result, gpointer) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(view), result, &error);
    if (value == nullptr) {
        std::printf("round-trip-error %s\n", error->message);
    } else {
        std::printf("round-trip-median-us %d\n", jsc_value_to_int32(value));
    }
    std::fflush(stdout);
    gtk_main_quit();
}

// The static flag makes the measurement start once, on the first finished load, even if the page
// finishes loading again.
void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    static bool loaded = false;
    if (event != WEBKIT_LOAD_FINISHED || loaded) return;
    loaded = true;
    std::puts("first-page-loaded");
    std::fflush(stdout);
    // Each of the 1,000 calls posts one message to the "bare" handler and awaits onMessage's
    // reply.
    const std::string script = dayloom::bench::roundTripScript(
        "window.webkit.messageHandlers.bare.postMessage(JSON.stringify({ path: '/' }))");
    webkit_web_view_call_async_javascript_function(view, script.c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, onMeasured, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(nullptr, nullptr);
    // Idle mode is on only when the first argument is exactly "--idle".
    const bool idle = argc > 1 && std::string_view(argv[1]) == "--idle";
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme(context, "bare", onRequest, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The name "bare" must match the signal's detail below and the page's
    // window.webkit.messageHandlers.bare.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare",
                                                                           nullptr);
    g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(onMessage),
                     nullptr);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", content, nullptr));
    // In idle mode nothing is measured and nothing quits the loop: only destroying the window ends
    // it.
    if (!idle) g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    if (idle) {
        webkit_web_view_load_html(
            WEBKIT_WEB_VIEW(view),
            "<!doctype html><html><body style=\"margin:0;background:#0d0d0d\"></body></html>",
            "bare://localhost/");
    } else {
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/");
    }
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
