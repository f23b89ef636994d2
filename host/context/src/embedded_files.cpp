#include "dayloom/context/embedded_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>
#include <new>

#include "file_key_hash.hpp"

namespace dayloom::context {
namespace {

constexpr std::size_t pieceSize = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// The decoder allocates through operator new like the rest of the program, so running out of
// memory while decoding ends the process the same way as anywhere else.
void* allocate(void*, std::size_t size) { return ::operator new(size); }
void release(void*, void* address) { ::operator delete(address); }

// Decodes one complete Brotli stream, feeding and draining the decoder in pieces of at most
// 4,096 bytes. A stream that reports an error, ends early or carries bytes after its end
// does not decode.
std::optional<std::vector<std::uint8_t>> decodeStream(std::span<const std::uint8_t> stored) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(allocate, release, nullptr));

    std::vector<std::uint8_t> result;
    result.reserve(stored.size());
    std::uint8_t piece[pieceSize];
    std::size_t fed = 0;
    const std::uint8_t* nextIn = stored.data();
    std::size_t availableIn = 0;
    for (;;) {
        if (availableIn == 0 && fed < stored.size()) {
            nextIn = stored.data() + fed;
            availableIn = std::min(pieceSize, stored.size() - fed);
            fed += availableIn;
        }
        std::uint8_t* nextOut = piece;
        std::size_t availableOut = pieceSize;
        BrotliDecoderResult state = BrotliDecoderDecompressStream(
            decoder.get(), &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
        result.insert(result.end(), piece, nextOut);
        switch (state) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (availableIn != 0 || fed != stored.size()) return std::nullopt;
                return result;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                if (fed == stored.size()) return std::nullopt;
                break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                break;
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
    }
}

const EmbeddedFile* findFile(const EmbeddedFileTable& table, std::string_view key) {
    if (table.slots.empty() || table.bucketSeeds.empty()) return nullptr;
    std::uint16_t index = table.slots[fileKeySlot(key, table.bucketSeeds.data(),
                                                  table.bucketSeeds.size(), table.slots.size())];
    if (index == EmbeddedFileTable::emptySlot || index >= table.files.size()) return nullptr;
    const EmbeddedFile& file = table.files[index];
    return file.key == key ? &file : nullptr;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> getFile(const EmbeddedFileTable& table,
                                                 std::string_view key) {
    const EmbeddedFile* file = findFile(table, key);
    if (!file) return std::nullopt;
    return decodeStream(file->stored);
}

std::span<const EmbeddedFile> listFiles(const EmbeddedFileTable& table) { return table.files; }

std::span<const ScriptHash> scriptHashesFor(const EmbeddedFileTable& table, std::string_view) {
    return table.scriptHashes;
}

}  // namespace dayloom::context
