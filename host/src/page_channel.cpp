// The page-to-host channel. Calls travel as text messages of the script message handler, which
// is the quickest way for the many small calls. Many raw bytes do not: a script message turns
// them into text and back, which for a whole document costs seconds on the main thread. A call
// whose body is raw bytes is therefore a request to the host's call endpoint with the bytes as
// its body, and a large answer made of raw bytes is left for the page to fetch from there.
// A body of many megabytes comes in pieces, each a request of its own (see BodyPieces). Bodies
// are read and decoded on worker threads.
#include "page_channel.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "answer_stream.hpp"
#include "body_pieces.hpp"
#include "channel_wire.hpp"
#include "page_scripts.hpp"
#include "page_serving.hpp"
#include "task_runtime.hpp"

namespace dayloom::host {
namespace {

void addPageScript(WebKitUserContentManager* manager, const std::string& source) {
    // Top frame only: a frame of another origin inside a page must never see the key.
    g_autoptr(WebKitUserScript) script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
}

GBytes* bytesOf(Bytes bytes) {
    auto* owned = new Bytes(std::move(bytes));
    return g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer data) { delete static_cast<Bytes*>(data); },
        owned);
}

// Raw bytes answered over the message channel wait here until the page has fetched each of
// their parts once. A page that reloads before it fetches them never will, so old ones are let
// go.
struct WaitingBytes {
    std::unique_ptr<GBytes, decltype(&g_bytes_unref)> bytes;
    std::vector<bool> fetched;
    std::chrono::steady_clock::time_point since;
};
constexpr auto kBytesWaitAtMost = std::chrono::minutes(2);

struct Channel {
    Host* host = nullptr;
    // The script context that every reply value is made in. A message arrives in the engine's
    // shared context, which the engine lets go of after ten seconds without messages; a reply
    // that comes later (a file dialog left open) must not keep that context alive and then be
    // the one to destroy it, as the engine's script runtime can crash when it is torn down from
    // there. This one is made once and lives as long as the process.
    JSCContext* replies = nullptr;
    std::map<std::uint64_t, WaitingBytes> waiting;
    std::uint64_t lastTicket = 0;
    BodyPieces pieces;
};

FetchedAnswer keepForFetching(Channel& channel, Bytes bytes) {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(channel.waiting,
                  [now](const auto& entry) { return now - entry.second.since > kBytesWaitAtMost; });
    const FetchedAnswer fetched{++channel.lastTicket, bytes.size()};
    channel.waiting.emplace(fetched.ticket,
                            WaitingBytes{{bytesOf(std::move(bytes)), &g_bytes_unref},
                                         std::vector<bool>(answerPartCount(fetched.size), false),
                                         now});
    return fetched;
}

bool isOwnPage(WebKitWebView* webView) {
    const char* uri = webView != nullptr ? webkit_web_view_get_uri(webView) : nullptr;
    if (uri == nullptr) return false;
    const std::string_view address = uri;
    const std::string prefix = std::string(kPageOrigin) + "/";
    return address.starts_with(prefix) || address == kPageOrigin;
}

void reportDropped(std::string_view reason) {
    std::fprintf(stderr, "dayloom: dropped a host call: %s\n", std::string(reason).c_str());
}

// Routes a decoded call; `deliver` takes its one answer on the main thread. The call is kept
// alive until then, as operations may rely on.
void routeDecoded(Host& host, HostCall decoded, std::function<void(WireAnswer)> deliver) {
    auto call = std::make_shared<HostCall>(std::move(decoded));
    auto answered = std::make_shared<bool>(false);
    const Reply reply = [call, answered, deliver = std::move(deliver)](Answer result) {
        if (*answered) return;
        *answered = true;
        deliver(encodeWireAnswer(*call, std::move(result)));
    };
    const Caller caller{
        host.main.label, host.main.label,
        isOwnPage(host.main.webView) ? context::PageOrigin::Own : context::PageOrigin::Remote};
    routeCall(host.context.permissions, host.services, caller, *call, reply);
}

