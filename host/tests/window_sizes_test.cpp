/*
 * Checks that fitToWorkArea clamps the defined window sizes to a known, non-empty work area,
 * dimension by dimension.
 */
#include "window_sizes.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace dayloom::host {
namespace {

// The window definition's sizes: 1280 by 800, at least 800 by 800.
const WindowSizes kDefined{{1280, 800}, {800, 800}};

struct ScreenCase {
    const char* screen;
    std::optional<WindowSize> workArea;
    WindowSizes expected;
};

// Each dimension is clamped on its own: a 1366 by 768 screen keeps width 1280 but cuts both
// heights to 768, while a missing or zero work area leaves kDefined unchanged.
TEST(WindowSizes, FitToTheWorkAreaOnlyWhereTheScreenIsSmaller) {
    const ScreenCase cases[] = {
        {"a full HD screen", WindowSize{1920, 1080}, kDefined},
        {"a screen of exactly the first size", WindowSize{1280, 800}, kDefined},
        {"a 1366 by 768 laptop", WindowSize{1366, 768}, {{1280, 768}, {800, 768}}},
        {"a laptop with a panel", WindowSize{1366, 741}, {{1280, 741}, {800, 741}}},
        {"a narrow upright screen", WindowSize{1024, 1280}, {{1024, 800}, {800, 800}}},
        {"a tiny screen", WindowSize{640, 480}, {{640, 480}, {640, 480}}},
        {"no work area known", std::nullopt, kDefined},
        {"an empty work area", WindowSize{0, 0}, kDefined},
    };
    // SCOPED_TRACE labels any failure with the screen's description.
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(fitToWorkArea(kDefined, c.workArea), c.expected);
    }
}

}  // namespace
}  // namespace dayloom::host
