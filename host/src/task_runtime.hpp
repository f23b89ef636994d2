#pragma once

#include <functional>

#include "host_call.hpp"

namespace dayloom::host {

// Runs `work` on GLib's worker threads and then `done` on the main thread, so slow file access
// and the decoding of large bodies never stall the window.
void runThenOnMainThread(std::function<void()> work, std::function<void()> done);

// Runs an operation body on a worker thread and hands its answer to `reply` on the main thread.
void runInBackground(std::function<Answer()> body, Reply reply);

// After a burst of calls the allocator keeps the memory that their bodies and answers took, for
// calls that may never come: a thousand large reads side by side leave a gigabyte that nothing
// uses. Once the runtime has had nothing to run for a moment since the last call to this, the
// memory held free goes back to the system, on a worker thread. Called on the main thread
// whenever memory of calls was let go: the runtime calls it itself when its last task ends.
void returnFreeMemoryWhenIdle();

}  // namespace dayloom::host
