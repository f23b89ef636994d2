#include "dayloom/context/window_icon.hpp"

#include <array>

#include "dayloom/context/icon_picture.hpp"

namespace dayloom::context {
namespace {

constexpr std::size_t iconBytes = WindowIcon::size * WindowIcon::size * 4;

// Drawn by the compiler, so the 4,096 bytes land in the program's constant data.
constexpr std::array<std::uint8_t, iconBytes> drawWindowIcon() {
    std::array<std::uint8_t, iconBytes> pixels{};
    icon_picture::draw(WindowIcon::size, pixels);
    return pixels;
}

constexpr std::array<std::uint8_t, iconBytes> windowIconPixels = drawWindowIcon();

}  // namespace

WindowIcon windowIcon() { return WindowIcon{.rgba = windowIconPixels}; }

}  // namespace dayloom::context
