// Build-time generator of the embedded file table: reads every file of the front-end build's
// output folder, compresses each into one Brotli stream, hashes every script with SHA-256 and
// writes a C++ source that holds it all as constant data behind a perfect-hash lookup.
//
//   dayloom_embed_files <front-end build folder> <output .cpp>

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_key_hash.hpp"

namespace fs = std::filesystem;

namespace {

// The host and the pages rely on these keys; a build output without them is not a front end.
constexpr const char* requiredKeys[] = {"/index.html", "/settings.html", "/_app/version.json",
                                        "/keswold-logo.svg"};

struct InputFile {
    std::string key;
    std::vector<std::uint8_t> bytes;
};

std::optional<std::vector<std::uint8_t>> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& bytes) {
    std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    std::vector<std::uint8_t> out(size == 0 ? 16 : size);
    size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               bytes.size(), bytes.data(), &size, out.data()))
        return {};
    out.resize(size);
    return out;
}

// "'sha256-" + Base64 of the digest + "'", the hash-source form of a content-security policy.
std::string hashSource(const std::vector<std::uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &digestSize, EVP_sha256(), nullptr))
        return {};
    unsigned char base64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    int length = EVP_EncodeBlock(base64, digest, static_cast<int>(digestSize));
    return "'sha256-" + std::string(reinterpret_cast<char*>(base64), length) + "'";
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A C++ string literal for any bytes: printable ASCII as it is, everything else as an octal
// escape, which (unlike a hex escape) cannot swallow the digit that follows it.
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += static_cast<char>(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}

struct PerfectHash {
    std::vector<std::uint32_t> bucketSeeds;
    std::vector<std::uint16_t> slots;
};

// Hash and displace: the keys fall into buckets by their seed-0 hash; the largest buckets first,
// each bucket gets the smallest seed that sends all of its keys to slots still free. With twice
// as many slots as keys and two keys per bucket on average, a seed is found within a few tries.
PerfectHash perfectHash(const std::vector<InputFile>& files) {
    using dayloom::context::fileKeyHash;
    std::size_t slotCount = 1;
    while (slotCount < 2 * files.size()) slotCount *= 2;
    std::size_t bucketCount = std::max<std::size_t>(1, slotCount / 4);

    std::vector<std::vector<std::size_t>> buckets(bucketCount);
    for (std::size_t i = 0; i < files.size(); ++i)
        buckets[fileKeyHash(files[i].key, 0) % bucketCount].push_back(i);
    std::vector<std::size_t> order(bucketCount);
    for (std::size_t b = 0; b < bucketCount; ++b) order[b] = b;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return buckets[a].size() > buckets[b].size();
    });

    PerfectHash hash{std::vector<std::uint32_t>(bucketCount, 0),
                     std::vector<std::uint16_t>(slotCount, 0xFFFF)};
    for (std::size_t b : order) {
        if (buckets[b].empty()) break;
        for (std::uint32_t seed = 1;; ++seed) {
            if (seed == 0) throw std::runtime_error("no perfect hash for the file keys");
            std::vector<std::size_t> taken;
            for (std::size_t i : buckets[b]) {
                std::size_t slot = fileKeyHash(files[i].key, seed) % slotCount;
                if (hash.slots[slot] != 0xFFFF ||
                    std::find(taken.begin(), taken.end(), slot) != taken.end())
                    break;
                taken.push_back(slot);
            }
            if (taken.size() != buckets[b].size()) continue;
            for (std::size_t k = 0; k < taken.size(); ++k)
                hash.slots[taken[k]] = static_cast<std::uint16_t>(buckets[b][k]);
            hash.bucketSeeds[b] = seed;
            break;
        }
    }
    return hash;
}

void writeBytes(std::ostream& out, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0) out << "\n   ";
        char hex[6];
        std::snprintf(hex, sizeof hex, " 0x%02x", bytes[i]);
        out << hex << ',';
    }
    out << '\n';
}

