#include "task_runtime.hpp"

#include <gio/gio.h>
#include <malloc.h>

#include <exception>
#include <memory>

namespace dayloom::host {
namespace {

// Tasks started and not yet done; only the main thread counts them.
int running = 0;

// The quiet moment after which free memory is returned, and the least worth returning:
// returning little costs more in the pages that the next calls fault in again than it frees.
constexpr guint kQuietMilliseconds = 1000;
constexpr std::size_t kWorthReturning = 32 * 1024 * 1024;
guint returnTimer = 0;

void returnFreeMemory(GTask* task, gpointer, gpointer, GCancellable*) {
    if (mallinfo2().fordblks >= kWorthReturning) malloc_trim(0);
    g_task_return_boolean(task, TRUE);
}

gboolean onQuiet(gpointer) {
    returnTimer = 0;
    // A task that started meanwhile will call again when it ends.
    if (running > 0) return G_SOURCE_REMOVE;
    GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
    g_task_run_in_thread(task, returnFreeMemory);
    g_object_unref(task);
    return G_SOURCE_REMOVE;
}

struct BackgroundWork {
    std::function<void()> work;
    std::function<void()> done;
};

void runWork(GTask*, gpointer, gpointer data, GCancellable*) {
    static_cast<BackgroundWork*>(data)->work();
}

void runDone(GObject*, GAsyncResult* result, gpointer) {
    static_cast<BackgroundWork*>(g_task_get_task_data(G_TASK(result)))->done();
    if (--running == 0) returnFreeMemoryWhenIdle();
}

}  // namespace

void returnFreeMemoryWhenIdle() {
    if (returnTimer != 0) g_source_remove(returnTimer);
    returnTimer = g_timeout_add(kQuietMilliseconds, onQuiet, nullptr);
}

void runThenOnMainThread(std::function<void()> work, std::function<void()> done) {
    ++running;
    auto* job = new BackgroundWork{std::move(work), std::move(done)};
    GTask* task = g_task_new(nullptr, nullptr, runDone, nullptr);
    g_task_set_task_data(task, job,
                         [](gpointer data) { delete static_cast<BackgroundWork*>(data); });
    g_task_run_in_thread(task, runWork);
    g_object_unref(task);
}

void runInBackground(std::function<Answer()> body, Reply reply) {
    auto answer = std::make_shared<Answer>();
    runThenOnMainThread(
        [body = std::move(body), answer] {
            try {
                *answer = body();
            } catch (const std::exception& error) {
                *answer = fail(error.what());
            }
        },
        [reply = std::move(reply), answer] { reply(std::move(*answer)); });
}

}  // namespace dayloom::host
