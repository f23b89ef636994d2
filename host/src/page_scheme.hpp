#pragma once

#include <webkit2/webkit2.h>

#include "dayloom/context/embedded_files.hpp"

namespace dayloom::host {

// Makes the pages' scheme a secure, CORS-enabled origin of `webContext` whose requests are
// answered from the embedded file table. The table must outlive the context.
void servePagesFrom(WebKitWebContext* webContext, const context::EmbeddedFileTable& files);

}  // namespace dayloom::host
