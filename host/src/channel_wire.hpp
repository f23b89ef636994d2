#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host_call.hpp"

namespace dayloom::host {

// Drawn once per start from the kernel's random source; lives in memory only.
using ChannelKey = std::array<std::uint8_t, 16>;

ChannelKey drawChannelKey();
std::string channelKeyHex(const ChannelKey& key);

// Compares a key as the page sent it (hex text) with this start's key in time that does not
// depend on where they differ, so a page cannot guess the key byte by byte.
bool carriesChannelKey(std::string_view sentHex, const ChannelKey& key);

// How deep the arguments of a call may nest. The pages send flat records; the limit keeps a
// hostile text from costing more than its length.
inline constexpr std::size_t kMaxArgumentDepth = 64;

// The parts of a call as they arrive, still undecoded. A call travels either as one text
// message (see splitMessage) or, when its body is raw bytes, as a request to the host's
// call endpoint whose headers carry these parts.
struct CallParts {
    std::string_view key;
    std::string_view success;  // decimal callback ids
    std::string_view failure;
    // Percent-encoded, so that a line break in a name cannot end its line of a text message
    // and pass what follows it for the next part.
    std::string_view operation;
    std::string_view headers;  // a JSON record of texts, or empty for none
    // False for a message that ends before its arguments. WebKit hands a script message over
    // only up to a character that is not text (a lone surrogate), so what follows is missing.
    bool whole = true;
};

// A text message holds the parts line by line, the arguments' JSON text last:
//   key \n success \n failure \n operation \n headers \n args
// so the key is read and checked before anything else of the message is looked at. A message
// that holds the key and both callbacks but ends before the arguments is split all the same,
// marked as not whole, so that its call can be answered.
struct SplitMessage {
    CallParts parts;
    std::string_view args;
};
std::optional<SplitMessage> splitMessage(std::string_view message);

// A call that is not answered at all: it lacks this start's key, or names no callback that an
// answer could reach. The reason is for the diagnostic line and names no key.
struct DroppedCall {
    std::string reason;
};

// A call with a key and callbacks whose other parts cannot be read; it is answered with this
// failure text.
struct RefusedCall {
    std::uint32_t failureCallback = 0;
    std::string text;
};

using DecodedCall = std::variant<HostCall, RefusedCall, DroppedCall>;

// The body as it arrived: the arguments' JSON text, or raw bytes.
using ArrivedBody = std::variant<std::string_view, Bytes>;

// Checks the key first, then the callbacks, and only then reads the operation, the headers and
// the arguments.
DecodedCall decodeCall(const CallParts& parts, ArrivedBody body, const ChannelKey& key);

// Why a JSON text may not be parsed, or nothing: it nests deeper than kMaxArgumentDepth, or a
// "\u" escape names half of a surrogate pair without the other half. One pass, no recursion.
std::optional<std::string> jsonTextRefusal(std::string_view text);

// Whether the text holds a control character: one below U+0020, U+007F, or U+0080 to U+009F.
bool holdsControlCharacter(std::string_view text);

// An operation name as it may appear in a diagnostic line: at most 100 characters, control
// characters replaced.
std::string printableName(std::string_view name);

// The answer as it travels back. Over the message channel the reply is the JSON record
// {"callback": id, "kind": "json"|"text"|"bytes", "body": ...}. Raw bytes up to
// kInlineBytesLimit go in it as Base64, which costs less than a second round trip; larger ones
// are left for the page to fetch, and the record carries "ticket", "size" and "parts" in place
// of "body": the page fetches the parts side by side (see answerPart).
enum class AnswerKind { Json, Text, Bytes };

struct WireAnswer {
    std::uint32_t callback = 0;
    AnswerKind kind = AnswerKind::Json;
    std::string body;  // the JSON or the text; empty for bytes
    Bytes bytes;
};

inline constexpr std::size_t kInlineBytesLimit = 64 * 1024;

WireAnswer encodeWireAnswer(const HostCall& call, Answer answer);

// Whether the answer's raw bytes are too many to travel inside the message reply.
bool fetchedSeparately(const WireAnswer& answer);

std::string_view answerKindName(AnswerKind kind);

// WebKit delivers the bytes of several requests side by side to the page in about half the
// time it takes for one request of them all, so many raw bytes are fetched in parts: one for
// each kAnswerPartBytes begun, at most kMaxAnswerParts. Every part but the last has the same
// length.
inline constexpr std::size_t kAnswerPartBytes = 1024 * 1024;
inline constexpr std::size_t kMaxAnswerParts = 8;

std::size_t answerPartCount(std::size_t size);

struct ByteRange {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Where part `index` of an answer of `size` bytes lies; nothing for a part it does not have.
std::optional<ByteRange> answerPart(std::size_t size, std::size_t index);

// Raw bytes that wait for the page under a ticket.
struct FetchedAnswer {
    std::uint64_t ticket = 0;
    std::size_t size = 0;
};

// The reply text of the message channel. Raw bytes go in it unless `fetched` names where the
// page fetches them.
std::string messageReply(const WireAnswer& answer, std::optional<FetchedAnswer> fetched);

}  // namespace dayloom::host
