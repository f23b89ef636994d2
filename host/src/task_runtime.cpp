#include "task_runtime.hpp"

#include <gio/gio.h>

#include <exception>
#include <memory>

namespace dayloom::host {
namespace {

struct BackgroundWork {
    std::function<void()> work;
    std::function<void()> done;
};

void runWork(GTask*, gpointer, gpointer data, GCancellable*) {
    static_cast<BackgroundWork*>(data)->work();
}

void runDone(GObject*, GAsyncResult* result, gpointer) {
    static_cast<BackgroundWork*>(g_task_get_task_data(G_TASK(result)))->done();
}

}  // namespace

void runThenOnMainThread(std::function<void()> work, std::function<void()> done) {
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
