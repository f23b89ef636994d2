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

struct WireError {
    std::string message;
};

// One message of the page channel, as the bridge writes it:
//   {"key": hex, "operation": name, "args": {...} | "bytes": base64,
//    "headers": {name: text}, "success": id, "failure": id}
struct WireCall {
    std::string key;
    HostCall call;
};

std::variant<WireCall, WireError> decodeWireCall(std::string_view message);

// The reply the bridge takes back: {"callback": id, "kind": "json"|"text"|"bytes", "body": ...},
// raw bytes in Base64 so that every byte value travels exactly.
std::string encodeWireAnswer(const HostCall& call, const Answer& answer);

}  // namespace dayloom::host
