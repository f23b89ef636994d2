/*
 * Decodes the messages the page sends over the channel and encodes the host's answers to them.
 * Every message must carry the key drawn at start. splitMessage cuts a message into key, two
 * callback ids, operation and headers, with the arguments after them. decodeCall checks the key
 * and ids, decodes and vets the operation name, and parses headers and arguments into a HostCall.
 * Before nlohmann parses any JSON, jsonTextRefusal screens it for nesting depth and lone
 * surrogates. On the way back, encodeWireAnswer chooses the callback and kind, and messageReply
 * builds the JSON the page receives. Large byte answers become a ticket fetched in parts.
 */
#include "channel_wire.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace dayloom::host {

ChannelKey drawChannelKey() {
    ChannelKey key{};
    std::size_t filled = 0;
    while (filled < key.size()) {
        // getrandom may fill fewer bytes than asked, so the loop carries on from filled until the
        // key is full.
        const ssize_t got = getrandom(key.data() + filled, key.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Without a key no call could ever be answered; the kernel's source failing is
            // not something the program can work around.
            std::perror("getrandom");
            std::abort();
        }
        filled += static_cast<std::size_t>(got);
    }
    return key;
}

std::string channelKeyHex(const ChannelKey& key) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(key.size() * 2);
    for (std::uint8_t byte : key) {
        // Two lowercase digits per byte, high half first: 0xA7 becomes "a7".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// Every character is compared whatever the first mismatch is, so the time taken does not depend on
// how many leading characters match. Only a wrong length returns early. Uppercase digits never
// match, since channelKeyHex writes lowercase.
bool carriesChannelKey(std::string_view sentHex, const ChannelKey& key) {
    const std::string expected = channelKeyHex(key);
    if (sentHex.size() != expected.size()) return false;
    unsigned difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        difference |=
            static_cast<unsigned char>(sentHex[i]) ^ static_cast<unsigned char>(expected[i]);
    }
    return difference == 0;
}

std::optional<SplitMessage> splitMessage(std::string_view message) {
    // The key and the two callback ids are needed to answer at all.
    constexpr std::size_t kAnswerable = 3;
    // Take "k\n1\n2\nop": three lines are found, then no line end remains at i = 3. The partial
    // result is returned, and the trailing "op" is discarded. A message with five line ends yields
    // all five lines, with the rest as its arguments.
    std::array<std::string_view, 5> lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t end = message.find('\n');
        if (end == std::string_view::npos) {
            if (i < kAnswerable) return std::nullopt;
            // The ids are still returned, with whole set to false, so decodeCall can refuse the
            // call through its failure callback rather than drop it.
            return SplitMessage{{lines[0], lines[1], lines[2], {}, {}, false}, {}};
        }
        lines[i] = message.substr(0, end);
        message.remove_prefix(end + 1);
    }
    return SplitMessage{{lines[0], lines[1], lines[2], lines[3], lines[4]}, message};
}

namespace {

std::optional<std::uint32_t> callbackId(std::string_view text) {
    // The largest uint32 value, 4294967295, has 10 digits. Ten digits cannot overflow the 64-bit
    // accumulator, so one range check after the loop is enough.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of the "\uXXXX" escape whose backslash is at text[at], or nothing.
std::optional<unsigned> escapedUnit(std::string_view text, std::size_t at) {
    // Six characters are needed: the backslash, 'u' and four digits. The bounds test comes first,
    // so text[at + 1] is always in range.
    if (at + 6 > text.size() || text[at + 1] != 'u') return std::nullopt;
    unsigned unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) return std::nullopt;
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return unit;
}

std::string loneSurrogateText(unsigned unit) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string escape = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) escape += kDigits[(unit >> shift) & 15];
    return "hold a lone surrogate (" + escape + "), which is not text";
}

// nlohmann's parse errors start with their own category and number, of no use to a reader.
std::string parseErrorText(const std::string& what) {
    // Keeps the text from "parse error" on and drops the bracketed exception id before it. A text
    // without that phrase is kept whole.
    const std::size_t at = what.find("parse error");
    return at == std::string::npos ? what : what.substr(at);
}

