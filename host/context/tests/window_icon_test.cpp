/*
 * Checks the 32 by 32 window icon and the icon picture it comes from. The first tests cover its
 * size, that it is fully opaque, and that repeated calls share one pixel buffer. Next come named
 * pixels of the design. Last, icon_picture::draw at 64, 128 and 256 must be the window icon scaled
 * by whole factors, and at 16 and 24 it must stay opaque with its key colours kept.
 */
#include "dayloom/context/window_icon.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "dayloom/context/icon_picture.hpp"

using namespace dayloom::context;

namespace {

using Pixel = std::array<std::uint8_t, 4>;

// The three colours the pixel tests expect, as red, green, blue and alpha bytes.
constexpr Pixel accent{0xFF, 0xCC, 0x00, 0xFF};
constexpr Pixel charcoal{0x22, 0x22, 0x22, 0xFF};
constexpr Pixel rim{0xB3, 0x8F, 0x00, 0xFF};

// Reads the four bytes of pixel (x, y) in a row-major RGBA buffer of size by size pixels; for
// example (3, 1) at size 32 starts at byte (1 * 32 + 3) * 4 = 140.
Pixel pixelAt(std::span<const std::uint8_t> rgba, int size, int x, int y) {
    std::size_t at = (static_cast<std::size_t>(y) * size + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

}  // namespace

TEST(WindowIcon, Is32By32OpaqueRgba) {
    WindowIcon icon = windowIcon();
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    // 4096 bytes is 32 * 32 pixels of four bytes each.
    ASSERT_EQ(icon.rgba.size(), 4096u);
    // Every fourth byte, starting at index 3, is an alpha value.
    for (std::size_t i = 3; i < icon.rgba.size(); i += 4) EXPECT_EQ(icon.rgba[i], 0xFF);
    // The record refers to the constant pixels instead of copying them.
    EXPECT_EQ(windowIcon().rgba.data(), icon.rgba.data());
}

struct PixelCase {
    const char* where;
    int x, y;
    Pixel colour;
};

// Lets googletest print a failing case by its description instead of as raw bytes.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.where; }

class IconPixel : public testing::TestWithParam<PixelCase> {};

TEST_P(IconPixel, ShowsTheStaggeredBarsOnTheYellowField) {
    const PixelCase& c = GetParam();
    EXPECT_EQ(pixelAt(windowIcon().rgba, 32, c.x, c.y), c.colour) << c.where;
}

INSTANTIATE_TEST_SUITE_P(WindowIcon, IconPixel,
                         testing::Values(PixelCase{"top-left corner", 0, 0, accent},
                                         PixelCase{"bottom-right corner", 31, 31, accent},
                                         PixelCase{"wide bar", 8, 7, charcoal},
                                         PixelCase{"wide bar, right", 27, 7, charcoal},
                                         PixelCase{"wide bar's rim", 3, 7, rim},
                                         PixelCase{"half bar on the right", 22, 13, charcoal},
                                         PixelCase{"half bar's rim over the wide bar", 20, 9, rim},
                                         PixelCase{"below the wide bar, left", 8, 14, accent},
                                         PixelCase{"upper stacked bar", 10, 21, charcoal},
                                         PixelCase{"lower stacked bar", 10, 27, charcoal},
                                         PixelCase{"between the stacked bars", 10, 24, rim},
                                         PixelCase{"right of the stacked bars", 25, 25, accent}));

TEST(IconPicture, LargerSizesOnTheGridScaleTheWindowIconExactly) {
    WindowIcon icon = windowIcon();
    for (int size : {64, 128, 256}) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
        icon_picture::draw(size, rgba);
        // Each size is a multiple of 32, so pixel (x, y) must equal window pixel (x / factor, y /
        // factor); at 128 the factor is 4 and pixel (9, 30) maps to (2, 7).
        int factor = size / 32;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                ASSERT_EQ(pixelAt(rgba, size, x, y), pixelAt(icon.rgba, 32, x / factor, y / factor))
                    << size << " at " << x << "," << y;
    }
}

TEST(IconPicture, SmallSizesStayOpaqueAndBlendTowardsTheBars) {
    for (int size : {16, 24}) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
        icon_picture::draw(size, rgba);
        for (std::size_t i = 3; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i], 0xFF);
        EXPECT_EQ(pixelAt(rgba, size, 0, 0), accent);
        // The left part of the wide bar is charcoal at every size.
        EXPECT_EQ(pixelAt(rgba, size, size / 4, size / 4), charcoal) << size;
    }
}
