#include "main_window.hpp"

#include <array>
#include <memory>
#include <optional>

#include "window_sizes.hpp"

namespace dayloom::host {
namespace {

// Thickness of the resize bands in logical pixels; the top band is thinner so that the page's
// own title bar keeps most of its height. The corners resize diagonally over kCorner pixels
// along both edges that meet there, as a desktop window's frame does.
constexpr int kEdgeBand = 6;
constexpr int kTopBand = 4;
constexpr int kCorner = 12;

struct EdgeBand {
    GdkWindowEdge edge;
    GtkAlign halign;
    GtkAlign valign;
    int width;   // -1: stretch
    int height;  // -1: stretch
    const char* cursor;
};

// Later bands lie over earlier ones, so the corners come last and take the ends of the edges.
constexpr std::array<EdgeBand, 10> kBands = {{
    {GDK_WINDOW_EDGE_NORTH, GTK_ALIGN_FILL, GTK_ALIGN_START, -1, kTopBand, "n-resize"},
    {GDK_WINDOW_EDGE_WEST, GTK_ALIGN_START, GTK_ALIGN_FILL, kEdgeBand, -1, "w-resize"},
    {GDK_WINDOW_EDGE_EAST, GTK_ALIGN_END, GTK_ALIGN_FILL, kEdgeBand, -1, "e-resize"},
    {GDK_WINDOW_EDGE_SOUTH, GTK_ALIGN_FILL, GTK_ALIGN_END, -1, kEdgeBand, "s-resize"},
    {GDK_WINDOW_EDGE_NORTH_WEST, GTK_ALIGN_START, GTK_ALIGN_START, kCorner, kTopBand, "nw-resize"},
    {GDK_WINDOW_EDGE_NORTH_WEST, GTK_ALIGN_START, GTK_ALIGN_START, kEdgeBand, kCorner, "nw-resize"},
    {GDK_WINDOW_EDGE_NORTH_EAST, GTK_ALIGN_END, GTK_ALIGN_START, kCorner, kTopBand, "ne-resize"},
    {GDK_WINDOW_EDGE_NORTH_EAST, GTK_ALIGN_END, GTK_ALIGN_START, kEdgeBand, kCorner, "ne-resize"},
    {GDK_WINDOW_EDGE_SOUTH_WEST, GTK_ALIGN_START, GTK_ALIGN_END, kCorner, kCorner, "sw-resize"},
    {GDK_WINDOW_EDGE_SOUTH_EAST, GTK_ALIGN_END, GTK_ALIGN_END, kCorner, kCorner, "se-resize"},
}};

gboolean onBandPress(GtkWidget* band, GdkEventButton* event, gpointer edgeIndex) {
    GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(band));
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
    if (!gtk_window_get_resizable(window) || gtk_window_is_maximized(window)) return FALSE;
    const EdgeBand& placement = kBands[GPOINTER_TO_SIZE(edgeIndex)];
    gtk_window_begin_resize_drag(window, placement.edge, static_cast<int>(event->button),
                                 static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                                 event->time);
    return TRUE;
}

void onBandRealize(GtkWidget* band, gpointer edgeIndex) {
    const EdgeBand& placement = kBands[GPOINTER_TO_SIZE(edgeIndex)];
    g_autoptr(GdkCursor) cursor =
        gdk_cursor_new_from_name(gtk_widget_get_display(band), placement.cursor);
    gdk_window_set_cursor(gtk_widget_get_window(band), cursor);
}

// A maximized or full-screen window cannot be resized from its edges: its bands would only
// swallow the presses meant for the page beneath them, such as the top of the close button.
gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    const auto& bands = *static_cast<std::vector<GtkWidget*>*>(data);
    const bool filling =
        (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
    for (GtkWidget* band : bands) gtk_widget_set_visible(band, filling ? FALSE : TRUE);
    return FALSE;
}

void addResizeBands(GtkOverlay* overlay, std::vector<GtkWidget*>& bands) {
    for (std::size_t i = 0; i < kBands.size(); ++i) {
        const EdgeBand& placement = kBands[i];
        GtkWidget* band = gtk_event_box_new();
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(band), FALSE);
        gtk_widget_set_halign(band, placement.halign);
        gtk_widget_set_valign(band, placement.valign);
        gtk_widget_set_size_request(band, placement.width, placement.height);
        gtk_widget_add_events(band, GDK_BUTTON_PRESS_MASK);
        g_signal_connect(band, "button-press-event", G_CALLBACK(onBandPress), GSIZE_TO_POINTER(i));
        g_signal_connect_after(band, "realize", G_CALLBACK(onBandRealize), GSIZE_TO_POINTER(i));
        gtk_overlay_add_overlay(overlay, band);
        bands.push_back(band);
    }
}

