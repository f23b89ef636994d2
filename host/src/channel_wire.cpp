#include "channel_wire.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace dayloom::host {

ChannelKey drawChannelKey() {
    ChannelKey key{};
    std::size_t filled = 0;
    while (filled < key.size()) {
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
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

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

std::variant<WireCall, WireError> decodeWireCall(std::string_view message) {
    const nlohmann::json parsed = nlohmann::json::parse(message, nullptr, false);
    if (!parsed.is_object()) return WireError{"the call is not a JSON object"};
    WireCall wire;
    if (auto it = parsed.find("key"); it != parsed.end() && it->is_string()) {
        wire.key = it->get<std::string>();
    }
    const auto operation = parsed.find("operation");
    if (operation == parsed.end() || !operation->is_string()) {
        return WireError{"the call names no operation"};
    }
    wire.call.operation = operation->get<std::string>();
    for (auto [field, target] : {std::pair{"success", &wire.call.successCallback},
                                 std::pair{"failure", &wire.call.failureCallback}}) {
        const auto it = parsed.find(field);
        if (it == parsed.end() || !it->is_number_unsigned() ||
            it->get<std::uint64_t>() > UINT32_MAX) {
            return WireError{std::string("the call has no ") + field + " callback"};
        }
        *target = it->get<std::uint32_t>();
    }
    if (auto bytes = parsed.find("bytes"); bytes != parsed.end()) {
        std::optional<Bytes> decoded;
        if (bytes->is_string()) decoded = base64Decode(bytes->get<std::string>());
        if (!decoded) return WireError{"the call's bytes are not Base64"};
        wire.call.body = std::move(*decoded);
    } else if (auto args = parsed.find("args"); args != parsed.end()) {
        wire.call.body = *args;
    } else {
        wire.call.body = nlohmann::json::object();
    }
    if (auto headers = parsed.find("headers"); headers != parsed.end() && headers->is_object()) {
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string()) return WireError{"header " + name + " is not text"};
            wire.call.headers.emplace(name, value.get<std::string>());
        }
    }
    return wire;
}

std::string encodeWireAnswer(const HostCall& call, const Answer& answer) {
    nlohmann::json reply;
    reply["callback"] = answer.ok ? call.successCallback : call.failureCallback;
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, nlohmann::json>) {
                reply["kind"] = "json";
                reply["body"] = value;
            } else if constexpr (std::is_same_v<T, std::string>) {
                reply["kind"] = "text";
                reply["body"] = value;
            } else {
                reply["kind"] = "bytes";
                reply["body"] = base64Encode(value);
            }
        },
        answer.value);
    // Texts from the file system need not be UTF-8; replace what is not rather than throw.
    return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace dayloom::host
