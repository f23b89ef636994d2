/*
 * Picks where a file dialog opens and which name it suggests from the page's defaultPath, falling
 * back to the given home folder when neither the path nor its parent is an existing absolute
 * folder.
 */
#include "dialog_start.hpp"

#include <filesystem>
#include <system_error>

namespace dayloom::host {
namespace {

// A relative path never counts, and a filesystem error reads as no folder.
bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    return path.is_absolute() && std::filesystem::is_directory(path, error);
}

}  // namespace

DialogStart dialogStartFor(std::string_view defaultPath, std::string_view homeFolder) {
    const std::filesystem::path given(defaultPath);
    if (isFolder(given)) return {given.string(), ""};
    const std::filesystem::path parent = given.parent_path();
    return {isFolder(parent) ? parent.string() : std::string(homeFolder),
            given.filename().string()};
}

}  // namespace dayloom::host
