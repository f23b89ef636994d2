// The hash behind the embedded file table's perfect-hash slots. The generator that writes the
// table at build time and the lookup at run time share it, so both must include this one file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dayloom::context {

// FNV-1a over the key, started from a seed-dependent offset and finished with a 64-bit mixer so
// that the low bits, which pick the slot, depend on every byte.
constexpr std::uint64_t fileKeyHash(std::string_view key, std::uint64_t seed) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9E3779B97F4A7C15ULL);
    for (unsigned char c : key) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

// The slot of a key: its bucket (hashed with seed 0) names the seed that hashes it to its slot.
constexpr std::size_t fileKeySlot(std::string_view key, const std::uint32_t* bucketSeeds,
                                  std::size_t bucketCount, std::size_t slotCount) {
    std::uint32_t seed = bucketSeeds[fileKeyHash(key, 0) % bucketCount];
    return fileKeyHash(key, seed) % slotCount;
}

}  // namespace dayloom::context
