/*
 * Splits a full operation name into its service and operation parts, after the operation prefix
 * and around the first separator. The returned views point into fullName.
 */
#include "dayloom/context/operation_names.hpp"

namespace dayloom::context {

std::optional<OperationName> splitOperationName(std::string_view fullName) {
    if (!fullName.starts_with(operationPrefix)) return std::nullopt;
    std::string_view rest = fullName.substr(operationPrefix.size());
    std::size_t separator = rest.find(operationSeparator);
    // Refuses an empty service, a missing separator or an empty operation. The operation part may
    // still contain further separators.
    if (separator == 0 || separator == std::string_view::npos ||
        separator + operationSeparator.size() == rest.size())
        return std::nullopt;
    return OperationName{rest.substr(0, separator),
                         rest.substr(separator + operationSeparator.size())};
}

}  // namespace dayloom::context
