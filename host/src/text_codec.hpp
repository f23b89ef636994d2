#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dayloom::host {

using Bytes = std::vector<std::uint8_t>;

// Replaces every malformed UTF-8 sequence by U+FFFD: sanitizeUtf8("a\xFFb") → "a\uFFFDb".
std::string sanitizeUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);

// Decodes "%XX" escapes to bytes and leaves everything else as it stands:
// percentDecode("a%20b") → "a b"; a "%" without two hex digits stays literal.
std::string percentDecode(std::string_view text);

// Standard Base64 with padding, the form the page channel uses for raw bytes.
std::string base64Encode(std::span<const std::uint8_t> bytes);
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace dayloom::host
