// The program's icon picture, drawn at any square size: an accent-yellow field with four
// charcoal bars, each with a thin darker-yellow rim, staggered like blocks on a board. The window
// icon (32 pixels) and the packaged desktop icons (16 to 256 pixels) are all drawn from it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace dayloom::context::icon_picture {

struct Colour {
    double r, g, b;
};

// A rectangle on the picture's 32-unit grid, painted over what lies below it.
struct Layer {
    double left, top, right, bottom;
    Colour colour;
};

inline constexpr double gridUnits = 32;
inline constexpr Colour accent{0xFF, 0xCC, 0x00};
inline constexpr Colour charcoal{0x22, 0x22, 0x22};
inline constexpr Colour rim{0xB3, 0x8F, 0x00};

// Each bar is its rim (the bar grown by one unit) followed by the bar itself, in painting order:
// the wide upper bar, the half-width bar on the right that overlaps it slightly, then the two
// stacked bars left of the centre.
inline constexpr std::array<Layer, 9> layers{{
    {0, 0, 32, 32, accent},
    {3, 4, 29, 12, rim},
    {4, 5, 28, 11, charcoal},
    {15, 9, 29, 17, rim},
    {16, 10, 28, 16, charcoal},
    {4, 18, 18, 24, rim},
    {5, 19, 17, 23, charcoal},
    {4, 24, 18, 30, rim},
    {5, 25, 17, 29, charcoal},
}};

constexpr double overlap(double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

constexpr std::uint8_t toByte(double channel) {
    return static_cast<std::uint8_t>(std::clamp(channel + 0.5, 0.0, 255.0));
}

// Writes size * size opaque RGBA pixels, rows from the top. Each layer covers a pixel by the
// share of the pixel's area that it overlaps, so sizes off the grid are smoothed, not jagged.
constexpr void draw(int size, std::span<std::uint8_t> rgba) {
    const double scale = size / gridUnits;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Colour c = accent;
            for (const Layer& layer : layers) {
                double coverage = overlap(px, px + 1, layer.left * scale, layer.right * scale) *
                                  overlap(py, py + 1, layer.top * scale, layer.bottom * scale);
                c.r += (layer.colour.r - c.r) * coverage;
                c.g += (layer.colour.g - c.g) * coverage;
                c.b += (layer.colour.b - c.b) * coverage;
            }
            std::size_t at = (static_cast<std::size_t>(py) * size + px) * 4;
            rgba[at] = toByte(c.r);
            rgba[at + 1] = toByte(c.g);
            rgba[at + 2] = toByte(c.b);
            rgba[at + 3] = 0xFF;
        }
    }
}

}  // namespace dayloom::context::icon_picture
