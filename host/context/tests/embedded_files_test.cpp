/*
 * Tests the embedded file table against the front-end build directory on disk. Each key must map
 * to the bytes of the file at that relative path, the set of keys must equal the directory's
 * regular files, and lookups must match keys exactly and case-sensitively. Script hashes are
 * recomputed with OpenSSL and compared, and the version stamp is looked for inside the scripts.
 * TamperedTable copies the real table with one stored stream swapped, so truncated, extended and
 * garbage streams can be shown to make getFile answer absent.
 */
#include "dayloom/context/embedded_files.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

using namespace dayloom::context;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every key is a path below this directory with a leading slash added.
const fs::path buildDir = DAYLOOM_UI_BUILD_DIR;

Bytes readFromBuild(std::string_view key) {
    // Keys begin with "/", so substr(1) turns "/_app/version.json" into the relative path
    // "_app/version.json" before it is joined to the build directory.
    std::ifstream in(buildDir / fs::path(key.substr(1)), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds the source expression 'sha256-<base64 digest>'. A 32-byte digest encodes to 44
// characters, and the 8-character opening plus the closing quote make 53, the length the hash test
// expects. The 64-byte buffer holds those 44 characters and the terminating zero that
// EVP_EncodeBlock writes.
std::string hashSource(const Bytes& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    unsigned char base64[64];
    int length = EVP_EncodeBlock(base64, digest, static_cast<int>(size));
    return "'sha256-" + std::string(reinterpret_cast<char*>(base64), length) + "'";
}

// Used only by the sort-order check, which compares keys without regard to case.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Throws instead of returning nothing, so a renamed page makes its test fail at once.
const EmbeddedFile& fileNamed(std::string_view key) {
    for (const EmbeddedFile& file : listFiles(embeddedFileTable()))
        if (file.key == key) return file;
    throw std::logic_error("no such embedded file");
}

// A copy of the real table in which one file's stored stream is replaced.
struct TamperedTable {
    std::vector<EmbeddedFile> files;
    EmbeddedFileTable table;

    // The replacement stream is not copied: the edited entry views the caller's bytes, and those
    // must stay alive while the table is used.
    TamperedTable(std::string_view key, std::span<const std::uint8_t> stored) {
        const EmbeddedFileTable& real = embeddedFileTable();
        files.assign(real.files.begin(), real.files.end());
        for (EmbeddedFile& file : files)
            if (file.key == key) file.stored = stored;
        table = real;
        // The whole real table is copied first and only its file list is then pointed at the
        // edited copy, so every other field of the table is kept.
        table.files = files;
    }
};

}  // namespace

class FixedKey : public testing::TestWithParam<const char*> {};

// These keys exist in the build, and each must return exactly the bytes of the same path on disk.
TEST_P(FixedKey, AnswersTheFileOfTheFrontEndBuild) {
    auto bytes = getFile(embeddedFileTable(), GetParam());
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, readFromBuild(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(EmbeddedFiles, FixedKey,
                         testing::Values("/index.html", "/settings.html", "/_app/version.json",
                                         "/keswold-logo.svg"));

class AbsentKey : public testing::TestWithParam<const char*> {};

TEST_P(AbsentKey, AnswersAbsent) { EXPECT_FALSE(getFile(embeddedFileTable(), GetParam())); }

// Lookups compare the whole key byte for byte. Case variants, a missing leading slash, trailing or
// doubled slashes, a name without its extension, the empty key, the root and a backslash separator
// all miss.
INSTANTIATE_TEST_SUITE_P(EmbeddedFiles, AbsentKey,
                         testing::Values("/INDEX.HTML", "/Index.html", "index.html", "/index.html/",
                                         "//index.html", "/index.htm", "", "/", "/settings",
                                         "/_app/missing.js", "/_app\\version.json"));

// Comparing the two sets catches both an extra embedded key and a build file that was left out.
// generic_string gives forward slashes on every platform.
TEST(EmbeddedFiles, HoldsExactlyTheFilesOfTheFrontEndBuild) {
    std::set<std::string> onDisk;
    for (const auto& entry : fs::recursive_directory_iterator(buildDir))
        if (entry.is_regular_file())
            onDisk.insert("/" + fs::relative(entry.path(), buildDir).generic_string());
    std::set<std::string> embedded;
    for (const EmbeddedFile& file : listFiles(embeddedFileTable())) embedded.emplace(file.key);
    EXPECT_EQ(embedded, onDisk);
}

TEST(EmbeddedFiles, EveryLookupAnswersTheSameBytesAsTheBuildOutput) {
    for (const EmbeddedFile& file : listFiles(embeddedFileTable())) {
        SCOPED_TRACE(std::string(file.key));
        Bytes expected = readFromBuild(file.key);
        // Three lookups of each key must return the same bytes each time.
        for (int i = 0; i < 3; ++i) {
            auto bytes = getFile(embeddedFileTable(), file.key);
            ASSERT_TRUE(bytes.has_value());
            EXPECT_EQ(*bytes, expected);
        }
        // An empty file would still need some stored bytes, so an empty stored stream fails here.
        EXPECT_FALSE(file.stored.empty());
    }
}

TEST(EmbeddedFiles, ScriptHashesMatchTheBytesServed) {
    const EmbeddedFileTable& table = embeddedFileTable();
    std::set<std::string> scripts;
    for (const EmbeddedFile& file : listFiles(table))
        if (file.key.ends_with(".js")) scripts.emplace(file.key);

    // The list must cover every .js file in the table, not only the scripts the page uses, and
    // come sorted by key compared without case. settings.html must get the identical list.
    auto hashes = scriptHashesFor(table, "/index.html");
    ASSERT_EQ(hashes.size(), scripts.size());
    std::set<std::string> hashed;
    for (const ScriptHash& hash : hashes) {
        SCOPED_TRACE(std::string(hash.key));
        hashed.emplace(hash.key);
        EXPECT_EQ(hash.source.size(), 53u);
        EXPECT_EQ(hash.source, hashSource(getFile(table, hash.key).value()));
    }
    EXPECT_EQ(hashed, scripts);
    EXPECT_TRUE(std::is_sorted(hashes.begin(), hashes.end(), [](const auto& a, const auto& b) {
        return lowerCase(a.key) < lowerCase(b.key);
    }));
    auto settingsHashes = scriptHashesFor(table, "/settings.html");
    EXPECT_TRUE(std::equal(
        hashes.begin(), hashes.end(), settingsHashes.begin(), settingsHashes.end(),
        [](const auto& a, const auto& b) { return a.key == b.key && a.source == b.source; }));
}

TEST(EmbeddedFiles, VersionStampIsTheOneTheRouterHolds) {
    auto version = getFile(embeddedFileTable(), "/_app/version.json").value();
    std::string text(version.begin(), version.end());
    const std::string prefix = "{\"version\":\"";
    ASSERT_TRUE(text.starts_with(prefix)) << text;
    // Takes the text between the quote that opens the value and the next quote. If no closing
    // quote exists, find returns npos and the substring runs to the end of the text.
    std::string stamp = text.substr(prefix.size(), text.find('"', prefix.size()) - prefix.size());
    ASSERT_FALSE(stamp.empty());

    bool inAScript = false;
    for (const ScriptHash& script : scriptHashesFor(embeddedFileTable(), "/index.html")) {
        auto bytes = getFile(embeddedFileTable(), script.key).value();
        inAScript =
            inAScript || std::string(bytes.begin(), bytes.end()).find(stamp) != std::string::npos;
    }
    EXPECT_TRUE(inAScript) << "no script carries the build stamp " << stamp;
}

// Every proper prefix, from empty up to one byte short, must be refused, so a stream that stops
// early may not yield the bytes decoded so far.
TEST(EmbeddedFiles, EveryTruncatedStreamAnswersAbsent) {
    const EmbeddedFile& page = fileNamed("/index.html");
    for (std::size_t length = 0; length < page.stored.size(); ++length) {
        TamperedTable tampered("/index.html", page.stored.first(length));
        EXPECT_FALSE(getFile(tampered.table, "/index.html")) << "length " << length;
    }
}

TEST(EmbeddedFiles, ATruncatedLargeStreamAnswersAbsent) {
    // The largest stream spans several 4,096-byte input pieces.
    const EmbeddedFile* largest = &listFiles(embeddedFileTable()).front();
    for (const EmbeddedFile& file : listFiles(embeddedFileTable()))
        if (file.stored.size() > largest->stored.size()) largest = &file;
    // Cuts one byte, one whole 4,096-byte piece and half the stream from the end. A cut that is
    // not smaller than the stream is skipped, so the kept length cannot wrap below zero.
    for (std::size_t cut : {std::size_t{1}, std::size_t{4096}, largest->stored.size() / 2}) {
        if (cut >= largest->stored.size()) continue;
        TamperedTable tampered(largest->key, largest->stored.first(largest->stored.size() - cut));
        EXPECT_FALSE(getFile(tampered.table, largest->key)) << "cut " << cut;
    }
}

TEST(EmbeddedFiles, CorruptedStreamsAnswerAbsent) {
    const EmbeddedFile& page = fileNamed("/index.html");
    Bytes trailing(page.stored.begin(), page.stored.end());
    trailing.push_back(0);
    Bytes garbage(64, 0xFF);
    Bytes reserved = {0x11};  // a window size the format reserves
    // A zero byte after a complete stream, 64 bytes of 0xFF and a lone reserved byte must each be
    // refused.
    for (const Bytes* stored : {&trailing, &garbage, &reserved}) {
        TamperedTable tampered("/index.html", *stored);
        EXPECT_FALSE(getFile(tampered.table, "/index.html"));
        // The other files of the same table are unaffected.
        EXPECT_TRUE(getFile(tampered.table, "/settings.html"));
    }
}
