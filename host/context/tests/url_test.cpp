/*
 * Checks parseUrl. A development server address yields its scheme, host, port and a root path.
 * Scheme and host are lower-cased, and the query and fragment are dropped from the path. Each
 * malformed address yields a ParseError.
 */
#include "dayloom/context/url.hpp"

#include <gtest/gtest.h>

using namespace dayloom::context;

TEST(Url, ParsesTheDevelopmentServerAddress) {
    auto parsed = parseUrl("http://localhost:5174");
    ASSERT_TRUE(std::holds_alternative<Url>(parsed));
    const Url& url = std::get<Url>(parsed);
    EXPECT_EQ(url.scheme, "http");
    EXPECT_EQ(url.host, "localhost");
    EXPECT_EQ(url.port, 5174);
    EXPECT_EQ(url.path, "/");
}

TEST(Url, LowerCasesSchemeAndHostAndKeepsThePath) {
    auto parsed = parseUrl("HTTP://LocalHost/Some/Path?q#f");
    ASSERT_TRUE(std::holds_alternative<Url>(parsed));
    const Url& url = std::get<Url>(parsed);
    EXPECT_EQ(url.scheme, "http");
    EXPECT_EQ(url.host, "localhost");
    EXPECT_FALSE(url.port);
    EXPECT_EQ(url.path, "/Some/Path");
}

class RejectedUrl : public testing::TestWithParam<const char*> {};

TEST_P(RejectedUrl, IsAParseError) {
    EXPECT_TRUE(std::holds_alternative<ParseError>(parseUrl(GetParam()))) << GetParam();
}

// These addresses are refused for a missing scheme or host, a port that is empty, out of range or
// not numeric, a scheme starting with a digit, or a space in the scheme, host or path.
INSTANTIATE_TEST_SUITE_P(Url, RejectedUrl,
                         testing::Values("", "localhost:5174", "//localhost:5174",
                                         "http:", "http://", "http://:80", "http://host:99999",
                                         "http://host:12a", "1http://x", "http://ho st",
                                         "http://host/a b", "ht tp://host"));
