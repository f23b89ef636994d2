#include "file_scope.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "dayloom/context/glob_pattern.hpp"

namespace dayloom::host {
namespace {

// The pattern with its folder variable replaced; nothing when the user has no such folder.
std::optional<std::string> substituted(std::string pattern, const UserFolders& folders) {
    for (const auto& [variable, folder] :
         {std::pair<std::string_view, const std::string&>{"$DOWNLOAD", folders.download},
          std::pair<std::string_view, const std::string&>{"$DOCUMENT", folders.document}}) {
        if (pattern.starts_with(variable)) {
            if (folder.empty()) return std::nullopt;
            pattern.replace(0, variable.size(), folder);
        }
    }
    return pattern;
}

std::vector<context::GlobPattern> compiled(const std::vector<std::string>& patterns,
                                           const UserFolders& folders) {
    std::vector<context::GlobPattern> result;
    for (const std::string& pattern : patterns) {
        // A folder whose name is not a valid pattern (an unclosed "[") admits nothing rather
        // than everything.
        const std::optional<std::string> text = substituted(pattern, folders);
        if (!text) continue;
        auto glob = context::compileGlobPattern(*text);
        if (auto* ok = std::get_if<context::GlobPattern>(&glob)) result.push_back(std::move(*ok));
    }
    return result;
}

}  // namespace

PathAdmission admissionFor(const context::AccessScope* scope, const UserFolders& folders) {
    const auto* files = scope != nullptr ? std::get_if<context::FileScope>(scope) : nullptr;
    if (files == nullptr) return [](std::string_view) { return false; };
    auto allow =
        std::make_shared<std::vector<context::GlobPattern>>(compiled(files->allowPaths, folders));
    auto deny =
        std::make_shared<std::vector<context::GlobPattern>>(compiled(files->denyPaths, folders));
    return [allow, deny](std::string_view path) {
        auto matches = [&](const context::GlobPattern& p) { return context::globMatches(p, path); };
        return std::ranges::any_of(*allow, matches) && std::ranges::none_of(*deny, matches);
    };
}

}  // namespace dayloom::host