gboolean onHostMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                       gpointer data) {
    Channel& channel = *static_cast<Channel*>(data);
    if (!jsc_value_is_string(value)) {
        reportDropped("it is not a text message");
        return TRUE;
    }
    // As bytes, so that a NUL inside the message does not end it.
    g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* text = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    const std::optional<SplitMessage> message =
        splitMessage(std::string_view(text != nullptr ? text : "", size));
    if (!message) {
        reportDropped("it did not carry this start's channel key");
        return TRUE;
    }
    DecodedCall decoded =
        decodeCall(message->parts, message->args, channel.host->builder.channelKey);
    if (const auto* dropped = std::get_if<DroppedCall>(&decoded)) {
        reportDropped(dropped->reason);
        return TRUE;
    }
    webkit_script_message_reply_ref(reply);
    auto deliver = [&channel, reply](WireAnswer answer) {
        std::optional<FetchedAnswer> fetched;
        if (fetchedSeparately(answer)) fetched = keepForFetching(channel, std::move(answer.bytes));
        const std::string encoded = messageReply(answer, fetched);
        g_autoptr(JSCValue) replyValue = jsc_value_new_string(channel.replies, encoded.c_str());
        webkit_script_message_reply_return_value(reply, replyValue);
        webkit_script_message_reply_unref(reply);
    };
    if (const auto* refused = std::get_if<RefusedCall>(&decoded)) {
        HostCall call;
        call.failureCallback = refused->failureCallback;
        deliver(encodeWireAnswer(call, fail(refused->text)));
        return TRUE;
    }
    routeDecoded(*channel.host, std::move(std::get<HostCall>(decoded)),
                 [deliver](WireAnswer answer) { deliver(std::move(answer)); });
    return TRUE;
}

// The call endpoint's answers.
void finishWith(WebKitURISchemeRequest* request, GBytes* body, const WireAnswer* answer) {
    g_autoptr(GInputStream) stream = newAnswerStream(body);
    g_autoptr(WebKitURISchemeResponse) response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin",
                                std::string(kPageOrigin).c_str());
    soup_message_headers_set_content_type(headers, "application/octet-stream", nullptr);
    if (answer != nullptr) {
        soup_message_headers_append(headers, "Access-Control-Expose-Headers",
                                    "Dayloom-Callback, Dayloom-Kind");
        soup_message_headers_append(headers, "Dayloom-Callback",
                                    std::to_string(answer->callback).c_str());
        soup_message_headers_append(headers, "Dayloom-Kind",
                                    std::string(answerKindName(answer->kind)).c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
}

GBytes* bodyOf(WireAnswer& answer) {
    if (answer.kind == AnswerKind::Bytes) return bytesOf(std::move(answer.bytes));
    return bytesOf(Bytes(answer.body.begin(), answer.body.end()));
}

// A dropped request learns nothing: it fails as a request for nothing would.
void finishDropped(WebKitURISchemeRequest* request, std::string_view reason) {
    reportDropped(reason);
    g_autoptr(GError) error =
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such resource");
    webkit_uri_scheme_request_finish_error(request, error);
}

std::string_view headerOf(SoupMessageHeaders* headers, const char* name) {
    const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// Adds the whole of a request body to `bytes`, reading straight into their end.
void appendWhole(GInputStream* stream, Bytes& bytes) {
    if (stream == nullptr) return;
    constexpr std::size_t kRead = 1 << 16;
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kRead);
        const gssize n = g_input_stream_read(stream, bytes.data() + at, kRead, nullptr, nullptr);
        bytes.resize(at + static_cast<std::size_t>(std::max<gssize>(n, 0)));
        if (n <= 0) break;
    }
}

// `/answer/<ticket>/<part>`: one part of raw bytes that wait, each given once.
void answerFetchedBytes(Channel& channel, WebKitURISchemeRequest* request, std::string_view path) {
    const std::string_view named = path.substr(std::string_view("/answer/").size());
    const std::size_t slash = named.find('/');
    const std::optional<std::uint64_t> ticket =
        slash == std::string_view::npos ? std::nullopt : decimalId(named.substr(0, slash));
    const std::optional<std::uint64_t> part =
        ticket ? decimalId(named.substr(slash + 1)) : std::nullopt;
    if (!part) return finishDropped(request, "it names no answer");
    const auto found = channel.waiting.find(*ticket);
    if (found == channel.waiting.end()) return finishDropped(request, "it names no waiting answer");
    WaitingBytes& waiting = found->second;
    const std::size_t size = g_bytes_get_size(waiting.bytes.get());
    const std::optional<ByteRange> range = answerPart(size, *part);
    if (!range || waiting.fetched[*part]) {
        return finishDropped(request, "it names no part of the answer that waits");
    }
    waiting.fetched[*part] = true;
    g_autoptr(GBytes) body =
        g_bytes_new_from_bytes(waiting.bytes.get(), range->offset, range->length);
    if (std::ranges::all_of(waiting.fetched, [](bool done) { return done; })) {
        channel.waiting.erase(found);
    }
    finishWith(request, body, nullptr);
}

