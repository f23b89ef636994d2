// The recovery service as the host registers it: the page's copy of its unsaved document lives
// in "recovery" inside the user's data folder, under this host's instance id, which lasts
// across reloads of the page. The calls touch a few names in one small folder and answer at
// once on the main thread, so they need no lock of their own. No call names a path: a page can
// reach only its own copy.
#include <cstdio>
#include <memory>

#include "dayloom/context/operation_names.hpp"
#include "path_service.hpp"
#include "recovery_copies.hpp"
#include "services.hpp"

namespace dayloom::host {
namespace {

std::string reasonOf(const HostCall& call) {
    const auto* args = std::get_if<nlohmann::json>(&call.body);
    if (args == nullptr || !args->is_object()) return "no reason given";
    const auto reason = args->find("reason");
    return reason != args->end() && reason->is_string() ? reason->get<std::string>()
                                                        : "no reason given";
}

}  // namespace

Service recoveryServiceFor(Host& host) {
    const std::optional<std::string> data =
        usersAppDataDirectory(host.context.config.applicationIdentifier);
    auto session = std::make_shared<RecoverySession>(
        RecoverySession{data ? *data + "/recovery" : std::string(), std::nullopt});
    Service service{std::string(context::services::recovery), {}};
    service.operations["claimRecoveryCopy"] = [session](const HostCall&, Reply reply) {
        reply(claimRecoveryCopy(*session));
    };
    service.operations["removeRecoveryCopy"] = [session](const HostCall&, Reply reply) {
        reply(removeRecoveryCopy(*session));
    };
    service.operations["setRecoveryCopyAside"] = [session](const HostCall& call, Reply reply) {
        Answer answer = setRecoveryCopyAside(*session);
        // The page's console goes with the page; this line stays wherever the host's errors go.
        if (answer.ok) {
            std::fprintf(stderr,
                         "dayloom: the copy of unsaved work could not be opened (%s); it is kept "
                         "as %s\n",
                         reasonOf(call).c_str(), std::get<std::string>(answer.value).c_str());
        }
        reply(std::move(answer));
    };
    return service;
}

}  // namespace dayloom::host
