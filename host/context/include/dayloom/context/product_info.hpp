// The product information: name, parsed version, authors, description and package name.
#pragma once

#include <string>

#include "dayloom/context/semantic_version.hpp"

namespace dayloom::context {

struct ProductInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string packageName;
};

}  // namespace dayloom::context
