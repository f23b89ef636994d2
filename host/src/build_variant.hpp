#pragma once

#include "host.hpp"

// The few places where the shipped program, its automation test build and its benchmark build
// differ. Each build links exactly one implementation, so the shipped program contains no
// automation support at all and nothing at run time can switch it on.
namespace dayloom::host::variant {

// Called first of all, before any thread or WebKit exists: removes from the environment what
// would open the page to tools from outside the program.
void closeRemoteInspection();

// Whether the web view is made for a WebDriver session to drive.
bool webViewControlledByAutomation();

// Called once the web context exists, before any window.
void prepareWebContext(Host& host);

// Called when the first page has finished loading.
void firstPageLoaded(Host& host);

}  // namespace dayloom::host::variant
