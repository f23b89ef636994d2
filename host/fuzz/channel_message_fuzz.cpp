// Feeds arbitrary page messages to the call decoding: once as they come (almost all lack the
// key and must be dropped cheaply), once behind this start's key so that the callbacks, the
// operation, the headers and the arguments are decoded, and once as a raw-byte call. Whatever
// decodes is answered, which exercises the answer encoding too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "channel_wire.hpp"

namespace {

using namespace dayloom::host;

const ChannelKey kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void answer(const DecodedCall& decoded) {
    if (const auto* call = std::get_if<HostCall>(&decoded)) {
        const auto* args = std::get_if<nlohmann::json>(&call->body);
        const Answer value = args != nullptr ? succeed(*args) : succeed(Bytes{1, 2});
        const WireAnswer wire = encodeWireAnswer(*call, value);
        (void)messageReply(wire, std::nullopt);
        (void)messageReply(wire, FetchedAnswer{1, wire.bytes.size()});
        (void)messageReply(encodeWireAnswer(*call, fail(call->operation)), std::nullopt);
    } else if (const auto* refused = std::get_if<RefusedCall>(&decoded)) {
        if (refused->text.empty()) std::abort();
    }
}

void decodeMessage(std::string_view text) {
    const std::optional<SplitMessage> split = splitMessage(text);
    if (!split) return;
    answer(decodeCall(split->parts, split->args, kKey));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    decodeMessage(input);
    const std::string keyed = channelKeyHex(kKey) + "\n" + std::string(input);
    decodeMessage(keyed);
    if (const std::optional<SplitMessage> split = splitMessage(keyed)) {
        answer(decodeCall(split->parts, Bytes(split->args.begin(), split->args.end()), kKey));
    }
    (void)jsonTextRefusal(input);
    (void)printableName(input);
    return 0;
}
