#include "channel_wire.hpp"

#include <gtest/gtest.h>

namespace dayloom::host {
namespace {

TEST(ChannelKey, EachDrawIsDifferentAndSixteenBytes) {
    const ChannelKey first = drawChannelKey();
    const ChannelKey second = drawChannelKey();
    EXPECT_NE(first, second);
    EXPECT_EQ(channelKeyHex(first).size(), 32u);
}

TEST(ChannelKey, OnlyTheExactKeyPasses) {
    const ChannelKey key = drawChannelKey();
    const std::string hex = channelKeyHex(key);
    EXPECT_TRUE(carriesChannelKey(hex, key));
    std::string changed = hex;
    changed[31] = changed[31] == '0' ? '1' : '0';
    EXPECT_FALSE(carriesChannelKey(changed, key));
    EXPECT_FALSE(carriesChannelKey(hex.substr(0, 31), key));
    EXPECT_FALSE(carriesChannelKey("", key));
    EXPECT_FALSE(carriesChannelKey(channelKeyHex(drawChannelKey()), key));
}

TEST(WireCall, DecodesAnArgumentCall) {
    const auto decoded = decodeWireCall(
        R"({"key":"ab","operation":"host:fileService.fileExists","args":{"path":"/tmp"},)"
        R"("success":1,"failure":4294967295})");
    ASSERT_TRUE(std::holds_alternative<WireCall>(decoded));
    const WireCall& wire = std::get<WireCall>(decoded);
    EXPECT_EQ(wire.key, "ab");
    EXPECT_EQ(wire.call.operation, "host:fileService.fileExists");
    EXPECT_EQ(std::get<nlohmann::json>(wire.call.body)["path"], "/tmp");
    EXPECT_EQ(wire.call.successCallback, 1u);
    EXPECT_EQ(wire.call.failureCallback, 4294967295u);
}

TEST(WireCall, DecodesRawBytesAndHeadersExactly) {
    const auto decoded = decodeWireCall(
        R"({"key":"k","operation":"op","bytes":"AP+AwQ==","headers":{"path":"%2Ftmp%2Fa"},)"
        R"("success":2,"failure":3})");
    ASSERT_TRUE(std::holds_alternative<WireCall>(decoded));
    const WireCall& wire = std::get<WireCall>(decoded);
    EXPECT_EQ(std::get<Bytes>(wire.call.body), (Bytes{0x00, 0xFF, 0x80, 0xC1}));
    EXPECT_EQ(wire.call.headers.at("path"), "%2Ftmp%2Fa");
}

class MalformedCallTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MalformedCallTest, IsRefusedWithAReason) {
    const auto decoded = decodeWireCall(GetParam());
    ASSERT_TRUE(std::holds_alternative<WireError>(decoded));
    EXPECT_FALSE(std::get<WireError>(decoded).message.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, MalformedCallTest,
    ::testing::Values("", "not json", "[]", R"({"operation":"x","success":1})",
                      R"({"success":1,"failure":2})",
                      R"({"operation":"x","success":-1,"failure":2})",
                      R"({"operation":"x","success":1,"failure":4294967296})",
                      R"({"operation":"x","success":1,"failure":2,"bytes":"%%%"})",
                      R"({"operation":"x","success":1,"failure":2,"headers":{"path":3}})"));

TEST(WireAnswer, MarksSuccessAndFailureAndTheBodyKind) {
    HostCall call;
    call.successCallback = 7;
    call.failureCallback = 8;
    const auto bytes =
        nlohmann::json::parse(encodeWireAnswer(call, succeed(Bytes{0xEF, 0xBB, 0xBF, 0xFF})));
    EXPECT_EQ(bytes["callback"], 7);
    EXPECT_EQ(bytes["kind"], "bytes");
    EXPECT_EQ(base64Decode(bytes["body"].get<std::string>()), (Bytes{0xEF, 0xBB, 0xBF, 0xFF}));
    const auto failure = nlohmann::json::parse(encodeWireAnswer(call, fail("window not found")));
    EXPECT_EQ(failure["callback"], 8);
    EXPECT_EQ(failure["kind"], "text");
    EXPECT_EQ(failure["body"], "window not found");
    const auto value = nlohmann::json::parse(encodeWireAnswer(call, succeed(true)));
    EXPECT_EQ(value["kind"], "json");
    EXPECT_EQ(value["body"], true);
}

}  // namespace
}  // namespace dayloom::host
