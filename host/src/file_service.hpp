#pragma once

#include <cstdint>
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

// The identity (see file_identity.hpp) of the regular file at "path"; null when nothing is
// there.
Answer queryFileIdentity(const nlohmann::json& args, const PathAdmission& admits);

// Every operation refuses a path that is not absolute, and reading or writing refuses one that
// is no regular file (a pipe, socket, device or folder) at once, without opening it for good.

// The most bytes that a read takes in. The page holds a document's whole text, and beside it
// the bytes it was decoded from and the records parsed from it; a document of 20,000 blocks
// with long texts is 200 MB. A file five times that size is no timetable, and one of more than
// 2 GiB could not even become one text in the page's script engine (whose texts end at 2^31
// characters), so a larger file is refused before a byte of it is read rather than taking all
// memory and the program with it.
inline constexpr std::uint64_t kMostBytesRead = std::uint64_t{1} << 30;

// Replaces the file at the percent-encoded "path" header with the call's bytes, whole or not at
// all (see replaceAtomically). With an "expected-identity" header, the write replaces the file
// only while the file still holds that identity (or is gone), answers the identity of the bytes
// it wrote, and otherwise fails with kChangedOnDisk (atomic_replace.hpp); the check and the rename
// happen under a lock in `lockFolder` that every write of the file takes. A write without the
// header replaces whatever is there and answers nothing.
Answer storeTextFile(const HostCall& call, const PathAdmission& admits,
                     std::string_view lockFolder);

}  // namespace dayloom::host
