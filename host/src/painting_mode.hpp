#pragma once

#include <string>
#include <vector>

namespace dayloom::host {

// The engine's switch from painting on the graphics device to painting on the processor.
inline constexpr const char* kCpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Whether the host switches the web view to painting on the processor: only where the user has not
// chosen
// (`userChoice` is the variable's value, null when unset) and every graphics device the system
// offers (`deviceExtensions`, one extension list per device) is a software rasteriser. Painting
// "on the device" there means a software GL spreading each frame over every core, which makes a
// frame several times dearer than the engine's own threads painting on the processor.
bool shouldSwitchToCpuPainting(const char* userChoice,
                               const std::vector<std::string>& deviceExtensions);

}  // namespace dayloom::host
