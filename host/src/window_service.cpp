// The window service: the page's title bar moves, sizes and closes the window through it.
// Positions and sizes are physical pixels, GTK's logical ones times the window's scale.
#include <gtk/gtk.h>

#include <array>

#include "close_request.hpp"
#include "dayloom/context/operation_names.hpp"
#include "main_window.hpp"
#include "services.hpp"

namespace dayloom::host {
namespace {

using WindowAction = Answer (*)(GtkWindow* window, const nlohmann::json& args);

// The integer factor between GTK's logical pixels and physical ones. Every query multiplies by it,
// and every command divides by it.
int scaleOf(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }

// Once the GdkWindow is realized, its frame extents include the window manager's decorations.
// Before that, GTK's remembered position and size are used, without decorations.
GdkRectangle outerFrame(GtkWindow* window) {
    GdkRectangle frame{};
    if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window))) {
        gdk_window_get_frame_extents(native, &frame);
    } else {
        gtk_window_get_position(window, &frame.x, &frame.y);
        gtk_window_get_size(window, &frame.width, &frame.height);
    }
    return frame;
}

// Reads value.Physical.{first, second} as whole physical pixels.
std::optional<std::pair<int, int>> physicalPair(const nlohmann::json& args, const char* first,
                                                const char* second) {
    // Any missing level or non-number gives nullopt, which each caller turns into its own argument
    // error.
    const auto value = args.find("value");
    if (value == args.end() || !value->is_object()) return std::nullopt;
    const auto physical = value->find("Physical");
    if (physical == value->end() || !physical->is_object()) return std::nullopt;
    const auto a = physical->find(first);
    const auto b = physical->find(second);
    if (a == physical->end() || b == physical->end() || !a->is_number() || !b->is_number()) {
        return std::nullopt;
    }
    // Numbers are read as double and truncated toward zero, so 120.9 becomes 120.
    return std::pair{static_cast<int>(a->get<double>()), static_cast<int>(b->get<double>())};
}

Answer queryMaximized(GtkWindow* window, const nlohmann::json&) {
    return succeed(gtk_window_is_maximized(window) == TRUE);
}

Answer queryOuterPosition(GtkWindow* window, const nlohmann::json&) {
    const GdkRectangle frame = outerFrame(window);
    const int scale = scaleOf(window);
    // For example, a frame at logical (100, 40) with scale 2 answers {x: 200, y: 80}.
    return succeed(nlohmann::json{{"x", frame.x * scale}, {"y", frame.y * scale}});
}

Answer queryOuterSize(GtkWindow* window, const nlohmann::json&) {
    const GdkRectangle frame = outerFrame(window);
    const int scale = scaleOf(window);
    return succeed(
        nlohmann::json{{"width", frame.width * scale}, {"height", frame.height * scale}});
}

Answer maximizeWindow(GtkWindow* window, const nlohmann::json&) {
    gtk_window_maximize(window);
    return succeed();
}

Answer minimizeWindow(GtkWindow* window, const nlohmann::json&) {
    gtk_window_iconify(window);
    return succeed();
}

Answer toggleWindowMaximized(GtkWindow* window, const nlohmann::json&) {
    if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
    } else {
        gtk_window_maximize(window);
    }
    return succeed();
}

Answer moveWindowTo(GtkWindow* window, const nlohmann::json& args) {
    const auto position = physicalPair(args, "x", "y");
    if (!position)
        return fail("invalid argument `value` of moveWindowTo: expected a Physical x, y");
    const int scale = scaleOf(window);
    // Integer division truncates, so physical (301, 50) at scale 2 moves the window to logical
    // (150, 25).
    gtk_window_move(window, position->first / scale, position->second / scale);
    return succeed();
}

Answer resizeWindowTo(GtkWindow* window, const nlohmann::json& args) {
    const auto size = physicalPair(args, "width", "height");
    // Zero or negative sizes are refused before any division.
    if (!size || size->first <= 0 || size->second <= 0) {
        return fail(
            "invalid argument `value` of resizeWindowTo: expected a Physical width, height");
    }
    const int scale = scaleOf(window);
    // The edge bands lie inside the window, so the outer frame is the window's own size.
    gtk_window_resize(window, size->first / scale, size->second / scale);
    return succeed();
}

Answer beginWindowMove(GtkWindow* window, const nlohmann::json&) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0;
    int y = 0;
    // This is the pointer's position on the screen, the root coordinates that
    // gtk_window_begin_move_drag takes.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // GTK releases the page's implicit pointer grab before it hands the move to the window
    // manager, which then follows the pointer until the button is released.
    gtk_window_begin_move_drag(window, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
    return succeed();
}

Answer closeWindow(GtkWindow* window, const nlohmann::json&) {
    closeOnThePagesWord(window);
    return succeed();
}

