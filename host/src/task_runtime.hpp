#pragma once

#include <functional>

#include "host_call.hpp"

namespace dayloom::host {

// Runs an operation body on GLib's worker threads and hands its answer to `reply` back on the
// main thread, so slow file access never stalls the window.
void runInBackground(std::function<Answer()> body, Reply reply);

}  // namespace dayloom::host
