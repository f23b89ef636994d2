#pragma once

#include "host.hpp"

namespace dayloom::host {

// The whole start-up and run: registers the services, has the application context built on
// the start-up thread, assembles the host, opens the window at the loop's first turn and runs
// the loop. Exits 0 when the window has closed and 101 on a fatal start-up failure.
[[noreturn]] void runHost();

// Creates the window "main" with its web view and starts loading the first page.
bool openMainWindow(Host& host);

}  // namespace dayloom::host
