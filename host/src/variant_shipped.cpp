#include <cstdlib>

#include "build_variant.hpp"

namespace dayloom::host::variant {

// WebKit offers every page to a remote inspector when either variable names an address; through
// it any script could run in the page with the channel key at hand. The window has no
// developer tools, so neither may reach WebKit (nor the web processes that inherit them).
void closeRemoteInspection() {
    unsetenv("WEBKIT_INSPECTOR_SERVER");
    unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
}

bool webViewControlledByAutomation() { return false; }
void prepareWebContext(Host&) {}
void firstPageLoaded(Host&) {}

}  // namespace dayloom::host::variant