// Where the window manager has no window menu to offer (openbox, for one), the window shows
// the one GTK shows for its own drawn title bars: the commands that apply to this window.
void popUpFallbackWindowMenu(GtkWindow* window, GdkEvent* press) {
    // Each entry pairs a mnemonic label with a GTK function whose only argument is the window. The
    // flag greys out entries that do not apply, such as Restore on a window that is not maximized.
    struct Command {
        const char* label;
        bool available;
        GCallback run;
    };
    const bool maximized = gtk_window_is_maximized(window) == TRUE;
    const std::array<Command, 4> commands = {{
        {"_Restore", maximized, G_CALLBACK(gtk_window_unmaximize)},
        {"Mi_nimize", true, G_CALLBACK(gtk_window_iconify)},
        {"Ma_ximize", !maximized, G_CALLBACK(gtk_window_maximize)},
        {"_Close", true, G_CALLBACK(gtk_window_close)},
    }};
    GtkWidget* menu = gtk_menu_new();
    for (const Command& command : commands) {
        // A separator sets Close apart from the other commands.
        if (command.run == G_CALLBACK(gtk_window_close)) {
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
        }
        GtkWidget* item = gtk_menu_item_new_with_mnemonic(command.label);
        gtk_widget_set_sensitive(item, command.available ? TRUE : FALSE);
        // The swapped connection passes the window, not the menu item, as the GTK function's first
        // argument.
        g_signal_connect_swapped(item, "activate", command.run, window);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    // The menu goes away once it has closed; its chosen item is activated after that, so the
    // menu is destroyed on the next turn of the loop rather than at once.
    g_signal_connect(
        menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
            g_idle_add_once([](gpointer closed) { gtk_widget_destroy(GTK_WIDGET(closed)); }, shell);
        }),
        nullptr);
    gtk_widget_show_all(menu);
    // The press event places the menu at the pointer and ties the popup to the click that opened
    // it.
    gtk_menu_popup_at_pointer(GTK_MENU(menu), press);
}

Answer showWindowMenu(GtkWindow* window, const nlohmann::json&) {
    // takeSecondaryPress hands over an event that g_autoptr frees when this function returns,
    // after either menu path has used it.
    g_autoptr(GdkEvent) press = takeSecondaryPress(window);
    if (press == nullptr) return fail("no secondary press on the window to open its menu from");
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    // The window manager's own menu comes first. The menu is built here when there is no native
    // window, or when gdk_window_show_window_menu reports that it could not ask for one.
    if (native == nullptr || !gdk_window_show_window_menu(native, press)) {
        popUpFallbackWindowMenu(window, press);
    }
    return succeed();
}

}  // namespace

Service windowServiceFor(Host& host) {
    Service service{std::string(context::services::window), {}};
    // bind captures the host by reference, so the host must outlive the service. Every operation
    // checks the label before its action runs.
    auto bind = [&host](WindowAction action) {
        return [&host, action](const HostCall& call, Reply reply) {
            const auto* args = std::get_if<nlohmann::json>(&call.body);
            // When args is no object, the default iterator is never compared, because the
            // condition below tests is_object first.
            const auto label = args != nullptr && args->is_object()
                                   ? args->find("label")
                                   : nlohmann::json::const_iterator{};
            if (args == nullptr || !args->is_object() || label == args->end() ||
                !label->is_string()) {
                reply(fail("invalid argument `label` of " + call.operation + ": expected a text"));
                return;
            }
            // Only the main window answers, and only while it exists. Any other label, or a window
            // already gone, gives "window not found".
            if (host.main.window == nullptr || label->get<std::string>() != host.main.label) {
                reply(fail("window not found"));
                return;
            }
            // The whole argument object is passed on, so each action reads its own keys, such as
            // value.
            reply(action(host.main.window, *args));
        };
    };
    service.operations["queryMaximized"] = bind(&queryMaximized);
    service.operations["queryOuterPosition"] = bind(&queryOuterPosition);
    service.operations["queryOuterSize"] = bind(&queryOuterSize);
    service.operations["maximizeWindow"] = bind(&maximizeWindow);
    service.operations["moveWindowTo"] = bind(&moveWindowTo);
    service.operations["resizeWindowTo"] = bind(&resizeWindowTo);
    service.operations["beginWindowMove"] = bind(&beginWindowMove);
    service.operations["minimizeWindow"] = bind(&minimizeWindow);
    service.operations["toggleWindowMaximized"] = bind(&toggleWindowMaximized);
    service.operations["closeWindow"] = bind(&closeWindow);
    service.operations["showWindowMenu"] = bind(&showWindowMenu);
    return service;
}

}  // namespace dayloom::host
