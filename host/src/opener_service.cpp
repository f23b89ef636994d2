// The link opener: web, mail and telephone links open with the desktop's default handler.
#include <gio/gio.h>

#include <memory>

#include "dayloom/context/operation_names.hpp"
#include "services.hpp"

namespace dayloom::host {
namespace {

void onLaunched(GObject*, GAsyncResult* result, gpointer data) {
    // Takes ownership of the Reply that openExternalLink allocated for the launch, so it is freed
    // once this completion callback has answered.
    std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
    g_autoptr(GError) error = nullptr;
    // On failure the finish call sets the error, whose message becomes the failure text.
    if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
        (*reply)(fail(error->message));
    } else {
        (*reply)(succeed());
    }
}

}  // namespace

Service openerServiceFor(Host& host) {
    Service service{std::string(context::services::opener), {}};
    const auto* scope =
        context::serviceScopeFor(host.context.permissions, context::services::opener);
    const auto* links = scope != nullptr ? std::get_if<context::LinkOpenerScope>(scope) : nullptr;
    // The matcher stays default-constructed when the permissions hold no link opener scope or when
    // compiling that scope does not yield a matcher.
    auto matcher = std::make_shared<context::LinkMatcher>();
    if (links != nullptr) {
        auto compiled = context::compileLinkOpenerScope(*links);
        if (auto* ok = std::get_if<context::LinkMatcher>(&compiled)) *matcher = std::move(*ok);
    }
    // Every call shares the one matcher compiled here, through the captured shared pointer.
    service.operations["openExternalLink"] = [matcher](const HostCall& call, Reply reply) {
        const auto* args = std::get_if<nlohmann::json>(&call.body);
        if (args == nullptr || !args->is_object() || !args->contains("url") ||
            !(*args)["url"].is_string()) {
            reply(fail("invalid argument `url` of openExternalLink: expected a text"));
            return;
        }
        const std::string url = (*args)["url"].get<std::string>();
        // The scope names no application, so a call that asks for one is outside it.
        const bool namesApplication = args->contains("with") && !(*args)["with"].is_null();
        // A refused link is answered at once and never reaches the desktop's handler.
        if (namesApplication || !context::linkAdmitted(*matcher, url)) {
            reply(fail(context::linkRefusedText(url)));
            return;
        }
        // The reply moves to the heap for the asynchronous launch; onLaunched answers it and then
        // deletes it.
        g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, onLaunched,
                                                new Reply(std::move(reply)));
    };
    return service;
}

}  // namespace dayloom::host
