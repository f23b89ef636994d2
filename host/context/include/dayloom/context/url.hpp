// A parser for absolute URLs with an authority, as the compiled-in development-server address is
// written ("http://localhost:5174").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "dayloom/context/parse_error.hpp"

namespace dayloom::context {

struct Url {
    std::string scheme;  // lower case
    std::string host;    // lower case
    std::optional<std::uint16_t> port;
    std::string path;  // "/" when the address has none
};

// parseUrl("http://localhost:5174") → {"http", "localhost", 5174, "/"}; "localhost:5174" → error.
std::variant<Url, ParseError> parseUrl(std::string_view text);

}  // namespace dayloom::context
