#pragma once

#include <string>

#include "dayloom/context/permission_set.hpp"
#include "file_service.hpp"

namespace dayloom::host {

// Folders that the scope's path variables stand for.
struct UserFolders {
    std::string download;
    std::string document;
};

// The file scope in the form the file service tests paths with: "$DOWNLOAD" and "$DOCUMENT"
// replaced by the user's folders, each pattern a glob over the whole path. A service without a
// scope admits nothing.
PathAdmission admissionFor(const context::AccessScope* scope, const UserFolders& folders);

}  // namespace dayloom::host
