#include "close_request.hpp"

#include <algorithm>
#include <string>

#include "dayloom/context/operation_names.hpp"

namespace dayloom::host {
namespace {

// How long a page may take to take a close notice before a second request closes the window
// without it. A busy page answers in milliseconds; a hung one never does.
constexpr gint64 kPageAnswerWait = 3 * G_USEC_PER_SEC;

constexpr const char* kCloseAgreed = "dayloom-close-agreed";

struct CloseWatch {
    Host& host;
    // Set while a notice has gone out that the page has not taken yet.
    bool waiting = false;
    gint64 sentAt = 0;
};

const Subscription* closeListener(const Host& host) {
    const auto found = std::ranges::find_if(host.subscriptions, [&](const Subscription& s) {
        return s.event == context::windowCloseRequestedEvent && s.targetLabel == host.main.label;
    });
    return found != host.subscriptions.end() ? &*found : nullptr;
}

void onNoticeTaken(GObject* view, GAsyncResult* result, gpointer data) {
    auto& watch = *static_cast<CloseWatch*>(data);
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    // A page that could not run the notice has not taken it; the wait goes on.
    if (error == nullptr) watch.waiting = false;
}

// A notice that went to a page that has gone since (its process ended, and the page was
// loaded anew) was never taken, and never will be: the next request goes to the new page.
void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_STARTED) static_cast<CloseWatch*>(data)->waiting = false;
}

gboolean onDeleteEvent(GtkWidget* window, GdkEvent*, gpointer data) {
    auto& watch = *static_cast<CloseWatch*>(data);
    if (g_object_get_data(G_OBJECT(window), kCloseAgreed) != nullptr) return FALSE;
    const Subscription* listener = closeListener(watch.host);
    // Without a listening page nothing could ask about unsaved work: the window closes.
    if (listener == nullptr || watch.host.main.webView == nullptr) return FALSE;
    const gint64 now = g_get_monotonic_time();
    if (watch.waiting) return now - watch.sentAt >= kPageAnswerWait ? FALSE : TRUE;
    watch.waiting = true;
    watch.sentAt = now;
    const std::string script = "window.hostBridge.deliverNotification(" +
                               nlohmann::json(listener->event).dump() + ", " +
                               std::to_string(listener->id) + ", {});";
    webkit_web_view_evaluate_javascript(watch.host.main.webView, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, onNoticeTaken, &watch);
    return TRUE;
}

}  // namespace

void routeCloseRequestsToPage(Host& host) {
    // The watch is asked by answers that may come in after the window has gone, so it lives
    // as long as the host does, until the process exits.
    auto* watch = new CloseWatch{host};
    g_signal_connect(host.main.window, "delete-event", G_CALLBACK(onDeleteEvent), watch);
    g_signal_connect(host.main.webView, "load-changed", G_CALLBACK(onLoadChanged), watch);
}

void closeOnThePagesWord(GtkWindow* window) {
    g_object_set_data(G_OBJECT(window), kCloseAgreed, GINT_TO_POINTER(1));
    gtk_window_close(window);
}

}  // namespace dayloom::host
