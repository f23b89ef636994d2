#include "page_channel.hpp"

#include <cstdio>
#include <memory>

#include "channel_wire.hpp"
#include "page_scripts.hpp"
#include "page_serving.hpp"

namespace dayloom::host {
namespace {

void addPageScript(WebKitUserContentManager* manager, const std::string& source) {
    // Top frame only: a frame of another origin inside a page must never see the key.
    g_autoptr(WebKitUserScript) script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
}

// Sends one answer to the page, at most once, even if an operation were to answer twice.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* jsContext;
    bool answered = false;

    PendingReply(WebKitScriptMessageReply* r, JSCValue* value)
        : reply(webkit_script_message_reply_ref(r)),
          jsContext(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(jsContext);
    }
};

bool isOwnPage(WebKitWebView* webView) {
    const char* uri = webView != nullptr ? webkit_web_view_get_uri(webView) : nullptr;
    if (uri == nullptr) return false;
    const std::string_view address = uri;
    const std::string prefix = std::string(kPageOrigin) + "/";
    return address.starts_with(prefix) || address == kPageOrigin;
}

gboolean onHostCall(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
    Host& host = *static_cast<Host*>(data);
    if (!jsc_value_is_string(value)) {
        std::fputs("dayloom: dropped a host call that is not a text message\n", stderr);
        return TRUE;
    }
    g_autofree char* text = jsc_value_to_string(value);
    auto decoded = decodeWireCall(text);
    if (const auto* error = std::get_if<WireError>(&decoded)) {
        std::fprintf(stderr, "dayloom: dropped a malformed host call: %s\n",
                     error->message.c_str());
        return TRUE;
    }
    auto& wire = std::get<WireCall>(decoded);
    if (!carriesChannelKey(wire.key, host.builder.channelKey)) {
        std::fprintf(stderr,
                     "dayloom: dropped a call of %s that did not carry this start's channel "
                     "key\n",
                     wire.call.operation.c_str());
        return TRUE;
    }
    auto pending = std::make_shared<PendingReply>(reply, value);
    auto call = std::make_shared<HostCall>(std::move(wire.call));
    const Reply answer = [pending, call](Answer result) {
        if (pending->answered) return;
        pending->answered = true;
        const std::string encoded = encodeWireAnswer(*call, result);
        g_autoptr(JSCValue) replyValue = jsc_value_new_string(pending->jsContext, encoded.c_str());
        webkit_script_message_reply_return_value(pending->reply, replyValue);
    };
    const Caller caller{
        host.main.label, host.main.label,
        isOwnPage(host.main.webView) ? context::PageOrigin::Own : context::PageOrigin::Remote};
    routeCall(host.context.permissions, host.services, caller, *call, answer);
    return TRUE;
}

}  // namespace

void openPageChannel(Host& host) {
    WebKitUserContentManager* manager = host.contentManager;
    addPageScript(manager, hostBridgeScript(host.builder.channelKey, host.main.label));
    for (const ServiceRegistration& service : host.builder.services) {
        switch (service.pageScript) {
            case PageScript::None:
                break;
            case PageScript::Dialog:
                addPageScript(manager, dialogPageScript());
                break;
            case PageScript::LinkOpener:
                addPageScript(manager, linkOpenerPageScript());
                break;
        }
    }
    addPageScript(manager, dragRegionPageScript());
    const std::string channel(kChannelName);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, channel.c_str(),
                                                                           nullptr);
    g_signal_connect(manager, ("script-message-with-reply-received::" + channel).c_str(),
                     G_CALLBACK(onHostCall), &host);
}

}  // namespace dayloom::host
