#pragma once

#include <functional>

#include "host_call.hpp"

namespace dayloom::host {

// Runs `work` on GLib's worker threads and then `done` on the main thread, so slow file access
// and the decoding of large bodies never stall the window.
void runThenOnMainThread(std::function<void()> work, std::function<void()> done);

// Runs an operation body on a worker thread and hands its answer to `reply` on the main thread.
void runInBackground(std::function<Answer()> body, Reply reply);

}  // namespace dayloom::host
