/*
 * Runs a body on a thread of its own, named and with a fixed stack size, and blocks until the
 * thread ends, then turns what happened into one of three outcomes. The body and the slot for its
 * failure text live in a ThreadWork on the caller's stack, which the thread may use because the
 * caller joins it before returning.
 */
#include "startup_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>

namespace dayloom::host {
namespace {

struct ThreadWork {
    const std::function<void()>* body;
    std::optional<std::string> failure;
};

void* threadMain(void* argument) {
    auto* work = static_cast<ThreadWork*>(argument);
    pthread_setname_np(pthread_self(), std::string(startupThreadName).c_str());
    try {
        (*work->body)();
    } catch (const std::exception& error) {
        work->failure = error.what();
    } catch (...) {
        work->failure = "unknown exception";
    }
    return nullptr;
}

}  // namespace

StartupOutcome runOnStartupThread(const std::function<void()>& body) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, startupThreadStackBytes);
    ThreadWork work{&body, std::nullopt};
    pthread_t thread{};
    // An error from setting the stack size skips creation, and that error is reported as
    // ThreadNotCreated like a failed create.
    if (error == 0) error = pthread_create(&thread, &attributes, threadMain, &work);
    pthread_attr_destroy(&attributes);
    if (error != 0) return ThreadNotCreated{std::strerror(error)};
    pthread_join(thread, nullptr);
    if (work.failure) return ThreadEndedAbnormally{*work.failure};
    return ThreadFinished{};
}

}  // namespace dayloom::host
