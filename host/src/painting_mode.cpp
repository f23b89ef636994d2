#include "painting_mode.hpp"

#include <algorithm>
#include <string_view>

namespace dayloom::host {

bool shouldSwitchToCpuPainting(const char* userChoice,
                               const std::vector<std::string>& deviceExtensions) {
    if (userChoice != nullptr || deviceExtensions.empty()) return false;
    // Mesa marks its software rasteriser's device so; a GPU's device never carries it.
    return std::ranges::all_of(deviceExtensions, [](std::string_view extensions) {
        for (std::size_t at = 0; at < extensions.size();) {
            const std::size_t end = std::min(extensions.find(' ', at), extensions.size());
            if (extensions.substr(at, end - at) == "EGL_MESA_device_software") return true;
            at = end + 1;
        }
        return false;
    });
}

}  // namespace dayloom::host