std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error) {
    // The screen runs first, so nesting that is too deep or a lone surrogate is refused with its
    // own message before any parse.
    if (auto refusal = jsonTextRefusal(text)) {
        error = *refusal;
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& failure) {
        error = "are not JSON: " + parseErrorText(failure.what());
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> jsonTextRefusal(std::string_view text) {
    // Brackets are counted only outside strings. A closing bracket at depth 0 is ignored here and
    // left to the parser.
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inString) {
            if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                if (++depth > kMaxArgumentDepth) {
                    return "are nested deeper than " + std::to_string(kMaxArgumentDepth) +
                           " levels";
                }
            } else if ((c == ']' || c == '}') && depth > 0) {
                --depth;
            }
            continue;
        }
        if (c == '"') {
            inString = false;
        } else if (c == '\\') {
            const std::optional<unsigned> unit = escapedUnit(text, i);
            if (!unit) {
                // Skipping the escaped character keeps an escaped quote from ending the string.
                ++i;  // a one-character escape; the parser judges it
                continue;
            }
            // A low surrogate reached here has no high surrogate before it, since a valid pair is
            // skipped whole below.
            if (*unit >= 0xDC00 && *unit <= 0xDFFF) return loneSurrogateText(*unit);
            if (*unit >= 0xD800 && *unit <= 0xDBFF) {
                const std::optional<unsigned> low = escapedUnit(text, i + 6);
                // A high surrogate must be followed at once by an escaped low one. The size test
                // comes before text[i + 6] is read.
                if (i + 6 >= text.size() || text[i + 6] != '\\' || !low || *low < 0xDC00 ||
                    *low > 0xDFFF) {
                    return loneSurrogateText(*unit);
                }
                i += 6;
            }
            // Five plus the loop's increment steps over the six characters of one escape.
            i += 5;
        }
    }
    return std::nullopt;
}

namespace {

// The length of the control character that starts at text[at], or 0 for none.
std::size_t controlCharacterAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // C0 controls and DEL take one byte each.
    if (byte < 0x20 || byte == 0x7F) return 1;
    // U+0080 to U+009F, the second set of control characters, in UTF-8.
    if (byte == 0xC2 && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9F) return 2;
    }
    return 0;
}

}  // namespace

bool holdsControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (controlCharacterAt(text, i) != 0) return true;
    }
    return false;
}

std::string printableName(std::string_view name) {
    name = name.substr(0, 100);
    std::string shown;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::size_t control = controlCharacterAt(name, i);
        shown += control != 0 ? '?' : name[i];
        // Each control character, one byte or two, becomes a single '?'.
        if (control == 2) ++i;
    }
    return shown;
}

DecodedCall decodeCall(const CallParts& parts, ArrivedBody body, const ChannelKey& key) {
    if (!carriesChannelKey(parts.key, key)) {
        // The key is checked before the ids are read, so a message without it gets no answer at
        // all, not even a failure.
        return DroppedCall{"it did not carry this start's channel key"};
    }
    const std::optional<std::uint32_t> success = callbackId(parts.success);
    const std::optional<std::uint32_t> failure = callbackId(parts.failure);
    if (!success || !failure) return DroppedCall{"it names no callbacks to answer"};
    // From here on, every refusal answers through the failure callback.
    auto refuse = [&](std::string text) { return RefusedCall{*failure, std::move(text)}; };

    HostCall call;
    call.successCallback = *success;
    call.failureCallback = *failure;
    if (!parts.whole) {
        return refuse(
            "the call ends before its arguments; its operation name or headers "
            "hold a character that is not text, such as a lone surrogate");
    }
    if (parts.operation.empty()) return refuse("the call names no operation");
    // Decoding comes before the checks, so an encoded NUL such as "%00" is caught as a control
    // character.
    const std::string operation = percentDecode(parts.operation);
    // A name goes into permission lookups, answers and diagnostic lines; one that holds a
    // control character (a NUL, a line break) or is not UTF-8 names nothing and is refused as
    // it stands.
    if (!isValidUtf8(operation) || holdsControlCharacter(operation)) {
        // The shown name is made valid UTF-8 and printable, so the refusal text itself holds no
        // control character.
        return refuse("the operation name \"" + printableName(sanitizeUtf8(operation)) +
                      "\" holds a character that is not allowed in a name");
    }
    call.operation = operation;
    std::string error;
    // An empty headers line means the call has no headers; it is not a parse error.
    if (!parts.headers.empty()) {
        const std::optional<nlohmann::json> headers = parseJson(parts.headers, error);
        if (!headers) return refuse("the headers of " + call.operation + " " + error);
        if (!headers->is_object())
            return refuse("the headers of " + call.operation + " are not a record");
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string()) {
                return refuse("header " + name + " of " + call.operation + " is not text");
            }
            call.headers.emplace(name, value.get<std::string>());
        }
    }
    // A body that arrived as bytes is moved into the call without being parsed.
    if (Bytes* bytes = std::get_if<Bytes>(&body)) {
        call.body = std::move(*bytes);
        return call;
    }
    const std::string_view args = std::get<std::string_view>(body);
    // Empty arguments become an empty JSON object.
    if (args.empty()) {
        call.body = nlohmann::json::object();
        return call;
    }
    std::optional<nlohmann::json> parsed = parseJson(args, error);
    if (!parsed) return refuse("the arguments of " + call.operation + " " + error);
    call.body = std::move(*parsed);
    return call;
}

