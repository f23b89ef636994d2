// The file service as the host registers it. Reading and writing files runs on the task
// runtime, and so does the digest of a file's bytes; the existence check is one metadata lookup
// and answers at once on the main thread, which halves its round trip.
#include <glib.h>

#include "dayloom/context/operation_names.hpp"
#include "file_scope.hpp"
#include "path_service.hpp"
#include "services.hpp"
#include "task_runtime.hpp"

namespace dayloom::host {

Service fileServiceFor(Host& host) {
    const PathAdmission admits =
        admissionFor(context::serviceScopeFor(host.context.permissions, context::services::file),
                     UserFolders{g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)
                                     ? g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)
                                     : "",
                                 g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)
                                     ? g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)
                                     : ""});
    using Body = Answer (*)(const nlohmann::json&, const PathAdmission&);
    auto argumentsOf = [](const HostCall& call) {
        const auto* args = std::get_if<nlohmann::json>(&call.body);
        return args != nullptr ? *args : nlohmann::json::object();
    };
    auto inBackground = [admits, argumentsOf](Body body) {
        return [admits, argumentsOf, body](const HostCall& call, Reply reply) {
            runInBackground([admits, body, args = argumentsOf(call)] { return body(args, admits); },
                            std::move(reply));
        };
    };
    auto atOnce = [admits, argumentsOf](Body body) {
        return [admits, argumentsOf, body](const HostCall& call, Reply reply) {
            reply(body(argumentsOf(call), admits));
        };
    };
    Service service{std::string(context::services::file), {}};
    service.operations["fileExists"] = atOnce(&fileExists);
    service.operations["queryFileIdentity"] = inBackground(&queryFileIdentity);
    service.operations["makeDirectory"] = inBackground(&makeDirectory);
    service.operations["loadTextFile"] = inBackground(&loadTextFile);
    // The locks that keep two writes of one file apart are shared by every running instance of
    // the program; the runtime folder is the user's own and is emptied when the session ends.
    g_autofree char* lockFolder =
        g_build_filename(g_get_user_runtime_dir(),
                         host.context.config.applicationIdentifier.c_str(), "locks", nullptr);
    service.operations["storeTextFile"] = [admits, locks = std::string(lockFolder)](
                                              const HostCall& call, Reply reply) {
        // The call outlives its answer, and its bytes may be a whole document: no copy.
        runInBackground([admits, locks, &call] { return storeTextFile(call, admits, locks); },
                        std::move(reply));
    };
    return service;
}

Service pathServiceFor(Host& host) {
    Service service{std::string(context::services::path), {}};
    const std::string identifier = host.context.config.applicationIdentifier;
    service.operations["resolveAppDataDirectory"] = [identifier](const HostCall& call,
                                                                 Reply reply) {
        const auto* args = std::get_if<nlohmann::json>(&call.body);
        reply(
            host::resolveAppDataDirectory(args != nullptr ? *args : nlohmann::json(), identifier));
    };
    return service;
}

}  // namespace dayloom::host
