// The front end's files, compiled into the program at build time from the front-end build's
// output folder: lookup by exact key ("/index.html"), the stored Brotli streams, and the
// SHA-256 hash sources of the scripts. Nothing is read from disk at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace dayloom::context {

// One file: its key (its path inside the build output, with a leading "/") and its bytes as one
// complete Brotli stream, in the program's constant data.
struct EmbeddedFile {
    std::string_view key;
    std::span<const std::uint8_t> stored;
};

// The content-security-policy hash source of one script: "'sha256-" + Base64 digest + "'".
struct ScriptHash {
    std::string_view key;
    std::string_view source;
};

// The table refers to constant data only; copying it copies a few spans. The keys are placed by
// a perfect hash that the generator computed: a key's bucket gives the seed that takes it to its
// own slot, and the slot holds the key's index in `files` (or emptySlot).
struct EmbeddedFileTable {
    static constexpr std::uint16_t emptySlot = 0xFFFF;

    std::span<const EmbeddedFile> files;  // in key order
    std::span<const std::uint32_t> bucketSeeds;
    std::span<const std::uint16_t> slots;
    std::span<const ScriptHash> scriptHashes;  // keys ending in ".js", ordered ignoring case
};

// The table generated from the front-end build that this program was built with.
const EmbeddedFileTable& embeddedFileTable();

// The whole file decompressed, afresh on every call; absent for a key that is not in the table
// (keys are exact and case-sensitive) or whose stream does not decode completely.
std::optional<std::vector<std::uint8_t>> getFile(const EmbeddedFileTable& table,
                                                 std::string_view key);

// Every key with its stored, still compressed bytes.
std::span<const EmbeddedFile> listFiles(const EmbeddedFileTable& table);

// The hashes of every script of the table. No page carries hashes of its own, so every page key
// gets the same list.
std::span<const ScriptHash> scriptHashesFor(const EmbeddedFileTable& table,
                                            std::string_view pageKey);

}  // namespace dayloom::context
