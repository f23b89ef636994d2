#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host_call.hpp"
#include "text_codec.hpp"

namespace dayloom::host {

// The start of the failure text of a write whose file no longer holds what the write expected.
// The page recognises a refused save by it.
inline constexpr std::string_view kChangedOnDisk = "file changed on disk: ";

struct ReplaceCheck {
    // The identity (see file_identity.hpp) the file must still hold; nothing to replace whatever
    // is there.
    std::optional<std::string> expected;
    // Where the lock that every write of the file takes lives (see FileLock).
    std::string_view lockFolder;
};

// Replaces the file at `path`, an absolute path the caller has already admitted, with `bytes`.
// The bytes go to a temporary file beside the target, reach the disk, and only then replace
// the target by a rename, so a failed write never leaves a half-written document behind. A
// symbolic link (or a chain of them) is followed to its end, which is replaced, so the links
// survive. A folder in which no temporary can be made refuses the write: the file is never cut
// and written in place.
//
// With `check.expected`, the write replaces the file only while the file still holds that
// identity (or is gone), and answers the identity of the bytes it wrote; otherwise it fails
// with kChangedOnDisk and writes nothing. The check and the rename happen under the lock of
// the file, so no other write can come between them. Without it the write replaces whatever is
// there and answers nothing. Every failure names `path` and leaves no temporary behind.
Answer replaceAtomically(const std::string& path, const Bytes& bytes, const ReplaceCheck& check);

}  // namespace dayloom::host
