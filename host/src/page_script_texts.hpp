#pragma once

#include <string_view>

// The texts of the page scripts in page_scripts/*.js, placeholders and all. The build generates
// one source file from each script (see embed_page_script.cmake), so editing a script rebuilds
// that source and what links it, and nothing else.
namespace dayloom::host::page_script_texts {

extern const std::string_view hostBridge;
extern const std::string_view dialog;
extern const std::string_view linkOpener;
extern const std::string_view dragRegion;

}  // namespace dayloom::host::page_script_texts
