#pragma once

#include <string>
#include <vector>

namespace dayloom::host {

// The extension list of every graphics device EGL offers on this system, without opening a
// display on any of them; empty where EGL cannot enumerate devices.
std::vector<std::string> graphicsDeviceExtensions();

}  // namespace dayloom::host
