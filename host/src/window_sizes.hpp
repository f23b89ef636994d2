#pragma once

#include <optional>

namespace dayloom::host {

// A window size in logical pixels.
struct WindowSize {
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The size a window opens at and the size the user cannot make it smaller than.
struct WindowSizes {
    WindowSize first;
    WindowSize minimum;

    friend bool operator==(const WindowSizes&, const WindowSizes&) = default;
};

// The sizes fitted to the work area of the screen the window opens on: each side of the first
// size and of the minimum no longer than that side of the work area, so that a minimum taller
// than a laptop's screen still lets the whole window, title bar included, be shown and resized
// there. Larger screens, and an unknown or empty work area, keep the sizes as they are.
WindowSizes fitToWorkArea(WindowSizes wanted, std::optional<WindowSize> workArea);

}  // namespace dayloom::host
