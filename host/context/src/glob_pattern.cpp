/*
 * Compiles shell-style glob patterns into tokens and matches whole texts against them. The
 * compiler merges consecutive plain characters into one literal, collapses consecutive stars into
 * one run, and stores each bracketed class as low/high character pairs. The matcher walks those
 * tokens over the text, going back only to the latest star. No character escapes, so "/" is
 * literal and "*" runs across it.
 */
#include "dayloom/context/glob_pattern.hpp"

#include <cstddef>

namespace dayloom::context {
namespace {

using Kind = GlobToken::Kind;

// The token's text holds (low, high) pairs, with a single member stored as (c, c): "[a-cx]" is
// stored as "acxx", and 'b' falls in the first pair. A negated class flips the result.
bool classContains(const GlobToken& token, char c) {
    bool inside = false;
    for (std::size_t i = 0; i + 1 < token.text.size() && !inside; i += 2)
        inside = token.text[i] <= c && c <= token.text[i + 1];
    return inside != token.negated;
}

// Literals and stars consume text in matchTokens itself, so here they match no single character.
bool tokenMatchesChar(const GlobToken& token, char c) {
    switch (token.kind) {
        case Kind::AnyChar:
            return true;
        case Kind::CharClass:
            return classContains(token, c);
        case Kind::Literal:
        case Kind::AnyRun:
            break;
    }
    return false;
}

// Matches the whole text. On a mismatch only the most recent "*" is widened by one character:
// an earlier star never needs to take more, so the match needs no recursion.
bool matchTokens(const std::vector<GlobToken>& tokens, std::string_view text) {
    // t indexes the tokens and at the text. starToken and starAt remember the latest star and
    // where the text it swallows ends.
    std::size_t t = 0, at = 0;
    std::size_t starToken = std::string_view::npos, starAt = 0;
    while (at < text.size() || t < tokens.size()) {
        if (t < tokens.size()) {
            const GlobToken& token = tokens[t];
            // A star first takes nothing; a later mismatch widens it.
            if (token.kind == Kind::AnyRun) {
                starToken = t++;
                starAt = at;
                continue;
            }
            if (token.kind == Kind::Literal) {
                // A literal must match in full at the current position.
                if (text.substr(at).starts_with(token.text)) {
                    at += token.text.size();
                    ++t;
                    continue;
                }
            } else if (at < text.size() && tokenMatchesChar(token, text[at])) {
                ++at;
                ++t;
                continue;
            }
        }
        // Without a star to widen, or once the star has taken the rest of the text, the match
        // fails. Tracing "a*c" over "abc": "a" matches, the star records at 1, "c" fails against
        // "b", the star widens to at 2, and "c" matches. Leftover text after the last token also
        // lands here.
        if (starToken == std::string_view::npos || starAt >= text.size()) return false;
        t = starToken + 1;
        at = ++starAt;
    }
    return true;
}

}  // namespace

std::variant<GlobPattern, ParseError> compileGlobPattern(std::string_view pattern) {
    GlobPattern compiled;
    compiled.source = std::string(pattern);
    // Appends to the last token when it is a literal, so "ab" becomes one literal, while "a?b"
    // gives two.
    auto literal = [&]() -> std::string& {
        if (compiled.tokens.empty() || compiled.tokens.back().kind != Kind::Literal)
            compiled.tokens.push_back({Kind::Literal, {}, false});
        return compiled.tokens.back().text;
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '*') {
            // "**" collapses to one run and matches exactly what "*" matches.
            if (compiled.tokens.empty() || compiled.tokens.back().kind != Kind::AnyRun)
                compiled.tokens.push_back({Kind::AnyRun, {}, false});
        } else if (c == '?') {
            compiled.tokens.push_back({Kind::AnyChar, {}, false});
        } else if (c == '[') {
            // "[!...]" negates; a "]" right after the opening (or after "!") is a member.
            GlobToken token{Kind::CharClass, {}, false};
            std::size_t j = i + 1;
            if (j < pattern.size() && pattern[j] == '!') {
                token.negated = true;
                ++j;
            }
            std::size_t first = j;
            // The j == first test lets a "]" right after "[" or "[!" be a member: "[]a]" holds "]"
            // and "a".
            for (; j < pattern.size() && (pattern[j] != ']' || j == first); ++j) {
                char low = pattern[j];
                char high = low;
                // A "-" makes a range only when a character other than "]" follows, so "[a-]"
                // holds 'a' and '-'.
                if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
                    high = pattern[j + 2];
                    j += 2;
                    // The error reports i, the position of the opening "[".
                    if (high < low)
                        return ParseError{"invalid range pattern at " + std::to_string(i) +
                                          ": range ends before it starts"};
                }
                token.text += low;
                token.text += high;
            }
            // The class ran off the end without a closing "]". "[abc" fails here, and so does
            // "[]", whose "]" counts as a member.
            if (j >= pattern.size())
                return ParseError{"invalid range pattern at " + std::to_string(i) +
                                  ": unclosed character class"};
            compiled.tokens.push_back(std::move(token));
            // i now sits on the "]", and the loop's ++i steps past it.
            i = j;
        } else {
            literal() += c;
        }
    }
    return compiled;
}

// The whole text must match, not just a part of it.
bool globMatches(const GlobPattern& pattern, std::string_view text) {
    return matchTokens(pattern.tokens, text);
}

}  // namespace dayloom::context
