#include "task_runtime.hpp"

#include <gio/gio.h>

#include <exception>

namespace dayloom::host {
namespace {

struct BackgroundWork {
    std::function<Answer()> body;
    Reply reply;
    Answer answer;
};

void runBody(GTask*, gpointer, gpointer data, GCancellable*) {
    auto* work = static_cast<BackgroundWork*>(data);
    try {
        work->answer = work->body();
    } catch (const std::exception& error) {
        work->answer = fail(error.what());
    }
}

void deliverAnswer(GObject*, GAsyncResult* result, gpointer) {
    auto* work = static_cast<BackgroundWork*>(g_task_get_task_data(G_TASK(result)));
    work->reply(std::move(work->answer));
}

}  // namespace

void runInBackground(std::function<Answer()> body, Reply reply) {
    auto* work = new BackgroundWork{std::move(body), std::move(reply), {}};
    GTask* task = g_task_new(nullptr, nullptr, deliverAnswer, nullptr);
    g_task_set_task_data(task, work,
                         [](gpointer data) { delete static_cast<BackgroundWork*>(data); });
    g_task_run_in_thread(task, runBody);
    g_object_unref(task);
}

}  // namespace dayloom::host
