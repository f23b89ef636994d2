#include "painting_mode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dayloom::host {
namespace {

const std::string kSoftware = "EGL_MESA_device_software EGL_EXT_device_drm_render_node";
const std::string kGpu = "EGL_EXT_device_drm EGL_EXT_device_drm_render_node";

struct PaintingCase {
    const char* machine;
    const char* userChoice;
    std::vector<std::string> devices;
    bool onCpu;
};

TEST(PaintingMode, SwitchesToTheProcessorOnlyWhereEveryDeviceIsSoftwareAndTheUserChoseNothing) {
    const PaintingCase cases[] = {
        {"only Mesa's software rasteriser", nullptr, {kSoftware}, true},
        {"the software rasteriser listed last",
         nullptr,
         {"EGL_EXT_device_drm_render_node EGL_MESA_device_software"},
         true},
        {"a GPU", nullptr, {kGpu}, false},
        {"a GPU beside the software rasteriser", nullptr, {kGpu, kSoftware}, false},
        {"no device listed", nullptr, {}, false},
        {"a device without extensions", nullptr, {""}, false},
        {"an extension that only begins alike", nullptr, {"EGL_MESA_device_software_like"}, false},
        {"the user asked for the device", "0", {kSoftware}, false},
        {"the user already chose the processor", "1", {kGpu}, false},
    };
    for (const PaintingCase& c : cases) {
        SCOPED_TRACE(c.machine);
        EXPECT_EQ(shouldSwitchToCpuPainting(c.userChoice, c.devices), c.onCpu);
    }
}

}  // namespace
}  // namespace dayloom::host
