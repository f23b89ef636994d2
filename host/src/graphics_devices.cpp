#include "graphics_devices.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <cstring>

namespace dayloom::host {

std::vector<std::string> graphicsDeviceExtensions() {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (client == nullptr || std::strstr(client, "EGL_EXT_device_enumeration") == nullptr) {
        return {};
    }
    auto queryDevices =
        reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto queryDeviceString = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(
        eglGetProcAddress("eglQueryDeviceStringEXT"));
    if (queryDevices == nullptr || queryDeviceString == nullptr) return {};
    std::array<EGLDeviceEXT, 16> devices{};
    EGLint count = 0;
    if (queryDevices(static_cast<EGLint>(devices.size()), devices.data(), &count) != EGL_TRUE) {
        return {};
    }
    std::vector<std::string> extensions;
    for (EGLint i = 0; i < count; ++i) {
        const char* named = queryDeviceString(devices[static_cast<std::size_t>(i)], EGL_EXTENSIONS);
        extensions.emplace_back(named != nullptr ? named : "");
    }
    return extensions;
}

}  // namespace dayloom::host
