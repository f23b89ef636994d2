#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "channel_wire.hpp"

namespace dayloom::host {

// The name of the script message handler that carries host calls.
inline constexpr std::string_view kChannelName = "dayloomHost";

// The host's call endpoint: calls whose body is raw bytes, and raw-byte answers, travel as
// requests to it. It exists for nothing else.
inline constexpr std::string_view kCallScheme = "dayloom-host";
inline constexpr std::string_view kCallEndpoint = "dayloom-host://localhost";

// The bridge sends a raw-byte body larger than this in pieces of this size.
inline constexpr std::size_t kBodyPieceBytes = 1024 * 1024;

// `hostBridge` with its channel and `currentWindowLabel`; the only place the page learns the
// channel key.
std::string hostBridgeScript(const ChannelKey& key, std::string_view windowLabel);

// The dialog service's script: the page's alert and confirm boxes become host boxes.
std::string dialogPageScript();

// The link opener's script: ctrl/shift or target="_blank" clicks on web and mail links open
// with the desktop's handler instead of inside the window.
std::string linkOpenerPageScript();

// The window service's script: presses on an element marked as a drag region move the window
// and a double click toggles maximized. The pages mark no element today.
std::string dragRegionPageScript();

}  // namespace dayloom::host
