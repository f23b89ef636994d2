/*
 * Checks BodyPieces, which keeps a call body under an id from start until the call takes it. Each
 * piece is added by taking the body out, appending to it and giving it back with a time. A body
 * that is out cannot be taken again, and takeForCall ends the body. Unknown ids are refused, and
 * bodies left waiting longer than kKeptAtMost are dropped, except one that is out being read. It
 * also checks decimalId.
 */
#include "body_pieces.hpp"

#include <gtest/gtest.h>

namespace dayloom::host {
namespace {

using Clock = BodyPieces::Clock;

TEST(BodyPieces, PiecesAddedInTurnMakeTheCallsBody) {
    BodyPieces pieces;
    const Clock::time_point now{};
    const std::uint64_t id = pieces.start(now);
    // The empty piece must still be taken and given back, and it adds nothing to the body.
    for (const Bytes& piece : {Bytes{1, 2}, Bytes{}, Bytes{3}}) {
        std::optional<Bytes> bytes = pieces.takeForPiece(id);
        ASSERT_TRUE(bytes.has_value());
        bytes->insert(bytes->end(), piece.begin(), piece.end());
        pieces.giveBack(id, std::move(*bytes), now);
    }
    EXPECT_EQ(pieces.takeForCall(id), (Bytes{1, 2, 3}));
    // takeForCall removes the id, so neither kind of take finds it afterwards.
    EXPECT_FALSE(pieces.takeForCall(id).has_value()) << "a body ends one call only";
    EXPECT_FALSE(pieces.takeForPiece(id).has_value());
    EXPECT_EQ(pieces.waiting(), 0u);
}

TEST(BodyPieces, BodiesAreKeptApart) {
    BodyPieces pieces;
    const std::uint64_t first = pieces.start({});
    const std::uint64_t second = pieces.start({});
    EXPECT_NE(first, second);
    ASSERT_TRUE(pieces.takeForPiece(second).has_value());
    pieces.giveBack(second, Bytes{9}, {});
    // A body that was started but given no piece is empty, not missing.
    EXPECT_EQ(pieces.takeForCall(first), Bytes{});
    EXPECT_EQ(pieces.takeForCall(second), Bytes{9});
}

// A piece still being read must not be lost or overtaken by one sent beside it, nor may the
// call take the body without it.
TEST(BodyPieces, ABodyWhosePieceIsBeingReadIsNotHandedOutAgain) {
    BodyPieces pieces;
    const std::uint64_t id = pieces.start({});
    std::optional<Bytes> reading = pieces.takeForPiece(id);
    ASSERT_TRUE(reading.has_value());
    EXPECT_FALSE(pieces.takeForPiece(id).has_value());
    EXPECT_FALSE(pieces.takeForCall(id).has_value());
    pieces.giveBack(id, Bytes{5}, {});
    EXPECT_EQ(pieces.takeForCall(id), Bytes{5});
}

TEST(BodyPieces, UnknownBodiesAreRefused) {
    BodyPieces pieces;
    EXPECT_FALSE(pieces.takeForPiece(1).has_value());
    EXPECT_FALSE(pieces.takeForCall(1).has_value());
    // Bytes given back under an unknown id are dropped rather than starting a new body.
    pieces.giveBack(1, Bytes{1}, {});
    EXPECT_EQ(pieces.waiting(), 0u) << "giving back a body nobody started keeps nothing";
}

// By the start at kKeptAtMost plus one second, the body started at zero is over the limit and
// gone. The one started at kKeptAtMost is one second old and stays. The one taken out survives its
// age and can still be given back.
TEST(BodyPieces, BodiesLeftWaitingTooLongAreLetGoButNotOneBeingRead) {
    BodyPieces pieces;
    const Clock::time_point start{};
    const std::uint64_t abandoned = pieces.start(start);
    const std::uint64_t reading = pieces.start(start);
    ASSERT_TRUE(pieces.takeForPiece(reading).has_value());
    const std::uint64_t recent = pieces.start(start + BodyPieces::kKeptAtMost);
    pieces.start(start + BodyPieces::kKeptAtMost + std::chrono::seconds(1));
    EXPECT_FALSE(pieces.takeForCall(abandoned).has_value());
    EXPECT_TRUE(pieces.takeForCall(recent).has_value());
    pieces.giveBack(reading, Bytes{7}, start + BodyPieces::kKeptAtMost);
    EXPECT_EQ(pieces.takeForCall(reading), Bytes{7});
}

// Only digits are accepted, and UINT64_MAX is the largest value. One above it overflows and is
// refused, as are an empty text, signs, spaces, hex and trailing letters.
TEST(DecimalId, ReadsOnlyPlainDecimalsThatFit) {
    EXPECT_EQ(decimalId("0"), 0u);
    EXPECT_EQ(decimalId("42"), 42u);
    EXPECT_EQ(decimalId("18446744073709551615"), UINT64_MAX);
    for (const char* text :
         {"", "18446744073709551616", "99999999999999999999", "-1", "1a", " 1", "+1", "0x1"}) {
        EXPECT_FALSE(decimalId(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace dayloom::host
