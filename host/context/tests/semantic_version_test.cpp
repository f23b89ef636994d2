/*
 * Checks parseSemanticVersion: a full version with pre-release and build parts splits into its
 * five fields, and each malformed text listed below yields something other than a SemanticVersion.
 */
#include "dayloom/context/semantic_version.hpp"

#include <gtest/gtest.h>

using dayloom::context::parseSemanticVersion;
using dayloom::context::SemanticVersion;

TEST(SemanticVersion, ParsesAllParts) {
    auto result = parseSemanticVersion("1.20.3-beta.1+build.7");
    ASSERT_TRUE(std::holds_alternative<SemanticVersion>(result));
    const auto& v = std::get<SemanticVersion>(result);
    EXPECT_EQ(v.major, 1u);
    EXPECT_EQ(v.minor, 20u);
    EXPECT_EQ(v.patch, 3u);
    EXPECT_EQ(v.preRelease, "beta.1");
    EXPECT_EQ(v.build, "build.7");
}

class RejectedVersion : public testing::TestWithParam<const char*> {};

TEST_P(RejectedVersion, IsAParseError) {
    EXPECT_FALSE(std::holds_alternative<SemanticVersion>(parseSemanticVersion(GetParam())));
}

// The cases cover too few or too many numeric parts, leading zeros, empty or non-numeric
// identifiers, a leading space and a major number beyond 64-bit range.
INSTANTIATE_TEST_SUITE_P(Malformed, RejectedVersion,
                         testing::Values("", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-",
                                         "1.2.3-01", "1.2.3+", "1.2.3-a..b", " 1.2.3",
                                         "99999999999999999999.0.0"));
