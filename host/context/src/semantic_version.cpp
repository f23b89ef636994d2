/*
 * Parses semantic versions from the right. It takes the build metadata after the first "+", then
 * the pre-release after the first "-" in what remains, then exactly three dot-separated numbers.
 * from_chars reads the numbers into 64-bit fields, so an overflowing number is refused. Leading
 * zeros are refused in numbers and in all-digit pre-release identifiers but allowed in build
 * metadata.
 */
#include "dayloom/context/semantic_version.hpp"

#include <charconv>
#include <optional>

namespace dayloom::context {
namespace {

bool isIdentifierChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool isNumeric(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// A numeric part has no leading zero, so "01" is refused as the grammar demands.
std::optional<std::uint64_t> parseNumber(std::string_view s) {
    // "0" passes, while "01" and "" are refused.
    if (!isNumeric(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars reports out of range past 18446744073709551615, so "18446744073709551616" is
    // refused here.
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Dot-separated identifiers, none empty; numeric ones in a pre-release have no leading zero.
bool validIdentifiers(std::string_view s, bool numericNeedsNoLeadingZero) {
    if (s.empty()) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = s.find('.', start);
        std::string_view part =
            s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
        if (part.empty()) return false;
        for (char c : part)
            if (!isIdentifierChar(c)) return false;
        // The leading-zero rule touches only all-digit parts: "alpha.01" is refused, while "0a"
        // and "0" pass.
        if (numericNeedsNoLeadingZero && isNumeric(part) && part.size() > 1 && part.front() == '0')
            return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

}  // namespace

std::variant<SemanticVersion, ParseError> parseSemanticVersion(std::string_view text) {
    SemanticVersion version;
    std::string_view rest = text;

    // Splitting at "+" first means a "-" inside build metadata, as in "1.0.0+build-5", does not
    // start a pre-release.
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        std::string_view build = rest.substr(plus + 1);
        if (!validIdentifiers(build, false)) return ParseError{"invalid build metadata"};
        version.build = std::string(build);
        rest = rest.substr(0, plus);
    }
    // Only the first "-" splits, so "1.0.0-rc-1" gets the pre-release "rc-1".
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        std::string_view pre = rest.substr(dash + 1);
        if (!validIdentifiers(pre, true)) return ParseError{"invalid pre-release identifier"};
        version.preRelease = std::string(pre);
        rest = rest.substr(0, dash);
    }

    std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
    const char* names[] = {"major", "minor", "patch"};
    for (int i = 0; i < 3; ++i) {
        std::size_t dot = rest.find('.');
        bool last = i == 2;
        if (last != (dot == std::string_view::npos))
            return ParseError{last ? "unexpected character after patch version"
                                   : "expected three dot-separated version numbers"};
        std::string_view part = rest.substr(0, dot);
        auto number = parseNumber(part);
        if (!number) return ParseError{std::string("invalid ") + names[i] + " version number"};
        *fields[i] = *number;
        rest = last ? std::string_view{} : rest.substr(dot + 1);
    }
    return version;
}

}  // namespace dayloom::context
