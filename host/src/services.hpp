#pragma once

#include "host.hpp"

namespace dayloom::host {

// One builder per service: each gives the service's operations, bound to the running host.
Service fileServiceFor(Host& host);
Service dialogServiceFor(Host& host);
Service openerServiceFor(Host& host);
Service pathServiceFor(Host& host);
Service windowServiceFor(Host& host);
Service eventServiceFor(Host& host);
Service recoveryServiceFor(Host& host);

// Tells the page's listeners that the window's size changed, when it did.
void notifyWindowResized(Host& host);

// Ends the listeners of a page that has gone away.
void dropSubscriptions(Host& host);

}  // namespace dayloom::host
