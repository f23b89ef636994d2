/*
 * A GInputStream that serves a GBytes from memory in reads of at most kAnswerReadBytes.
 * newAnswerStream takes a reference to the bytes, and the stream keeps a read offset beside it.
 * The blocking read copies from that offset and advances it. The async read runs the same copy and
 * hands its count back through a GTask. Closing releases nothing: the reference to the bytes is
 * dropped only when the object is finalized.
 */
#include "answer_stream.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace dayloom::host {
namespace {

struct AnswerStream {
    GInputStream parent;
    GBytes* bytes;
    std::size_t at;
};

struct AnswerStreamClass {
    GInputStreamClass parent;
};

#define DAYLOOM_ANSWER_STREAM(object) (reinterpret_cast<AnswerStream*>(object))

G_DEFINE_TYPE(AnswerStream, answer_stream, G_TYPE_INPUT_STREAM)

gssize readSome(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError**) {
    AnswerStream* self = DAYLOOM_ANSWER_STREAM(stream);
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(self->bytes, &size));
    // With count 8192, size 10000 and at 7680, n is min(8192, 3840, 2320) = 2320. Once at reaches
    // size, n is 0, which GIO takes as the end of the stream. size - at never underflows, because
    // at only grows by n, which is at most size - at.
    const std::size_t n = std::min({count, kAnswerReadBytes, size - self->at});
    if (n > 0) std::memcpy(buffer, data + self->at, n);
    self->at += n;
    return static_cast<gssize>(n);
}

// The bytes are in memory, so a read never waits: it completes on the next turn of the main
// loop, which lets other sources run between two reads.
void readSomeAsync(GInputStream* stream, void* buffer, gsize count, int priority,
                   GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
    GTask* task = g_task_new(stream, cancellable, callback, data);
    g_task_set_priority(task, priority);
    // The copy cannot fail, so no GError is passed and the task always returns a count.
    g_task_return_int(task, readSome(stream, buffer, count, cancellable, nullptr));
    // Drops only this function's reference; the task keeps itself alive until its callback has
    // run.
    g_object_unref(task);
}

gssize readSomeFinish(GInputStream*, GAsyncResult* result, GError** error) {
    return g_task_propagate_int(G_TASK(result), error);
}

// Nothing to release here: the bytes stay readable until finalizeStream drops them.
gboolean closeStream(GInputStream*, GCancellable*, GError**) { return TRUE; }

void finalizeStream(GObject* object) {
    g_bytes_unref(DAYLOOM_ANSWER_STREAM(object)->bytes);
    G_OBJECT_CLASS(answer_stream_parent_class)->finalize(object);
}

void answer_stream_class_init(AnswerStreamClass* type) {
    GInputStreamClass* stream = G_INPUT_STREAM_CLASS(type);
    stream->read_fn = readSome;
    stream->read_async = readSomeAsync;
    stream->read_finish = readSomeFinish;
    stream->close_fn = closeStream;
    G_OBJECT_CLASS(type)->finalize = finalizeStream;
}

void answer_stream_init(AnswerStream* self) {
    self->bytes = nullptr;
    self->at = 0;
}

}  // namespace

GInputStream* newAnswerStream(GBytes* bytes) {
    // The bytes are set after construction because the type has no property for them;
    // answer_stream_init leaves them null until this line.
    auto* stream = static_cast<AnswerStream*>(g_object_new(answer_stream_get_type(), nullptr));
    stream->bytes = g_bytes_ref(bytes);
    return G_INPUT_STREAM(stream);
}

}  // namespace dayloom::host
