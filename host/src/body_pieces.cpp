/*
 * Keeps unfinished bodies in a map under ids drawn from a counter that only rises. takeForPiece
 * lends a body out and flags it, giveBack returns it and clears the flag, and takeForCall removes
 * it for good. start also drops every body left untouched longer than kKeptAtMost, but never one
 * that is lent out.
 */
#include "body_pieces.hpp"

#include <cstdint>

namespace dayloom::host {

std::uint64_t BodyPieces::start(Clock::time_point now) {
    std::erase_if(bodies_, [now](const auto& entry) {
        return !entry.second.readingPiece && now - entry.second.touched > kKeptAtMost;
    });
    const std::uint64_t id = ++lastId_;
    bodies_.emplace(id, Body{{}, now, false});
    return id;
}

std::optional<Bytes> BodyPieces::takeForPiece(std::uint64_t id) {
    const auto found = bodies_.find(id);
    if (found == bodies_.end() || found->second.readingPiece) return std::nullopt;
    // While this flag is set, both take calls refuse the id and start never prunes it. A lent body
    // therefore survives however long its piece takes to read.
    found->second.readingPiece = true;
    return std::move(found->second.bytes);
}

void BodyPieces::giveBack(std::uint64_t id, Bytes bytes, Clock::time_point now) {
    const auto found = bodies_.find(id);
    if (found == bodies_.end()) return;
    found->second = Body{std::move(bytes), now, false};
}

std::optional<Bytes> BodyPieces::takeForCall(std::uint64_t id) {
    const auto found = bodies_.find(id);
    if (found == bodies_.end() || found->second.readingPiece) return std::nullopt;
    Bytes bytes = std::move(found->second.bytes);
    bodies_.erase(found);
    return bytes;
}

std::optional<std::uint64_t> decimalId(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // For "18446744073709551616", value is 1844674407370955161 before the last digit, which
        // exceeds (UINT64_MAX - 6) / 10 = 1844674407370955160, so it is refused.
        // "18446744073709551615" passes the same test with digit 5.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace dayloom::host
