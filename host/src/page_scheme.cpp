#include "page_scheme.hpp"

#include <libsoup/soup.h>

#include <string>

#include "page_serving.hpp"

namespace dayloom::host {
namespace {

void finish(WebKitURISchemeRequest* request, GBytes* bytes, int status, const char* reason,
            const char* contentType) {
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
    g_autoptr(WebKitURISchemeResponse) response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, status, reason);
    if (contentType != nullptr) webkit_uri_scheme_response_set_content_type(response, contentType);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Module scripts are fetched in CORS mode; only the pages' own origin may read them.
    soup_message_headers_append(headers, "Access-Control-Allow-Origin",
                                std::string(kPageOrigin).c_str());
    // The headers given here are the whole set the page sees, so the type goes in them too.
    if (contentType != nullptr)
        soup_message_headers_set_content_type(headers, contentType, nullptr);
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
}

void onPageRequest(WebKitURISchemeRequest* request, gpointer table) {
    const auto& files = *static_cast<const context::EmbeddedFileTable*>(table);
    const FileLookup lookup = [&files](std::string_view key) -> std::optional<std::string> {
        auto bytes = context::getFile(files, key);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    };
    std::optional<ServedPage> page =
        servePage(webkit_uri_scheme_request_get_uri(request), kPageOrigin, lookup);
    if (!page) {
        g_autoptr(GBytes) empty = g_bytes_new(nullptr, 0);
        finish(request, empty, 500, "Internal Server Error", nullptr);
        return;
    }
    auto* owned = new std::string(std::move(page->bytes));
    g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
        owned);
    finish(request, bytes, 200, "OK", page->contentType.c_str());
}

// Nothing can listen on port 0: the system refuses every connection meant for this proxy, so
// not one byte of a request is ever sent.
constexpr const char* kNowhere = "http://127.0.0.1:0";

}  // namespace

void servePagesFrom(WebKitWebContext* webContext, const context::EmbeddedFileTable& files) {
    const std::string scheme(kPageScheme);
    webkit_web_context_register_uri_scheme(webContext, scheme.c_str(), onPageRequest,
                                           const_cast<context::EmbeddedFileTable*>(&files),
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void closeNetworkTo(WebKitWebContext* webContext) {
    // The content security policy holds back what the page asks for itself, but not what the
    // engine does on its own: it connects ahead for <link rel=preconnect>, and to a link's
    // server when the link is clicked, whether or not the window then follows it. Requests of
    // the pages' own scheme never reach the proxy. No host is exempt, the local ones least of
    // all; with a proxy in place the engine also resolves no names ahead of time.
    const char* const noExceptions[] = {nullptr};
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(kNowhere, noExceptions);
    webkit_website_data_manager_set_network_proxy_settings(
        webkit_web_context_get_website_data_manager(webContext), WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
        proxy);
    webkit_network_proxy_settings_free(proxy);
}

}  // namespace dayloom::host
