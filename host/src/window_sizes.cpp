/*
 * Clamps each side of the first and the minimum window size to the work area, unless that area is
 * missing or has a side of zero or less.
 */
#include "window_sizes.hpp"

#include <algorithm>

namespace dayloom::host {

WindowSizes fitToWorkArea(WindowSizes wanted, std::optional<WindowSize> workArea) {
    if (!workArea || workArea->width <= 0 || workArea->height <= 0) return wanted;
    const auto fit = [&](WindowSize size) {
        return WindowSize{std::min(size.width, workArea->width),
                          std::min(size.height, workArea->height)};
    };
    return {fit(wanted.first), fit(wanted.minimum)};
}

}  // namespace dayloom::host