// A piece of a body that a later call ends: `/piece/` starts one, `/piece/<id>` adds to it.
// The answer is the body's id as text.
void answerPiece(Channel& channel, WebKitURISchemeRequest* request, std::string_view path) {
    const std::string_view named = path.substr(std::string_view("/piece/").size());
    std::uint64_t id = 0;
    if (named.empty()) {
        id = channel.pieces.start(std::chrono::steady_clock::now());
    } else if (const std::optional<std::uint64_t> parsed = decimalId(named)) {
        id = *parsed;
    } else {
        return finishDropped(request, "it names no body");
    }
    std::optional<Bytes> bytes = channel.pieces.takeForPiece(id);
    if (!bytes) return finishDropped(request, "it names no body that waits for a piece");
    auto taken = std::make_shared<Bytes>(std::move(*bytes));
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    g_object_ref(request);
    runThenOnMainThread([taken, body] { appendWhole(body, *taken); },
                        [&channel, taken, body, request, id] {
                            if (body != nullptr) g_object_unref(body);
                            channel.pieces.giveBack(id, std::move(*taken),
                                                    std::chrono::steady_clock::now());
                            const std::string text = std::to_string(id);
                            g_autoptr(GBytes) answer = g_bytes_new(text.data(), text.size());
                            finishWith(request, answer, nullptr);
                            g_object_unref(request);
                        });
}

void answerByteCall(Channel& channel, WebKitURISchemeRequest* request, std::string_view path,
                    SoupMessageHeaders* headers) {
    struct Pending {
        std::string key, success, failure, operation, headers;
        GInputStream* body = nullptr;
        Bytes bytes;  // the pieces sent ahead, if any
        DecodedCall decoded;
    };
    auto pending = std::make_shared<Pending>();
    if (const std::string_view pieces = headerOf(headers, "Dayloom-Pieces"); !pieces.empty()) {
        const std::optional<std::uint64_t> id = decimalId(pieces);
        std::optional<Bytes> sent = id ? channel.pieces.takeForCall(*id) : std::nullopt;
        if (!sent) return finishDropped(request, "it names no body that waits for its call");
        pending->bytes = std::move(*sent);
    }
    pending->key = headerOf(headers, "Dayloom-Key");
    pending->success = headerOf(headers, "Dayloom-Success");
    pending->failure = headerOf(headers, "Dayloom-Failure");
    pending->operation = percentDecode(path.substr(std::string_view("/call/").size()));
    pending->headers = percentDecode(headerOf(headers, "Dayloom-Headers"));
    pending->body = webkit_uri_scheme_request_get_http_body(request);
    g_object_ref(request);
    Host& host = *channel.host;
    runThenOnMainThread(
        [pending, key = host.builder.channelKey] {
            const CallParts parts{pending->key, pending->success, pending->failure,
                                  pending->operation, pending->headers};
            appendWhole(pending->body, pending->bytes);
            pending->decoded = decodeCall(parts, std::move(pending->bytes), key);
        },
        [pending, request, &host] {
            if (pending->body != nullptr) g_object_unref(pending->body);
            auto deliver = [request](WireAnswer answer) {
                g_autoptr(GBytes) body = bodyOf(answer);
                finishWith(request, body, &answer);
                g_object_unref(request);
            };
            if (const auto* dropped = std::get_if<DroppedCall>(&pending->decoded)) {
                finishDropped(request, dropped->reason);
                g_object_unref(request);
            } else if (const auto* refused = std::get_if<RefusedCall>(&pending->decoded)) {
                HostCall call;
                call.failureCallback = refused->failureCallback;
                deliver(encodeWireAnswer(call, fail(refused->text)));
            } else {
                routeDecoded(host, std::move(std::get<HostCall>(pending->decoded)), deliver);
            }
        });
}

void onEndpointRequest(WebKitURISchemeRequest* request, gpointer data) {
    Channel& channel = *static_cast<Channel*>(data);
    // Only the main window's page may call, and only with this start's key; both are checked
    // before a byte of the body is read.
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    if (webkit_uri_scheme_request_get_web_view(request) != channel.host->main.webView ||
        !carriesChannelKey(headerOf(headers, "Dayloom-Key"), channel.host->builder.channelKey)) {
        return finishDropped(request, "it did not carry this start's channel key");
    }
    const std::string_view path = webkit_uri_scheme_request_get_path(request);
    if (path.starts_with("/answer/")) return answerFetchedBytes(channel, request, path);
    if (path.starts_with("/piece/")) return answerPiece(channel, request, path);
    if (path.starts_with("/call/")) return answerByteCall(channel, request, path, headers);
    finishDropped(request, "it names no part of the call endpoint");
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
    // The channel lives as long as the host, until the process exits.
    auto* channel = new Channel{&host, jsc_context_new(), {}, 0, {}};
    const std::string name(kChannelName);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(),
                                                                           nullptr);
    g_signal_connect(manager, ("script-message-with-reply-received::" + name).c_str(),
                     G_CALLBACK(onHostMessage), channel);

    const std::string scheme(kCallScheme);
    webkit_web_context_register_uri_scheme(host.webContext, scheme.c_str(), onEndpointRequest,
                                           channel, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(host.webContext);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace dayloom::host
