/*
 * Checks that the stream made by newAnswerStream gives back exactly the bytes it wraps and never
 * more than kAnswerReadBytes in one read. It does this through blocking reads, through chained
 * asynchronous reads on a main loop, and after the caller has dropped its own reference to the
 * bytes. The sizes below sit on either side of one read's limit.
 */
#include "answer_stream.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "text_codec.hpp"

namespace dayloom::host {
namespace {

// A varying byte pattern, so a byte that is lost, repeated or moved is far more likely to show in
// the comparison than with a run of one value.
Bytes patterned(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7919) % 251);
    return bytes;
}

// g_bytes_new copies the data, and the caller owns the reference it returns.
GBytes* gbytesOf(const Bytes& bytes) { return g_bytes_new(bytes.data(), bytes.size()); }

class AnswerStreamSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(AnswerStreamSizes, BlockingReadsGiveEveryByteInSmallReads) {
    const Bytes source = patterned(GetParam());
    g_autoptr(GBytes) bytes = gbytesOf(source);
    g_autoptr(GInputStream) stream = newAnswerStream(bytes);
    Bytes read;
    // Each read asks for the whole buffer, so the check below tests the stream's own limit per
    // read, not the buffer's.
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        const gssize n =
            g_input_stream_read(stream, buffer.data(), buffer.size(), nullptr, nullptr);
        ASSERT_GE(n, 0);
        ASSERT_LE(static_cast<std::size_t>(n), kAnswerReadBytes);
        // A read of zero bytes is the end of the stream.
        if (n == 0) break;
        read.insert(read.end(), buffer.begin(), buffer.begin() + n);
    }
    EXPECT_EQ(read, source);
}

// State shared by readNext and onRead across main-loop turns. It lives on the test's stack, so it
// must outlive g_main_loop_run.
struct AsyncReading {
    GInputStream* stream = nullptr;
    GMainLoop* loop = nullptr;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(8192);
    Bytes read;
    std::size_t largest = 0;
    bool failed = false;
};

void readNext(AsyncReading& reading);

// A completion that gives zero ends the loop, and a negative one also marks failure. A positive
// one appends the bytes and starts the next read, so only one read is ever pending and the buffer
// is reused only after it has been copied out.
void onRead(GObject* source, GAsyncResult* result, gpointer data) {
    auto& reading = *static_cast<AsyncReading*>(data);
    g_autoptr(GError) error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
    if (n <= 0) {
        reading.failed = n < 0;
        g_main_loop_quit(reading.loop);
        return;
    }
    reading.largest = std::max(reading.largest, static_cast<std::size_t>(n));
    reading.read.insert(reading.read.end(), reading.buffer.begin(), reading.buffer.begin() + n);
    readNext(reading);
}

void readNext(AsyncReading& reading) {
    g_input_stream_read_async(reading.stream, reading.buffer.data(), reading.buffer.size(),
                              G_PRIORITY_DEFAULT, nullptr, onRead, &reading);
}

// WebKit reads a response this way: 8 KiB asked for at a time, each read completing later on
// the main loop.
TEST_P(AnswerStreamSizes, ReadsAsWebKitMakesThemGiveEveryByte) {
    const Bytes source = patterned(GetParam());
    g_autoptr(GBytes) bytes = gbytesOf(source);
    g_autoptr(GInputStream) stream = newAnswerStream(bytes);
    // A private context pushed as the thread default makes the async callbacks run on this loop
    // rather than the global default context. It is popped once the loop quits.
    g_autoptr(GMainContext) context = g_main_context_new();
    g_main_context_push_thread_default(context);
    g_autoptr(GMainLoop) loop = g_main_loop_new(context, FALSE);
    AsyncReading reading;
    reading.stream = stream;
    reading.loop = loop;
    readNext(reading);
    g_main_loop_run(loop);
    g_main_context_pop_thread_default(context);
    EXPECT_FALSE(reading.failed);
    EXPECT_LE(reading.largest, kAnswerReadBytes);
    EXPECT_EQ(reading.read, source);
}

// Empty, one byte, one below, at and one above a single read's limit, several full reads, and a
// large size that is not a multiple of the limit.
INSTANTIATE_TEST_SUITE_P(Sizes, AnswerStreamSizes,
                         ::testing::Values(0, 1, kAnswerReadBytes - 1, kAnswerReadBytes,
                                           kAnswerReadBytes + 1, 3 * kAnswerReadBytes,
                                           1000 * 1000 + 7),
                         ::testing::PrintToStringParamName());

TEST(AnswerStream, KeepsItsBytesAfterTheCallerLetsThemGo) {
    const Bytes source = patterned(10000);
    GBytes* bytes = gbytesOf(source);
    g_autoptr(GInputStream) stream = newAnswerStream(bytes);
    // The caller's reference is released before any read, so the stream must keep its own
    // reference for the bytes to survive.
    g_bytes_unref(bytes);
    Bytes read(source.size());
    gsize got = 0;
    ASSERT_TRUE(g_input_stream_read_all(stream, read.data(), read.size(), &got, nullptr, nullptr));
    EXPECT_EQ(got, source.size());
    EXPECT_EQ(read, source);
}

}  // namespace
}  // namespace dayloom::host
