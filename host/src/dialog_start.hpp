#pragma once

#include <string>
#include <string_view>

namespace dayloom::host {

// Where a file dialog opens, and the file name it suggests (empty: none).
struct DialogStart {
    std::string folder;
    std::string name;
};

// The page names the starting folder through a dialog's `defaultPath`: the folder itself, or a
// suggested name inside it. A bare name, a folder that no longer exists or no path at all starts
// in the home folder: the chooser would otherwise open in the folder the program happened to be
// started from.
DialogStart dialogStartFor(std::string_view defaultPath, std::string_view homeFolder);

}  // namespace dayloom::host
