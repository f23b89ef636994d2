/*
 * Tests the text codec: Base64 must round-trip arbitrary bytes and reject malformed text, and the
 * UTF-8 helpers must agree on which inputs are valid and replace each bad byte.
 */
#include "text_codec.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

namespace dayloom::host {
namespace {

// Bytes are pushed from 255 down, and the round trip runs after each push, so lengths 1 to 256
// cover every remainder modulo three and every byte value.
TEST(Base64, RoundTripsEveryByteValueAtEveryLength) {
    Bytes bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(255 - i));
        EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes) << "length " << bytes.size();
    }
}

// Each listed text must yield no value, while empty text must decode to an empty byte vector
// rather than fail.
TEST(Base64, RefusesWhatIsNotBase64) {
    for (const char* text : {"A", "AB=C", "====", "A*==", "AAA=A==="}) {
        EXPECT_FALSE(base64Decode(text).has_value()) << text;
    }
    EXPECT_EQ(base64Decode(""), Bytes{});
}

struct Utf8Case {
    const char* name;
    std::string input;
    std::string sanitized;
    bool valid;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

// sanitizeUtf8 and isValidUtf8 get the same input, so a case is valid exactly when sanitizing
// leaves it unchanged.
TEST_P(Utf8Test, ReplacesMalformedSequences) {
    EXPECT_EQ(sanitizeUtf8(GetParam().input), GetParam().sanitized);
    EXPECT_EQ(isValidUtf8(GetParam().input), GetParam().valid);
}

// In the malformed cases the expected output repeats one three-byte replacement per rejected byte,
// so the two-byte overlong form yields two and the three-byte surrogate yields three; CaseName{}
// builds each case's test name.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Test,
    ::testing::Values(
        Utf8Case{"Ascii", "plain", "plain", true},
        Utf8Case{"TwoByteSequence", "caf\xC3\xA9", "caf\xC3\xA9", true},
        Utf8Case{"FourByteSequence", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
        Utf8Case{"ByteThatNeverStartsASequence",
                 "a\xFF"
                 "b",
                 "a\xEF\xBF\xBD"
                 "b",
                 false},
        Utf8Case{"OverlongSlash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", false},
        Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},
        Utf8Case{"SequenceCutShortAtTheEnd", "end\xE2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD", false}),
    CaseName{});

}  // namespace
}  // namespace dayloom::host
