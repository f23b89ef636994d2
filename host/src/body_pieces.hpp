#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "text_codec.hpp"

namespace dayloom::host {

// The raw bytes of calls whose bodies the page sends in several requests: pieces in order, then
// the call itself with the last one. A body is taken out while a piece of it is read off the
// main thread and given back with the piece added, so no copy of a large body is ever made on
// the main thread. A page that reloads midway never ends its body, so old ones are let go.
class BodyPieces {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kKeptAtMost = std::chrono::minutes(2);

    // Starts an empty body and names it.
    std::uint64_t start(Clock::time_point now);

    // The bytes so far, for a piece to be added; nothing when no such body waits, or when a
    // piece of it is still being read.
    std::optional<Bytes> takeForPiece(std::uint64_t id);

    // Returns a body taken for a piece, now holding the piece too.
    void giveBack(std::uint64_t id, Bytes bytes, Clock::time_point now);

    // The bytes so far, removed for good: the call that ends the body has arrived. Nothing
    // when no such body waits or a piece of it is still being read.
    std::optional<Bytes> takeForCall(std::uint64_t id);

    std::size_t waiting() const { return bodies_.size(); }

private:
    struct Body {
        Bytes bytes;
        Clock::time_point touched;
        bool readingPiece = false;
    };
    std::map<std::uint64_t, Body> bodies_;
    std::uint64_t lastId_ = 0;
};

// A decimal id as it appears in an endpoint path; nothing unless it is all digits and fits.
std::optional<std::uint64_t> decimalId(std::string_view digits);

}  // namespace dayloom::host
