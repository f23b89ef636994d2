// Builds the compiled-in permission set: the allow-list of host operations with their grants and
// the two global scopes.
#pragma once

#include <string_view>
#include <variant>

#include "dayloom/context/permission_set.hpp"

namespace dayloom::context {

// Every grant's window pattern is compiled from grantWindowPattern; a pattern that does not
// compile is the ParseError.
std::variant<PermissionSet, ParseError> buildPermissionSet(std::string_view grantWindowPattern);

}  // namespace dayloom::context
