// The error value of the context's parsers (semantic versions, URLs, glob patterns).
#pragma once

#include <string>

namespace dayloom::context {

struct ParseError {
    std::string message;
};

}  // namespace dayloom::context
