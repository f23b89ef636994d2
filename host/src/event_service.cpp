// The event service: the page's listeners of the window's notifications, its resize and its
// close request. The resize notice goes out from here; the close notice from close_request.cpp.
#include <algorithm>

#include "dayloom/context/operation_names.hpp"
#include "services.hpp"

namespace dayloom::host {
namespace {

// Accepts only ASCII letters, digits and "-", "/", ":", "_", and refuses an empty name, so "a-b/c"
// passes and "a b" does not.
bool isNotificationName(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '/' || c == ':' || c == '_';
    });
}

const nlohmann::json* argsOf(const HostCall& call) {
    const auto* args = std::get_if<nlohmann::json>(&call.body);
    return args != nullptr && args->is_object() ? args : nullptr;
}

// The event is checked before the handler, and the first bad one gives the failure text. A handler
// must be an unsigned JSON number no larger than UINT32_MAX because it is stored in 32 bits, so a
// negative or fractional number is refused. A missing or malformed target leaves the label empty.
Answer subscribe(Host& host, const HostCall& call) {
    const nlohmann::json* args = argsOf(call);
    if (args == nullptr || !args->contains("event") || !(*args)["event"].is_string()) {
        return fail("invalid argument `event` of subscribeWindowResized: expected a text");
    }
    const std::string event = (*args)["event"].get<std::string>();
    if (!isNotificationName(event)) {
        return fail("invalid event name: only letters, digits, \"-\", \"/\", \":\" and \"_\"");
    }
    const auto handler = args->find("handler");
    if (handler == args->end() || !handler->is_number_unsigned() ||
        handler->get<std::uint64_t>() > UINT32_MAX) {
        return fail("invalid argument `handler` of subscribeWindowResized: expected a callback id");
    }
    std::string targetLabel;
    if (auto target = args->find("target"); target != args->end() && target->is_object()) {
        if (auto label = target->find("label"); label != target->end() && label->is_string()) {
            targetLabel = label->get<std::string>();
        }
    }
    // Each subscription takes the next value of the host's counter, so a stale id passed to
    // unsubscribe does not match a newer listener.
    const std::uint32_t id = ++host.lastSubscriptionId;
    host.subscriptions.push_back(
        Subscription{id, event, targetLabel, handler->get<std::uint32_t>()});
    // The page's registry learns the listener before the page learns its id.
    runInPage(host, "window.hostBridge.registerListener(" + nlohmann::json(event).dump() + ", " +
                        std::to_string(id) + ", " + std::to_string(handler->get<std::uint32_t>()) +
                        ");");
    return succeed(id);
}

// Removes every subscription with that id and succeeds even when none matched, so unsubscribing
// twice answers the same.
Answer unsubscribe(Host& host, const HostCall& call) {
    const nlohmann::json* args = argsOf(call);
    // The default iterator is never compared: the null check below short-circuits first.
    const auto eventId = args != nullptr ? args->find("eventId") : nlohmann::json::const_iterator{};
    if (args == nullptr || eventId == args->end() || !eventId->is_number_unsigned()) {
        return fail("invalid argument `eventId` of unsubscribeWindowResized: expected a number");
    }
    const auto id = eventId->get<std::uint64_t>();
    std::erase_if(host.subscriptions, [&](const Subscription& s) { return s.id == id; });
    return succeed();
}

}  // namespace

Service eventServiceFor(Host& host) {
    Service service{std::string(context::services::event), {}};
    service.operations["subscribeWindowResized"] = [&host](const HostCall& call, Reply reply) {
        reply(subscribe(host, call));
    };
    service.operations["unsubscribeWindowResized"] = [&host](const HostCall& call, Reply reply) {
        reply(unsubscribe(host, call));
    };
    return service;
}

// Sizes go out in device pixels, the logical size times the scale factor: an 800×600 window at
// scale 2 reports 1600×1200. A call that finds the last sent size unchanged sends nothing.
void notifyWindowResized(Host& host) {
    if (host.main.window == nullptr) return;
    int width = 0;
    int height = 0;
    gtk_window_get_size(host.main.window, &width, &height);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(host.main.window));
    width *= scale;
    height *= scale;
    if (width == host.lastWidth && height == host.lastHeight) return;
    host.lastWidth = width;
    host.lastHeight = height;
    const std::string payload = nlohmann::json{{"width", width}, {"height", height}}.dump();
    // Only resize listeners for the main window are told, and each gets its own delivery under its
    // subscription id.
    for (const Subscription& subscription : host.subscriptions) {
        if (subscription.event != context::windowResizedEvent ||
            subscription.targetLabel != host.main.label) {
            continue;
        }
        runInPage(host, "window.hostBridge.deliverNotification(" +
                            nlohmann::json(subscription.event).dump() + ", " +
                            std::to_string(subscription.id) + ", " + payload + ");");
    }
}

// The remembered size is kept, so a listener added afterwards hears nothing until the size
// changes.
void dropSubscriptions(Host& host) { host.subscriptions.clear(); }

}  // namespace dayloom::host
