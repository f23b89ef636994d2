#pragma once

#include "host.hpp"

namespace dayloom::host {

// Installs hostBridge and the services' page scripts into every page of the main window, and
// answers the calls that arrive over the bridge's channel.
void openPageChannel(Host& host);

}  // namespace dayloom::host
