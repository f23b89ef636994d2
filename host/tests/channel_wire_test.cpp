/*
 * Checks the channel between page and host. It covers the drawn channel key and its hex form, and
 * how a text message of key, two callback numbers, operation, headers and arguments decodes into
 * one of three results: a HostCall, a RefusedCall answered through the failure callback, or a
 * DroppedCall that gets no answer. The helpers build such a message line by line with the shared
 * key kKey and pass it through splitMessage and then decodeCall. The last tests check how an
 * answer is encoded for the page, and how a large byte answer is split into contiguous parts that
 * the page fetches separately.
 */
#include "channel_wire.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "case_name.hpp"

namespace dayloom::host {
namespace {

// Two draws in a row must differ. The hex form has two digits per byte, so a 16-byte key gives 32
// digits.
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
    // Flips only the last hex digit, so the text keeps its length and differs in one place; that
    // one digit must be enough to fail.
    changed[31] = changed[31] == '0' ? '1' : '0';
    EXPECT_FALSE(carriesChannelKey(changed, key));
    // A prefix of the right key, the empty text and another drawn key must all fail, so the match
    // covers the whole text and not just its start.
    EXPECT_FALSE(carriesChannelKey(hex.substr(0, 31), key));
    EXPECT_FALSE(carriesChannelKey("", key));
    EXPECT_FALSE(carriesChannelKey(channelKeyHex(drawChannelKey()), key));
}

// One key is drawn for the whole file; every message built by `message` carries its hex form
// unless a test passes another key.
const ChannelKey kKey = drawChannelKey();

// Joins the six lines of a call in order: key, success callback, failure callback, operation,
// headers, arguments. The defaults make a well-formed fileExists call with empty headers, so each
// test changes only the line it is about. The failure default is the largest 32-bit number.
std::string message(std::string_view args, std::string_view success = "1",
                    std::string_view failure = "4294967295",
                    std::string_view operation = "host:fileService.fileExists",
                    std::string_view headers = "", std::string key = channelKeyHex(kKey)) {
    return key + "\n" + std::string(success) + "\n" + std::string(failure) + "\n" +
           std::string(operation) + "\n" + std::string(headers) + "\n" + std::string(args);
}

// A text that splitMessage cannot split is reported as a DroppedCall, so tests can treat a failed
// split like any other dropped call.
DecodedCall decodeMessage(const std::string& text) {
    const std::optional<SplitMessage> split = splitMessage(text);
    if (!split) return DroppedCall{"not split"};
    return decodeCall(split->parts, split->args, kKey);
}

// Answers the refusal text. If the call was not refused, the expectation fails and an empty text
// comes back, so callers can compare texts without checking the kind first.
std::string refusal(const DecodedCall& decoded) {
    const auto* refused = std::get_if<RefusedCall>(&decoded);
    EXPECT_NE(refused, nullptr);
    return refused != nullptr ? refused->text : std::string();
}

TEST(WireCall, DecodesAnArgumentMessage) {
    const DecodedCall decoded =
        decodeMessage(message(R"({"path":"/tmp/a\nb \u00e9\ud83d\ude00"})"));
    ASSERT_TRUE(std::holds_alternative<HostCall>(decoded));
    const HostCall& call = std::get<HostCall>(decoded);
    EXPECT_EQ(call.operation, "host:fileService.fileExists");
    EXPECT_EQ(std::get<nlohmann::json>(call.body)["path"], "/tmp/a\nb \xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(call.successCallback, 1u);
    // The largest 32-bit callback number is still accepted; one more is dropped, as the
    // FailureCallbackPastThirtyTwoBits case shows.
    EXPECT_EQ(call.failureCallback, 4294967295u);
}

TEST(WireCall, DecodesRawBytesAndHeadersExactly) {
    const std::string key = channelKeyHex(kKey);
    // Builds the parts directly, skipping splitMessage, so the body can be bytes that are not
    // UTF-8 text.
    const CallParts parts{key, "2", "3", "host:fileService.storeTextFile",
                          R"({"path":"%2Ftmp%2Fa"})"};
    const DecodedCall decoded = decodeCall(parts, Bytes{0x00, 0xFF, 0x80, 0xC1}, kKey);
    ASSERT_TRUE(std::holds_alternative<HostCall>(decoded));
    const HostCall& call = std::get<HostCall>(decoded);
    EXPECT_EQ(std::get<Bytes>(call.body), (Bytes{0x00, 0xFF, 0x80, 0xC1}));
    // decodeCall keeps a header value as sent; the percent escapes are still there.
    EXPECT_EQ(call.headers.at("path"), "%2Ftmp%2Fa");
}

TEST(WireCall, AMessageWithoutTheKeyIsDroppedBeforeItsArgumentsAreRead) {
    // Arguments nested a million levels deep. With a key other than the drawn one, with an empty
    // key, or with no header lines at all, they must be dropped before any of them is parsed.
    const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    for (const std::string& text : {message(deep, "1", "2", "op", "", std::string(32, '0')),
                                    message(deep, "1", "2", "op", "", ""), deep}) {
        const DecodedCall decoded = decodeMessage(text);
        ASSERT_TRUE(std::holds_alternative<DroppedCall>(decoded));
    }
}

TEST(WireCall, ArgumentsNestedTooDeeplyAreRefusedWithTheFailureCallback) {
    const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    // With the right key, the same arguments are read far enough to be refused, and the answer
    // goes to failure callback 6.
    const DecodedCall decoded = decodeMessage(message(deep, "5", "6"));
    ASSERT_TRUE(std::holds_alternative<RefusedCall>(decoded));
    EXPECT_EQ(std::get<RefusedCall>(decoded).failureCallback, 6u);
    EXPECT_EQ(refusal(decoded),
              "the arguments of host:fileService.fileExists are nested deeper than 64 levels");
    // Sixty-four nested arrays are accepted; the refusal speaks only of more than 64 levels.
    const std::string limit = std::string(64, '[') + std::string(64, ']');
    EXPECT_TRUE(std::holds_alternative<HostCall>(decodeMessage(message(limit))));
    // Brackets inside texts are no nesting.
    const std::string quoted = "{\"path\":\"" + std::string(100, '[') + "\\\"\"}";
    EXPECT_TRUE(std::holds_alternative<HostCall>(decodeMessage(message(quoted))));
}

// A trailing high surrogate, a leading low surrogate and a high one followed by a plain escaped
// letter are each lone. The refusal quotes the escape as written, and the last case shows that
// headers are checked the same way and named as headers.
TEST(WireCall, ALoneSurrogateIsRefusedWithAText) {
    EXPECT_EQ(refusal(decodeMessage(message(R"({"path":"/tmp/\ud800"})"))),
              "the arguments of host:fileService.fileExists hold a lone surrogate (\\ud800), "
              "which is not text");
    EXPECT_EQ(refusal(decodeMessage(message(R"({"path":"\udc00x"})"))),
              "the arguments of host:fileService.fileExists hold a lone surrogate (\\udc00), "
              "which is not text");
    EXPECT_EQ(refusal(decodeMessage(message(R"({"path":"\ud800\u0041"})"))),
              "the arguments of host:fileService.fileExists hold a lone surrogate (\\ud800), "
              "which is not text");
    EXPECT_EQ(refusal(decodeMessage(message("{}", "1", "2", "op", R"({"path":"\udbff"})"))),
              "the headers of op hold a lone surrogate (\\udbff), which is not text");
}

TEST(WireCall, AnOperationNameThatIsNoNameIsRefusedWithTheFailureCallback) {
    using namespace std::string_literals;
    // The `s` literals keep the embedded NUL; a plain literal would end at it. The names hold a
    // NUL, a control byte or bytes that are not valid UTF-8.
    for (const std::string& name :
         {"host:fileService.fileExists\0x"s, "\0"s, "op\x01"s, "op\xED\xA0\x80"s, "op\xFF"s}) {
        const DecodedCall decoded = decodeMessage(message("{}", "5", "6", name));
        // printableName keeps the failure output readable when a name holds NUL or control bytes.
        ASSERT_TRUE(std::holds_alternative<RefusedCall>(decoded)) << printableName(name);
        EXPECT_EQ(std::get<RefusedCall>(decoded).failureCallback, 6u);
        EXPECT_TRUE(refusal(decoded).ends_with("holds a character that is not allowed in a name"));
    }
    // The name is quoted with each disallowed character shown as `?`.
    EXPECT_EQ(refusal(decodeMessage(message("{}", "5", "6", "op\0x"s))),
              "the operation name \"op?x\" holds a character that is not allowed in a name");
    // A space and a non-ASCII letter are allowed, so the rule is not limited to ASCII.
    EXPECT_TRUE(
        std::holds_alternative<HostCall>(decodeMessage(message("{}", "5", "6", "op \u00e9"))));
}

// The page sends a name percent-encoded, so that a line break in it stays inside its line; the
// name as decoded is what is judged.
TEST(WireCall, AnOperationNameIsJudgedAsItDecodes) {
    struct Sent {
        std::string name;
        std::string decoded;  // empty: refused, shown as `shown`
        std::string shown;
    };
    // Percent escapes are decoded before the name is judged: %3A gives a colon and passes, while
    // %0A gives a line break and is refused. A raw DEL and its escaped form are shown alike, and
    // the three invalid bytes of the last case are shown as three replacement characters.
    for (const Sent& sent : std::vector<Sent>{
             {"host%3AfileService.fileExists", "host:fileService.fileExists", ""},
             {"op%20%C3%A9%C2%A0", "op \u00e9\u00a0", ""},
             {"host:fileService.fileExists%0A", "", "host:fileService.fileExists?"},
             {"op%0Ax", "", "op?x"},
             {"op%0D", "", "op?"},
             {"op\x7F", "", "op?"},
             {"op%7F", "", "op?"},
             {"op\xC2\x85", "", "op?"},
             {"op%C2%9Fx", "", "op?x"},
             {"op%ED%A0%80", "", "op\uFFFD\uFFFD\uFFFD"},
         }) {
        const DecodedCall decoded = decodeMessage(message("{}", "5", "6", sent.name));
        // An empty expected name marks a refusal, since no accepted name here is empty.
        if (!sent.decoded.empty()) {
            ASSERT_TRUE(std::holds_alternative<HostCall>(decoded)) << sent.name;
            EXPECT_EQ(std::get<HostCall>(decoded).operation, sent.decoded);
        } else {
            EXPECT_EQ(refusal(decoded), "the operation name \"" + sent.shown +
                                            "\" holds a character that is not allowed in a name")
                << sent.name;
        }
    }
}

// WebKit hands over a script message only up to its first lone surrogate, so a call whose
// operation name holds one arrives cut short after its callbacks.
TEST(WireCall, AMessageCutShortAfterItsCallbacksIsRefusedWithTheFailureCallback) {
    const std::string key = channelKeyHex(kKey);
    for (const std::string& text : {key + "\n5\n6\n", key + "\n5\n6\nhost:fileService.file",
                                    key + "\n5\n6\nop\n{\"path\":\"a"}) {
        const DecodedCall decoded = decodeMessage(text);
        ASSERT_TRUE(std::holds_alternative<RefusedCall>(decoded)) << text;
        EXPECT_EQ(std::get<RefusedCall>(decoded).failureCallback, 6u);
        EXPECT_EQ(refusal(decoded),
                  "the call ends before its arguments; its operation name or headers hold a "
                  "character that is not text, such as a lone surrogate");
    }
    // Without both callbacks there is nothing to answer, and without the key nothing is read.
    for (const std::string& text :
         {key + "\n5\n6", key + "\n5", std::string(32, '0') + "\n5\n6\n"}) {
        EXPECT_TRUE(std::holds_alternative<DroppedCall>(decodeMessage(text))) << text;
    }
}

// One malformed message, the name it is listed under, and whether it can still be answered
// (`answered`).
struct Malformed {
    const char* name;
    std::string text;
    bool answered;
};

class MalformedCallTest : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedCallTest, IsDroppedOrRefusedWithAReason) {
    const DecodedCall decoded = decodeMessage(GetParam().text);
    // An answered case must carry a nonempty refusal; `refusal` itself fails the test if the
    // result is no RefusedCall.
    if (GetParam().answered) {
        EXPECT_FALSE(refusal(decoded).empty());
    } else {
        EXPECT_TRUE(std::holds_alternative<DroppedCall>(decoded));
    }
}

// Callback lines that are empty, negative or past 32 bits leave nothing to answer, so those
// messages are dropped. Once both callbacks have been read, faults in the operation, arguments or
// headers are refused instead.
INSTANTIATE_TEST_SUITE_P(
    Calls, MalformedCallTest,
    ::testing::Values(
        Malformed{"Empty", "", false}, Malformed{"NotAMessage", "not a message", false},
        Malformed{"EmptySuccessCallback", message("{}", "", "2"), false},
        Malformed{"NegativeSuccessCallback", message("{}", "-1", "2"), false},
        Malformed{"FailureCallbackPastThirtyTwoBits", message("{}", "1", "4294967296"), false},
        Malformed{"FailureCallbackFarTooLarge", message("{}", "1", "99999999999"), false},
        Malformed{"EmptyOperation", message("{}", "1", "2", ""), true},
        Malformed{"ArgumentsNotJson", message("not json"), true},
        Malformed{"ArgumentsCutShort", message("{\"a\":"), true},
        Malformed{"ArgumentsNotUtf8", message("\"\xFF\""), true},
        Malformed{"HeaderValueNotText", message("{}", "1", "2", "op", R"({"path":3})"), true},
        Malformed{"HeadersNotAnObject", message("{}", "1", "2", "op", "[]"), true}),
    CaseName{});

TEST(WireAnswer, MarksSuccessAndFailureAndTheBodyKind) {
    HostCall call;
    call.successCallback = 7;
    call.failureCallback = 8;
    // Success goes to callback 7 and failure to 8. The kind follows the value: bytes for Bytes,
    // json for a JSON value, text for a failure.
    const WireAnswer bytes = encodeWireAnswer(call, succeed(Bytes{0xEF, 0xBB, 0xBF, 0xFF}));
    EXPECT_EQ(bytes.callback, 7u);
    EXPECT_EQ(bytes.kind, AnswerKind::Bytes);
    EXPECT_EQ(bytes.bytes, (Bytes{0xEF, 0xBB, 0xBF, 0xFF}));
    EXPECT_EQ(nlohmann::json::parse(messageReply(bytes, std::nullopt)),
              (nlohmann::json{{"callback", 7}, {"kind", "bytes"}, {"body", "77u//w=="}}));
    EXPECT_FALSE(fetchedSeparately(bytes));
    // One byte past kInlineBytesLimit is enough for the body to be fetched separately. The reply
    // then carries the ticket, the size and the part count instead of the body; a size of 3 ×
    // kAnswerPartBytes gives 3 parts.
    const WireAnswer many = encodeWireAnswer(call, succeed(Bytes(kInlineBytesLimit + 1, 'x')));
    EXPECT_TRUE(fetchedSeparately(many));
    EXPECT_EQ(nlohmann::json::parse(messageReply(many, FetchedAnswer{42, 3 * kAnswerPartBytes})),
              (nlohmann::json{{"callback", 7},
                              {"kind", "bytes"},
                              {"ticket", 42},
                              {"size", 3 * kAnswerPartBytes},
                              {"parts", 3}}));
    // A failure text holding a byte that is not UTF-8 reaches the page with that byte as U+FFFD,
    // so the reply stays valid JSON.
    const WireAnswer failure = encodeWireAnswer(call, fail("window not found \xFF"));
    EXPECT_EQ(
        nlohmann::json::parse(messageReply(failure, std::nullopt)),
        (nlohmann::json{{"callback", 8}, {"kind", "text"}, {"body", "window not found \uFFFD"}}));
    const WireAnswer value = encodeWireAnswer(call, succeed(nlohmann::json{{"x", true}}));
    EXPECT_EQ(nlohmann::json::parse(messageReply(value, std::nullopt)),
              (nlohmann::json{{"callback", 7}, {"kind", "json"}, {"body", {{"x", true}}}}));
}

// The count is the size divided by kAnswerPartBytes, rounded up and capped at kMaxAnswerParts. For
// example, part + 1 gives 2, 6 × part − 1 gives 6, and 50 parts give the cap.
TEST(AnswerParts, OneForEachMebibyteBegunUpToTheLimit) {
    EXPECT_EQ(answerPartCount(kInlineBytesLimit + 1), 1u);
    EXPECT_EQ(answerPartCount(kAnswerPartBytes), 1u);
    EXPECT_EQ(answerPartCount(kAnswerPartBytes + 1), 2u);
    EXPECT_EQ(answerPartCount(6 * kAnswerPartBytes - 1), 6u);
    EXPECT_EQ(answerPartCount(kMaxAnswerParts * kAnswerPartBytes), kMaxAnswerParts);
    EXPECT_EQ(answerPartCount(50 * kAnswerPartBytes), kMaxAnswerParts);
}

class AnswerPartSizes : public ::testing::TestWithParam<std::size_t> {};

// Walks the parts in order. They must run contiguously from offset 0, each must be nonempty, all
// but the last must share one length, and together they must end exactly at the size.
TEST_P(AnswerPartSizes, PartsOfEqualLengthButTheLastCoverEveryByteOnce) {
    const std::size_t size = GetParam();
    const std::size_t count = answerPartCount(size);
    std::size_t next = 0;
    for (std::size_t index = 0; index < count; ++index) {
        const std::optional<ByteRange> part = answerPart(size, index);
        ASSERT_TRUE(part.has_value()) << index;
        EXPECT_EQ(part->offset, next) << index;
        EXPECT_GT(part->length, 0u) << index;
        if (index + 1 < count) {
            EXPECT_EQ(part->length, answerPart(size, 0)->length) << index;
        }
        next = part->offset + part->length;
    }
    EXPECT_EQ(next, size);
    // An index equal to the count, or SIZE_MAX, must give no range at all.
    EXPECT_FALSE(answerPart(size, count).has_value());
    EXPECT_FALSE(answerPart(size, SIZE_MAX).has_value());
}

// Sizes just past the inline limit, on and around part boundaries, an uneven size, and one past
// the cap, where each part must be longer than kAnswerPartBytes.
INSTANTIATE_TEST_SUITE_P(Sizes, AnswerPartSizes,
                         ::testing::Values(kInlineBytesLimit + 1, kAnswerPartBytes,
                                           kAnswerPartBytes + 1, 3 * kAnswerPartBytes + 1, 6071609,
                                           8 * kAnswerPartBytes - 1, 50 * kAnswerPartBytes + 7),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace dayloom::host
