/*
 * Parses an absolute URL that has an authority into a lower-cased scheme and host, an optional
 * port and a path, and returns a ParseError with a short message for the first rule the text
 * breaks. The checks run left to right: the scheme, the "//" marker, the port and host of the
 * authority, then the characters of the remainder. The query and fragment are checked for bad
 * characters but not kept.
 */
#include "dayloom/context/url.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace dayloom::context {
namespace {

bool isSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Host names and IPv4 addresses: letters, digits, "-" and "." (no user information, no IPv6
// literal; the compiled-in address needs neither).
bool isHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::variant<Url, ParseError> parseUrl(std::string_view text) {
    std::size_t colon = text.find(':');
    // The npos and zero-colon tests come first, so text.front() is only read on non-empty text.
    // "localhost:5174" passes this check with the scheme "localhost" and then fails the authority
    // test below.
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(text.front())) ||
        !std::all_of(text.begin(), text.begin() + colon, isSchemeChar))
        return ParseError{"relative URL without a base"};
    Url url;
    url.scheme = lowerCase(text.substr(0, colon));

    std::string_view rest = text.substr(colon + 1);
    if (!rest.starts_with("//")) return ParseError{"URL has no authority"};
    rest.remove_prefix(2);
    std::size_t pathStart = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, pathStart);
    std::string_view tail = pathStart == std::string_view::npos ? "" : rest.substr(pathStart);

    std::string_view host = authority;
    // The last colon splits off the port, so "h:5174" gives host "h" and port 5174. A trailing
    // colon with no digits leaves url.port as this code found it.
    if (std::size_t portColon = authority.rfind(':'); portColon != std::string_view::npos) {
        host = authority.substr(0, portColon);
        std::string_view port = authority.substr(portColon + 1);
        if (!port.empty()) {
            unsigned value = 0;
            auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
            // Rejects a sign, trailing non-digits and any value above 65535 before the narrowing
            // cast.
            if (error != std::errc{} || end != port.data() + port.size() || value > 65535)
                return ParseError{"invalid port number"};
            url.port = static_cast<std::uint16_t>(value);
        }
    }
    if (host.empty()) return ParseError{"empty host"};
    if (!std::all_of(host.begin(), host.end(), isHostChar))
        return ParseError{"invalid international domain name"};
    url.host = lowerCase(host);

    for (unsigned char c : tail)
        if (c <= 0x20 || c == 0x7F) return ParseError{"invalid character in URL"};
    std::string_view path = tail.substr(0, tail.find_first_of("?#"));
    url.path = path.empty() ? "/" : std::string(path);
    return url;
}

}  // namespace dayloom::context