std::string_view answerKindName(AnswerKind kind) {
    switch (kind) {
        case AnswerKind::Json:
            return "json";
        case AnswerKind::Text:
            return "text";
        case AnswerKind::Bytes:
            return "bytes";
    }
    // Reached only by a value outside the three enumerators.
    return "json";
}

WireAnswer encodeWireAnswer(const HostCall& call, Answer answer) {
    WireAnswer wire;
    // The answer's ok flag alone decides which callback the page runs.
    wire.callback = answer.ok ? call.successCallback : call.failureCallback;
    std::visit(
        [&](auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, nlohmann::json>) {
                wire.kind = AnswerKind::Json;
                // Texts from the file system need not be UTF-8; replace what is not.
                wire.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            } else if constexpr (std::is_same_v<T, std::string>) {
                wire.kind = AnswerKind::Text;
                wire.body = sanitizeUtf8(value);
            } else {
                wire.kind = AnswerKind::Bytes;
                wire.bytes = std::move(value);
            }
        },
        answer.value);
    return wire;
}

bool fetchedSeparately(const WireAnswer& answer) {
    // Only byte answers above kInlineBytesLimit go by ticket; JSON and text answers always travel
    // inline.
    return answer.kind == AnswerKind::Bytes && answer.bytes.size() > kInlineBytesLimit;
}

std::size_t answerPartCount(std::size_t size) {
    // Ceiling division, clamped to at least 1 (a size of 0 still has one part) and at most
    // kMaxAnswerParts.
    const std::size_t count = (size + kAnswerPartBytes - 1) / kAnswerPartBytes;
    return std::clamp<std::size_t>(count, 1, kMaxAnswerParts);
}

std::optional<ByteRange> answerPart(std::size_t size, std::size_t index) {
    const std::size_t count = answerPartCount(size);
    if (index >= count) return std::nullopt;
    // Parts are split evenly, and only the last may be shorter: a size of 10 in 3 parts gives each
    // = 4 and ranges (0, 4), (4, 4) and (8, 2). The min on offset keeps a size of 0 at offset 0.
    const std::size_t each = (size + count - 1) / count;
    const std::size_t offset = std::min(index * each, size);
    return ByteRange{offset, std::min(each, size - offset)};
}

std::string messageReply(const WireAnswer& answer, std::optional<FetchedAnswer> fetched) {
    std::string reply = "{\"callback\":" + std::to_string(answer.callback) + ",\"kind\":\"" +
                        std::string(answerKindName(answer.kind)) + "\",";
    switch (answer.kind) {
        case AnswerKind::Json:
            // The body is already serialized JSON and is inserted as it stands.
            reply += "\"body\":" + answer.body;
            break;
        case AnswerKind::Text:
            // Text is escaped into a JSON string by nlohmann.
            reply += "\"body\":" + nlohmann::json(answer.body).dump();
            break;
        case AnswerKind::Bytes:
            if (fetched) {
                // The part count comes from answerPartCount, the same function answerPart uses, so
                // the page asks for exactly the parts the host serves.
                reply += "\"ticket\":" + std::to_string(fetched->ticket) +
                         ",\"size\":" + std::to_string(fetched->size) +
                         ",\"parts\":" + std::to_string(answerPartCount(fetched->size));
            } else {
                // Small byte answers go inline as a base64 string.
                reply += "\"body\":\"" + base64Encode(answer.bytes) + "\"";
            }
            break;
    }
    return reply + "}";
}

}  // namespace dayloom::host
