/*
 * Byte-level helpers for text that crosses the page channel: checking and repairing UTF-8, percent
 * decoding, and padded Base64 in both directions. sanitizeUtf8 and isValidUtf8 share one scanner,
 * validSequenceLength, so they accept the same sequences. The Base64 pair share one alphabet, and
 * the decoder builds its reverse table from it once.
 */
#include "text_codec.hpp"

#include <array>

namespace dayloom::host {
namespace {

// Length of the well-formed UTF-8 sequence starting at text[i], or 0 when it is malformed.
std::size_t validSequenceLength(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Lead bytes from 0x80 to 0xC1 fall to the final else. Continuation bytes cannot start a
    // sequence, and 0xC0 or 0xC1 could only begin an overlong two-byte form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Narrowing the second byte's range excludes the remaining bad forms. After 0xE0, a byte
        // below 0xA0 is overlong. After 0xED, one above 0x9F is a surrogate. After 0xF0, one below
        // 0x90 is overlong. After 0xF4, one above 0x8F passes U+10FFFF. For example, ED A0 80
        // fails at its second byte.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is malformed, which also keeps the later byte
    // reads in range.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string sanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = validSequenceLength(bytes, i);
        // Only the lead byte is replaced, and scanning resumes at the next byte. So a truncated E2
        // 82 at the end becomes two U+FFFD, because 0x82 alone is no valid lead.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = validSequenceLength(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the '%', so "%4" or "%G1" is copied as it stands.
        // The decoded bytes are not checked as UTF-8.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += kBase64Alphabet[(n >> 6) & 63];
        out += kBase64Alphabet[n & 63];
    }
    // Leftover bytes are filled with zeros on the right and then padded. The single byte "M"
    // (0x4D) gives indices 19 and 16, so it encodes as "TQ==".
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t n = bytes[i] << 16;
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += kBase64Alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<Bytes> base64Decode(std::string_view text) {
    static const std::array<int, 256> values = [] {
        std::array<int, 256> table{};
        table.fill(-1);
        for (std::size_t k = 0; k < kBase64Alphabet.size(); ++k) {
            table[static_cast<unsigned char>(kBase64Alphabet[k])] = static_cast<int>(k);
        }
        return table;
    }();
    // Only whole quads are accepted, and the empty text decodes to no bytes.
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // The padding counts any '=' in the last one or two positions. The inner loop lets '=' stand
    // for zero only there, in the final quad; any other '=' maps to -1 and fails.
    if (!text.empty() && text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int v = values[static_cast<unsigned char>(c)];
            if (c == '=' && last && k >= 4 - padding) v = 0;
            if (v < 0) return std::nullopt;
            n = (n << 6) | static_cast<std::uint32_t>(v);
        }
        // Each quad yields three bytes, and the last quad yields one fewer for each padding
        // character, so "TQ==" gives only 0x4D.
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (!last || padding < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (!last || padding < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

}  // namespace dayloom::host
