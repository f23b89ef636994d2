#pragma once

#include <webkit2/webkit2.h>

#include "dayloom/context/embedded_files.hpp"

namespace dayloom::host {

// Makes the pages' scheme a secure, CORS-enabled origin of `webContext` whose requests are
// answered from the embedded file table. The table must outlive the context.
void servePagesFrom(WebKitWebContext* webContext, const context::EmbeddedFileTable& files);

// Leaves the web view no way onto the network: every request of another scheme, the
// connections that the engine opens ahead of time included, goes to a proxy that cannot answer.
void closeNetworkTo(WebKitWebContext* webContext);

}  // namespace dayloom::host
