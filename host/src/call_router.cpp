/*
 * Takes one call along a fixed path. The permission set decides it first. The service the decision
 * names is then found by name in the table, and the operation in that service's map. Finally the
 * operation runs with the reply. Each refusal or missing name answers with a failure text and
 * stops there.
 */
#include "call_router.hpp"

#include <algorithm>
#include <exception>
#include <variant>

namespace dayloom::host {

void routeCall(const context::PermissionSet& permissions, const ServiceTable& services,
               const Caller& caller, const HostCall& call, const Reply& reply) {
    const context::CallDecision decision = context::checkOperation(
        permissions, call.operation, caller.windowLabel, caller.webViewLabel, caller.origin);
    if (const auto* rejected = std::get_if<context::RejectedCall>(&decision)) {
        reply(fail(rejected->message));
        return;
    }
    const auto& allowed = std::get<context::AllowedCall>(decision);
    const auto service = std::ranges::find(services, allowed.service, &Service::name);
    if (service == services.end()) {
        reply(fail(context::serviceNotFoundText(allowed.service)));
        return;
    }
    const auto operation = service->operations.find(allowed.operation);
    if (operation == service->operations.end()) {
        reply(fail(context::operationNotFoundText(call.operation)));
        return;
    }
    // An operation body must never let an exception reach the GLib loop that called us.
    try {
        operation->second(call, reply);
    } catch (const std::exception& error) {
        // Only std::exception is caught; the failure text is the call's operation name followed by
        // what().
        reply(fail(call.operation + " failed: " + error.what()));
    }
}

}  // namespace dayloom::host
