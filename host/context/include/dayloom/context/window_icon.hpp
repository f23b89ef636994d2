// The window icon: 32 by 32 pixels, 8-bit RGBA, rows from the top, every pixel opaque. The
// pixels live in the program's constant data; the record only refers to them.
#pragma once

#include <cstdint>
#include <span>

namespace dayloom::context {

struct WindowIcon {
    static constexpr int size = 32;
    int width = size;
    int height = size;
    std::span<const std::uint8_t> rgba;  // width * height * 4 bytes, row stride width * 4
};

// The compiled-in icon, drawn from the same picture as the packaged icons.
WindowIcon windowIcon();

}  // namespace dayloom::context