constexpr const char* kSecondaryPress = "dayloom-secondary-press";

gboolean keepSecondaryPress(GtkWidget*, GdkEventButton* event, gpointer window) {
    if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_SECONDARY) {
        g_object_set_data_full(G_OBJECT(window), kSecondaryPress,
                               gdk_event_copy(reinterpret_cast<GdkEvent*>(event)),
                               reinterpret_cast<GDestroyNotify>(gdk_event_free));
    }
    return FALSE;
}

void setWindowIcon(GtkWindow* window, const context::WindowIcon& icon) {
    if (icon.rgba.size() != static_cast<std::size_t>(icon.width * icon.height * 4)) return;
    // The pixels are constant program data; the pixbuf only refers to them.
    g_autoptr(GdkPixbuf) pixbuf =
        gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                 icon.height, icon.width * 4, nullptr, nullptr);
    gtk_window_set_icon(window, pixbuf);
}

gboolean refuseContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                           gpointer) {
    return TRUE;
}

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer originText) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string& origin = *static_cast<std::string*>(originText);
    const std::string_view target = uri != nullptr ? uri : "";
    // A new window is never opened, and the window itself stays on the program's pages; web
    // links reach the desktop's browser through the link opener instead.
    const bool ownPage = target.starts_with(origin + "/") || target == origin;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !ownPage) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

// The work area of the monitor a new window opens on, the primary one (else the first): the
// screen less the desktop's panels. Nothing when the display names no monitor.
std::optional<WindowSize> monitorWorkArea() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    if (monitor == nullptr) return std::nullopt;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    return WindowSize{area.width, area.height};
}

// The definition's first size and minimum, fitted to a screen smaller than them.
void setWindowSizes(GtkWindow* window, const context::WindowConfig& config) {
    const WindowSizes wanted{{static_cast<int>(config.width), static_cast<int>(config.height)},
                             {static_cast<int>(config.minWidth.value_or(0)),
                              static_cast<int>(config.minHeight.value_or(0))}};
    const WindowSizes sizes = fitToWorkArea(wanted, monitorWorkArea());
    gtk_window_set_default_size(window, sizes.first.width, sizes.first.height);
    GdkGeometry limits{};
    limits.min_width = sizes.minimum.width;
    limits.min_height = sizes.minimum.height;
    gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
}

}  // namespace

GdkEvent* takeSecondaryPress(GtkWindow* window) {
    return static_cast<GdkEvent*>(g_object_steal_data(G_OBJECT(window), kSecondaryPress));
}

void lockWebViewToOrigin(WebKitWebView* webView, std::string origin) {
    WebKitSettings* settings = webkit_web_view_get_settings(webView);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    g_signal_connect(webView, "context-menu", G_CALLBACK(refuseContextMenu), nullptr);
    auto* kept = new std::string(std::move(origin));
    g_signal_connect_data(
        webView, "decide-policy", G_CALLBACK(decidePolicy), kept,
        [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags{});
    // Files dropped on the window are not the page's business: the view takes no drops.
    gtk_drag_dest_unset(GTK_WIDGET(webView));
}

bool createMainWindow(MainWindow& main, const context::WindowConfig& config,
                      const context::WindowIcon& icon, const WebViewSetup& setup) {
    GtkWidget* viewWidget = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", setup.webContext, "user-content-manager",
                     setup.contentManager, "is-controlled-by-automation",
                     setup.controlledByAutomation ? TRUE : FALSE, nullptr));
    if (viewWidget == nullptr || !WEBKIT_IS_WEB_VIEW(viewWidget)) return false;

    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    main.label = config.label;
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_decorated(window, config.decorations ? TRUE : FALSE);
    gtk_window_set_resizable(window, config.resizable ? TRUE : FALSE);
    setWindowSizes(window, config);
    gtk_window_set_position(window, config.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
    gtk_window_set_skip_taskbar_hint(window, config.skipTaskbar ? TRUE : FALSE);
    gtk_window_set_accept_focus(window, config.focusable ? TRUE : FALSE);
    setWindowIcon(window, icon);

    g_signal_connect(viewWidget, "button-press-event", G_CALLBACK(keepSecondaryPress), window);

    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), viewWidget);
    if (config.resizable) {
        addResizeBands(GTK_OVERLAY(overlay), main.edgeBands);
        g_signal_connect(window, "window-state-event", G_CALLBACK(onWindowState), &main.edgeBands);
    }
    gtk_container_add(GTK_CONTAINER(window), overlay);

    main.window = window;
    main.webView = WEBKIT_WEB_VIEW(viewWidget);
    return true;
}

}  // namespace dayloom::host
