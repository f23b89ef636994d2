/*
 * Tests host start-up: a HostBuilder keeps one entry per service name and draws a fresh channel
 * key, runOnStartupThread reports how its body ended as a StartupOutcome, and a failed allocation
 * aborts with a message giving the size.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "host_builder.hpp"
#include "startup_thread.hpp"

namespace dayloom::host {
namespace {

// Registering fileService again drops its first entry and appends it, so three services remain in
// last-registration order.
TEST(HostBuilder, ReRegisteringAServiceMovesItToTheEnd) {
    HostBuilder builder = createHostBuilder();
    registerService(builder, {"fileService", PageScript::None});
    registerService(builder, {"dialogService", PageScript::Dialog});
    registerService(builder, {"fileService", PageScript::None});
    registerService(builder, {"openerService", PageScript::LinkOpener});
    ASSERT_EQ(builder.services.size(), 3u);
    EXPECT_EQ(builder.services[0].name, "dialogService");
    EXPECT_EQ(builder.services[1].name, "fileService");
    EXPECT_EQ(builder.services[2].name, "openerService");
}

// Two builders made in one expression must still differ, so the key cannot be a constant.
TEST(HostBuilder, EachBuilderDrawsItsOwnKey) {
    EXPECT_NE(createHostBuilder().channelKey, createHostBuilder().channelKey);
}

// The body reads its own thread's attributes; the stack check is greater-or-equal, so a larger
// reported stack still passes.
TEST(StartupThread, RunsTheBodyOnANamedThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    char name[16] = {};
    const StartupOutcome outcome = runOnStartupThread([&] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        pthread_getname_np(pthread_self(), name, sizeof name);
    });
    EXPECT_TRUE(std::holds_alternative<ThreadFinished>(outcome));
    EXPECT_GE(stack, startupThreadStackBytes);
    EXPECT_EQ(std::string_view(name), startupThreadName);
}

// The exception's message becomes the reason of ThreadEndedAbnormally.
TEST(StartupThread, AnExceptionIsAnAbnormalEnd) {
    const StartupOutcome outcome = runOnStartupThread([] { throw std::runtime_error("bad url"); });
    ASSERT_TRUE(std::holds_alternative<ThreadEndedAbnormally>(outcome));
    EXPECT_EQ(std::get<ThreadEndedAbnormally>(outcome).reason, "bad url");
}

// One shifted left by 62 gives the 4611686018427387904 bytes named in the expected message.
TEST(AllocationFailureDeathTest, ReportsTheSizeAndAborts) {
    EXPECT_DEATH(
        {
            void* memory = ::operator new (std::size_t{1} << 62);
            std::printf("%p\n", memory);
        },
        "memory allocation of 4611686018427387904 bytes failed");
}

}  // namespace
}  // namespace dayloom::host
