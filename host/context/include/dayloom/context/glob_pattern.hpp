// Glob patterns over whole texts, compiled once and matched many times: "*" stands for any run
// of characters ("/" included), "?" for one character, "[a-z]" and "[!a-z]" for one character
// of a class. Matching is case-sensitive and covers the whole text.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dayloom/context/parse_error.hpp"

namespace dayloom::context {

struct GlobToken {
    enum class Kind { Literal, AnyChar, AnyRun, CharClass };
    Kind kind = Kind::Literal;
    std::string text;      // Literal: the characters; CharClass: pairs of range ends
    bool negated = false;  // CharClass only
};

struct GlobPattern {
    std::string source;
    std::vector<GlobToken> tokens;
};

// compileGlobPattern("main") → a pattern matching only "main"; "[main" → ParseError.
std::variant<GlobPattern, ParseError> compileGlobPattern(std::string_view pattern);

bool globMatches(const GlobPattern& pattern, std::string_view text);

}  // namespace dayloom::context
