#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dayloom::host {

// What a file holds, as one text made of its size and a SHA-256 digest of its bytes:
// "1:ca978112…". A page compares identities to tell whether someone wrote a file since it read
// or wrote it. The bytes decide, not the file's times: a file that was only touched, or copied
// back as it was, holds nobody's work that a write would lose.

// The identity of bytes in memory.
std::string identityOf(std::span<const std::uint8_t> bytes);

// The identity of what an open file holds from its current offset to its end, or the error of
// a read that failed. The file is read in pieces, so memory stays the same whatever its size.
struct FileIdentity {
    std::string identity;
    int error = 0;
};
FileIdentity identityOfOpenFile(int fd);

// The size that an identity names, or nothing for a text that is no identity.
std::optional<std::uint64_t> sizeNamedBy(std::string_view identity);

}  // namespace dayloom::host
