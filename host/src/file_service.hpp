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

// The start of the failure text of a write whose file no longer holds what the write expected.
// The page recognises a refused save by it.
inline constexpr std::string_view kChangedOnDisk = "file changed on disk: ";

// Replaces the file at the percent-encoded "path" header with the call's bytes. The bytes go
// to a temporary file beside the target, reach the disk, and only then replace the target by
// a rename, so a failed write never leaves a half-written document behind. A folder in which
// no temporary can be made refuses the write: the file is never cut and written in place.
//
// With an "expected-identity" header, the write replaces the file only while the file still
// holds that identity (or is gone), and answers the identity of the bytes it wrote; otherwise it
// fails with kChangedOnDisk and writes nothing. The check and the rename happen under a lock
// in `lockFolder` that every write of the file takes (see FileLock), so no other write can come
// between them. A write without the header replaces whatever is there and answers nothing.
Answer storeTextFile(const HostCall& call, const PathAdmission& admits,
                     std::string_view lockFolder);

}  // namespace dayloom::host