std::string generate(const std::vector<InputFile>& files) {
    std::ostringstream out;
    out << "// Generated by dayloom_embed_files from the front-end build. Do not edit.\n"
           "#include <cstdint>\n\n"
           "#include \"dayloom/context/embedded_files.hpp\"\n\n"
           "namespace dayloom::context {\nnamespace {\n\n";

    for (std::size_t i = 0; i < files.size(); ++i) {
        std::vector<std::uint8_t> stored = compress(files[i].bytes);
        if (stored.empty()) throw std::runtime_error("cannot compress " + files[i].key);
        out << "// " << files[i].key << ": " << files[i].bytes.size() << " bytes, " << stored.size()
            << " stored\n";
        out << "constexpr std::uint8_t stored" << i << "[] = {";
        writeBytes(out, stored);
        out << "};\n\n";
    }

    out << "constexpr EmbeddedFile files[] = {\n";
    for (std::size_t i = 0; i < files.size(); ++i)
        out << "    {" << literal(files[i].key) << ", stored" << i << "},\n";
    out << "};\n\n";

    PerfectHash hash = perfectHash(files);
    out << "constexpr std::uint32_t bucketSeeds[] = {";
    for (std::size_t i = 0; i < hash.bucketSeeds.size(); ++i)
        out << (i % 16 == 0 ? "\n   " : "") << ' ' << hash.bucketSeeds[i] << ',';
    out << "\n};\n\n";
    out << "constexpr std::uint16_t slots[] = {";
    for (std::size_t i = 0; i < hash.slots.size(); ++i)
        out << (i % 16 == 0 ? "\n   " : "") << ' ' << hash.slots[i] << ',';
    out << "\n};\n\n";

    std::vector<const InputFile*> scripts;
    for (const auto& file : files)
        if (file.key.ends_with(".js")) scripts.push_back(&file);
    std::stable_sort(scripts.begin(), scripts.end(), [](const InputFile* a, const InputFile* b) {
        return lowerCase(a->key) < lowerCase(b->key);
    });
    if (!scripts.empty()) {
        out << "constexpr ScriptHash scriptHashes[] = {\n";
        for (const InputFile* script : scripts) {
            std::string source = hashSource(script->bytes);
            if (source.empty()) throw std::runtime_error("cannot hash " + script->key);
            out << "    {" << literal(script->key) << ", " << literal(source) << "},\n";
        }
        out << "};\n\n";
    }

    out << "}  // namespace\n\n"
           "const EmbeddedFileTable& embeddedFileTable() {\n"
           "    static constexpr EmbeddedFileTable table{files, bucketSeeds, slots, "
        << (scripts.empty() ? "{}" : "scriptHashes")
        << "};\n"
           "    return table;\n"
           "}\n\n"
           "}  // namespace dayloom::context\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: dayloom_embed_files <front-end build folder> <output .cpp>\n";
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path output = argv[2];
    try {
        std::vector<InputFile> files;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            auto bytes = readBytes(entry.path());
            if (!bytes) throw std::runtime_error("cannot read " + entry.path().string());
            files.push_back(
                {"/" + fs::relative(entry.path(), root).generic_string(), std::move(*bytes)});
        }
        std::sort(files.begin(), files.end(),
                  [](const InputFile& a, const InputFile& b) { return a.key < b.key; });
        for (const char* key : requiredKeys)
            if (!std::any_of(files.begin(), files.end(),
                             [&](const InputFile& f) { return f.key == key; }))
                throw std::runtime_error(std::string("the front-end build has no ") + key +
                                         "; build the front end first (npm run build in ui/)");
        if (files.size() >= 0xFFFF) throw std::runtime_error("too many files to embed");

        std::string source = generate(files);
        fs::path temporary = output;
        temporary += ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << source;
            if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
        }
        fs::rename(temporary, output);
    } catch (const std::exception& error) {
        std::cerr << "dayloom_embed_files: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
