#pragma once

#include <gio/gio.h>

#include <cstddef>

namespace dayloom::host {

// WebKit passes each read of a custom scheme's response to the page as one message. A message
// of more than about 4 KiB travels in a shared memory segment that is mapped and unmapped for
// it, which costs far more than the bytes; smaller ones travel inside the socket. Reads of at
// most this many bytes keep every message small: a 6 MB answer reaches the page in a quarter
// of the time that WebKit's own 8 KiB reads take.
inline constexpr std::size_t kAnswerReadBytes = 3840;

// A stream of the bytes whose every read, blocking or not, gives at most kAnswerReadBytes.
// Holds a reference to the bytes until it is finalized.
GInputStream* newAnswerStream(GBytes* bytes);

}  // namespace dayloom::host
