#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host_call.hpp"

namespace dayloom::host {

// Whether the file service's scope admits a path; the call fails with "forbidden path" if not.
using PathAdmission = std::function<bool(std::string_view path)>;

// Each takes the call's arguments and answers; none of them throws.
Answer fileExists(const nlohmann::json& args, const PathAdmission& admits);
Answer makeDirectory(const nlohmann::json& args, const PathAdmission& admits);
Answer loadTextFile(const nlohmann::json& args, const PathAdmission& admits);

// What the regular file at "path" holds, as one text made of its size and a SHA-256 digest of
// its bytes, so that a page can tell whether someone wrote it since the page last read or wrote
// it; null when nothing is there.
Answer queryFileIdentity(const nlohmann::json& args, const PathAdmission& admits);

// Every operation refuses a path that is not absolute, and reading or writing refuses one that
// is no regular file (a pipe, socket, device or folder) at once, without opening it for good.

// Replaces the file at the percent-encoded "path" header with the call's bytes. The bytes go
// to a temporary file beside the target, reach the disk, and only then replace the target by
// a rename, so a failed write never leaves a half-written document behind.
Answer storeTextFile(const HostCall& call, const PathAdmission& admits);

}  // namespace dayloom::host
