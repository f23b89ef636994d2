#include "build_variant.hpp"

namespace dayloom::host::variant {

bool webViewControlledByAutomation() { return false; }
void prepareWebContext(Host&) {}
void firstPageLoaded(Host&) {}

}  // namespace dayloom::host::variant
