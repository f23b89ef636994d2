// A parser for semantic versions (MAJOR.MINOR.PATCH[-PRE][+BUILD]).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "dayloom/context/parse_error.hpp"

namespace dayloom::context {

// A version as semantic versioning 2.0.0 writes it: MAJOR.MINOR.PATCH[-PRE][+BUILD].
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string preRelease;
    std::string build;
};

// parseSemanticVersion("1.2.3-beta.1") → {1, 2, 3, "beta.1", ""}; "1.2" → ParseError.
std::variant<SemanticVersion, ParseError> parseSemanticVersion(std::string_view text);

}  // namespace dayloom::context
