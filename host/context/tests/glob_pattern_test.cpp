/*
 * Tests compileGlobPattern and globMatches. Matching is whole-text and case-sensitive: "*" spans
 * any run of characters including "/", "?" takes exactly one character, and brackets give sets,
 * ranges and "!" negation. The tests also cover the kept source text and the malformed patterns
 * that fail with an "invalid range pattern" message.
 */
#include "dayloom/context/glob_pattern.hpp"

#include <gtest/gtest.h>

using namespace dayloom::context;

struct GlobCase {
    std::string_view pattern;
    std::string_view text;
    bool matches;
};

void PrintTo(const GlobCase& c, std::ostream* os) {
    *os << '"' << c.pattern << "\" ~ \"" << c.text << '"';
}

class GlobMatch : public testing::TestWithParam<GlobCase> {};

TEST_P(GlobMatch, ComparesTheWholeTextCaseSensitively) {
    auto pattern = compileGlobPattern(GetParam().pattern);
    ASSERT_TRUE(std::holds_alternative<GlobPattern>(pattern));
    EXPECT_EQ(globMatches(std::get<GlobPattern>(pattern), GetParam().text), GetParam().matches)
        << GetParam().pattern << " ~ " << GetParam().text;
}

// "*ab" on "aab" and "a*b*c" on "abcbc" need the star to retry after a first partial match. "[]]"
// and "[a-]" show that a leading "]" and a trailing "-" are literal members of the set.
INSTANTIATE_TEST_SUITE_P(
    Glob, GlobMatch,
    testing::Values(
        GlobCase{"main", "main", true}, GlobCase{"main", "Main", false},
        GlobCase{"main", "mainx", false}, GlobCase{"main", "xmain", false},
        GlobCase{"main", "", false}, GlobCase{"", "", true}, GlobCase{"*", "", true},
        GlobCase{"*", "a/b/c", true}, GlobCase{"**", "a/b", true}, GlobCase{"a*", "a", true},
        GlobCase{"*a", "ba", true}, GlobCase{"*ab", "aab", true},
        GlobCase{"a*b*c", "axxbyyc", true}, GlobCase{"a*b*c", "axxbyy", false},
        GlobCase{"a*b*c", "abcbc", true}, GlobCase{"*x*", "abc", false}, GlobCase{"?", "", false},
        GlobCase{"?", "a", true}, GlobCase{"??", "a", false}, GlobCase{"[a-c]x", "bx", true},
        GlobCase{"[a-c]x", "dx", false}, GlobCase{"[!a-c]x", "bx", false},
        GlobCase{"[!a-c]x", "dx", true}, GlobCase{"[]]", "]", true}, GlobCase{"[a-]", "-", true},
        GlobCase{"http://*", "http://a/b?c", true}, GlobCase{"http://*", "https://a", false}));

TEST(Glob, KeepsItsSource) {
    auto pattern = compileGlobPattern("ma*n");
    ASSERT_TRUE(std::holds_alternative<GlobPattern>(pattern));
    EXPECT_EQ(std::get<GlobPattern>(pattern).source, "ma*n");
}

class GlobError : public testing::TestWithParam<const char*> {};

TEST_P(GlobError, DoesNotCompile) {
    auto pattern = compileGlobPattern(GetParam());
    ASSERT_TRUE(std::holds_alternative<ParseError>(pattern));
    EXPECT_NE(std::get<ParseError>(pattern).message.find("invalid range pattern"),
              std::string::npos);
}

// The cases are unclosed brackets, a reversed range "[z-a]" and an empty "[]". Since a leading "]"
// counts as a member, "[]" never closes.
INSTANTIATE_TEST_SUITE_P(Glob, GlobError, testing::Values("[main", "[!", "[z-a]", "a[", "[]"));
