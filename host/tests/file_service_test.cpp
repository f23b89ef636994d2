/*
 * Tests the file service operations on a fresh folder from FolderTest. Each operation takes JSON
 * arguments, or for the store a HostCall, together with a PathAdmission, and returns an Answer
 * whose failure text is compared word for word. The checks come in a fixed order: a NUL, a
 * relative path or a parent part is refused before the scope is asked. Special files, unreachable
 * paths and oversize files are refused at once. Parameterised suites run one body over each kind
 * of special file and over each system reason a path can fail.
 */
#include "file_service.hpp"

#include "atomic_replace.hpp"
#include "case_name.hpp"
#include "file_identity.hpp"
#include "folder_fixture.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace dayloom::host {
namespace {

namespace fs = std::filesystem;

// Admits every path, so tests that are not about scope reach the file itself.
const PathAdmission kEveryPath = [](std::string_view) { return true; };

// The file service's operations on the test folder.
class FileServiceTest : public FolderTest {
protected:
    // Stores through storeTextFile with the fixture's lock folder. Every path is admitted unless a
    // test passes its own admission.
    Answer store(const HostCall& call, const PathAdmission& admits = kEveryPath) const {
        return storeTextFile(call, admits, lockFolder());
    }

    // The target goes in the `path` header as given, percent escapes included, and the bytes go in
    // the body.
    static HostCall storeCall(const std::string& target, Bytes bytes) {
        HostCall call;
        call.operation = "host:fileService.storeTextFile";
        call.body = std::move(bytes);
        call.headers.emplace("path", target);
        return call;
    }

    // Adds `expected-identity`, so the file is replaced only when its current bytes match that
    // identity.
    static HostCall storeExpecting(const std::string& target, Bytes bytes,
                                   const std::string& identity) {
        HostCall call = storeCall(target, std::move(bytes));
        call.headers.emplace("expected-identity", identity);
        return call;
    }
};

TEST_F(FileServiceTest, ExistsAnswersTrueForFilesAndFoldersAndFalseOtherwise) {
    write(path("a.json"), "{}");
    EXPECT_EQ(std::get<nlohmann::json>(fileExists({{"path", path("a.json")}}, kEveryPath).value),
              true);
    EXPECT_EQ(std::get<nlohmann::json>(fileExists({{"path", folder.string()}}, kEveryPath).value),
              true);
    EXPECT_EQ(std::get<nlohmann::json>(fileExists({{"path", path("none")}}, kEveryPath).value),
              false);
}

// A `..` part is refused even when it would resolve inside the folder, with the same text from
// every operation.
TEST_F(FileServiceTest, EveryOperationRefusesAParentPart) {
    const std::string traversal =
        "cannot traverse directory, rewrite the path without the use of `../`";
    const nlohmann::json args = {{"path", path("x/../a.json")}};
    EXPECT_EQ(failureText(fileExists(args, kEveryPath)), traversal);
    EXPECT_EQ(failureText(loadTextFile(args, kEveryPath)), traversal);
    EXPECT_EQ(failureText(makeDirectory(args, kEveryPath)), traversal);
    EXPECT_EQ(failureText(store(storeCall(path("x/../a.json"), {}))), traversal);
    // A name that merely contains two dots is no parent part.
    EXPECT_TRUE(fileExists({{"path", path("a..b")}}, kEveryPath).ok);
}

TEST_F(FileServiceTest, EveryOperationRefusesAPathHoldingNulBeforeTheScopeCheck) {
    write(path("hostname"), "real");
    const std::string text = "path must not contain a NUL character";
    // With a NUL in the middle, the system would see only `hostname`. The store receives it as
    // %00, which its percent decoding turns into the same NUL.
    const std::string cut = path("hostname") + std::string(1, '\0') + ".json";
    const nlohmann::json args = {{"path", cut}};
    // Refused before the scope is asked, so no scope sees a path that the system would cut.
    const PathAdmission asked = [](std::string_view) -> bool { throw std::logic_error("asked"); };
    EXPECT_EQ(failureText(fileExists(args, asked)), text);
    EXPECT_EQ(failureText(loadTextFile(args, asked)), text);
    EXPECT_EQ(failureText(makeDirectory(args, asked)), text);
    EXPECT_EQ(failureText(store(storeCall(path("hostname%00.json"), {'x'}), asked)), text);
    // The real file is untouched, so nothing was written to the cut path.
    EXPECT_EQ(contents(path("hostname")), "real");
}

TEST_F(FileServiceTest, PathsOutsideTheScopeAreForbidden) {
    const PathAdmission nothing = [](std::string_view) { return false; };
    EXPECT_EQ(failureText(loadTextFile({{"path", path("a")}}, nothing)),
              "forbidden path: " + path("a"));
}

TEST_F(FileServiceTest, ArgumentsOfTheWrongTypeFailWithAText) {
    EXPECT_EQ(failureText(fileExists({{"path", 3}}, kEveryPath)),
              "invalid argument `path` of fileExists: expected a text");
    // An array instead of an object also fails; its text is not fixed here.
    EXPECT_FALSE(loadTextFile(nlohmann::json::array(), kEveryPath).ok);
}

TEST_F(FileServiceTest, MakeDirectoryCreatesParentsOnlyWhenRecursive) {
    const std::string nested = path("a/b/c");
    EXPECT_EQ(
        failureText(makeDirectory({{"path", nested}}, kEveryPath)),
        "failed to create directory at path: " + nested + " with error: No such file or directory");
    const nlohmann::json recursive = {{"path", nested}, {"options", {{"recursive", true}}}};
    EXPECT_TRUE(makeDirectory(recursive, kEveryPath).ok);
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(makeDirectory(recursive, kEveryPath).ok) << "an existing folder is no failure";
}

TEST_F(FileServiceTest, LoadAnswersTheBytesUnchangedIncludingAByteOrderMark) {
    // A byte order mark, a byte that is not UTF-8 and a CRLF must all come back unchanged, because
    // load answers Bytes and not decoded text.
    const std::string bytes = "\xEF\xBB\xBF{\"a\":\xFF}\r\n";
    write(path("bom.json"), bytes);
    const Answer answer = loadTextFile({{"path", path("bom.json")}}, kEveryPath);
    ASSERT_TRUE(answer.ok);
    const Bytes& loaded = std::get<Bytes>(answer.value);
    EXPECT_EQ(std::string(loaded.begin(), loaded.end()), bytes);
}

TEST_F(FileServiceTest, LoadAnswersEveryByteOfFilesAroundTheReadSize) {
    // An empty file and sizes on each side of 65536. Each byte is (i × 31) % 256, so a shifted or
    // repeated chunk shows.
    for (const std::size_t size : {0, 1, 65535, 65536, 65537, 200001}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31) % 256);
        write(path("sized"), bytes);
        const Answer answer = loadTextFile({{"path", path("sized")}}, kEveryPath);
        ASSERT_TRUE(answer.ok) << size;
        const Bytes& loaded = std::get<Bytes>(answer.value);
        EXPECT_EQ(std::string(loaded.begin(), loaded.end()), bytes) << size;
    }
}

// The system tells the size of none of its own files: the read goes on to their end.
TEST_F(FileServiceTest, LoadReadsAFileWhoseSizeIsNotKnownAhead) {
    // Files under /proc report size 0 yet hold text, so a read that trusted the size would return
    // nothing.
    const Answer answer = loadTextFile({{"path", "/proc/self/status"}}, kEveryPath);
    ASSERT_TRUE(answer.ok);
    const Bytes& loaded = std::get<Bytes>(answer.value);
    const std::string text(loaded.begin(), loaded.end());
    EXPECT_TRUE(text.starts_with("Name:")) << text;
    EXPECT_NE(text.find("VmPeak:"), std::string::npos) << text;
}

TEST_F(FileServiceTest, LoadFailuresNameThePathAndTheSystemError) {
    EXPECT_EQ(failureText(loadTextFile({{"path", path("missing")}}, kEveryPath)),
              "failed to open file at path: " + path("missing") +
                  " with error: No such file or directory");
    // Root can open a file with no permissions, so the denial is checked only for other users.
    if (geteuid() != 0) {
        write(path("secret"), "x");
        chmod(path("secret").c_str(), 0);
        EXPECT_EQ(
            failureText(loadTextFile({{"path", path("secret")}}, kEveryPath)),
            "failed to open file at path: " + path("secret") + " with error: Permission denied");
    }
}

TEST_F(FileServiceTest, StoreDecodesAPercentEncodedPathAndTakesAByteList) {
    // Starts with an empty path and then sets a percent-encoded one. The body is a JSON list of
    // byte values, and 104 and 105 write `hi`.
    HostCall call = storeCall("", {});
    call.headers["path"] = (folder / "a%20b.json").string();
    call.body = nlohmann::json::array({104, 105});
    ASSERT_TRUE(store(call).ok);
    EXPECT_EQ(contents(path("a b.json")), "hi");
}

// The replace itself is tested in atomic_replace_test.cpp; here, that the call's header
// reaches it: a write with it answers the new identity and one with a stale identity is refused.
TEST_F(FileServiceTest, StoreReplacesOnlyWhatTheExpectedIdentityHeaderNames) {
    const std::string old = identityOf(Bytes{'o', 'l', 'd'});
    write(path("doc.json"), "old");
    // The expecting write answers the new identity as text. The next one still expects `old`, so
    // it is refused and `new` stays. A write without the header answers null.
    EXPECT_EQ(described(store(storeExpecting(path("doc.json"), {'n', 'e', 'w'}, old))),
              "text " + identityOf(Bytes{'n', 'e', 'w'}));
    EXPECT_TRUE(failureText(store(storeExpecting(path("doc.json"), {'x'}, old)))
                    .starts_with(kChangedOnDisk));
    EXPECT_EQ(contents(path("doc.json")), "new");
    EXPECT_EQ(described(store(storeCall(path("doc.json"), {'x'}))), "null");
}

TEST_F(FileServiceTest, StoreRefusesBadCallsWithTheirTexts) {
    // Each refusal names its fault: no path header, an escape that gives a byte that is not UTF-8,
    // an object body, or a list value above 255.
    HostCall noPath = storeCall("", {});
    noPath.headers.clear();
    EXPECT_EQ(failureText(store(noPath)), "missing file path");
    EXPECT_EQ(failureText(store(storeCall(path("%FF.json"), {}))), "path is not a valid UTF-8");
    HostCall badBody = storeCall(path("a.json"), {});
    badBody.body = nlohmann::json{{"text", "x"}};
    EXPECT_EQ(failureText(store(badBody)), "unexpected invoke body");
    badBody.body = nlohmann::json::array({1, 256});
    EXPECT_EQ(failureText(store(badBody)), "unexpected invoke body");
}

// Each kind of file that is no document, made in the test folder (or found on the system).
enum class Special { Pipe, Socket, Device, Folder, LinkToPipe };

class SpecialFileTest : public FileServiceTest, public ::testing::WithParamInterface<Special> {
protected:
    // Makes the special file for the case and returns its path; the device case uses an existing
    // system device.
    std::string make() {
        switch (GetParam()) {
            case Special::Pipe:
                EXPECT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
                return path("pipe");
            case Special::Socket: {
                const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                const std::string name = path("socket");
                // snprintf truncates a path longer than sun_path instead of writing past it.
                std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name.c_str());
                EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                // Closing the socket leaves its file on disk, which is all the test needs.
                close(fd);
                return name;
            }
            case Special::Device:
                return "/dev/zero";
            case Special::Folder:
                fs::create_directory(path("folder"));
                return path("folder");
            case Special::LinkToPipe:
                EXPECT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
                fs::create_symlink(path("pipe"), path("link"));
                return path("link");
        }
        return {};
    }
};

// No writer or reader ever comes to the pipe: an operation that opened it for good would wait
// for ever, and the test with it.
TEST_P(SpecialFileTest, LoadStoreAndIdentityRefuseItAtOnce) {
    const std::string special = make();
    const std::string refusal = special + " is not a regular file";
    EXPECT_EQ(failureText(loadTextFile({{"path", special}}, kEveryPath)), refusal);
    EXPECT_EQ(failureText(queryFileIdentity({{"path", special}}, kEveryPath)), refusal);
    // The device is a system file, so no store is tried on it.
    if (GetParam() != Special::Device) {
        EXPECT_EQ(failureText(store(storeCall(special, {'x'}))), refusal);
        struct stat info {};
        ASSERT_EQ(stat(special.c_str(), &info), 0);
        // After the refused store, the path must still be the special file and not a regular file
        // put in its place.
        EXPECT_FALSE(S_ISREG(info.st_mode)) << "the special file is left as it was";
    }
}

std::string specialName(const ::testing::TestParamInfo<Special>& info) {
    constexpr std::array<const char*, 5> names = {"Pipe", "Socket", "Device", "Folder",
                                                  "LinkToPipe"};
    // Indexes by enum value, so the names must stay in the order of Special.
    return names[static_cast<std::size_t>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(FileService, SpecialFileTest,
                         ::testing::Values(Special::Pipe, Special::Socket, Special::Device,
                                           Special::Folder, Special::LinkToPipe),
                         specialName);

TEST_F(FileServiceTest, EveryOperationRefusesARelativePath) {
    // `%zz` is no valid escape, yet it is refused as relative; the relative check comes first. The
    // empty path counts as relative too.
    for (const std::string relative : {"%zz", "doc.json", "./doc.json", ""}) {
        const std::string text = "path must be absolute: " + relative;
        const nlohmann::json args = {{"path", relative}};
        EXPECT_EQ(failureText(fileExists(args, kEveryPath)), text);
        EXPECT_EQ(failureText(loadTextFile(args, kEveryPath)), text);
        EXPECT_EQ(failureText(makeDirectory(args, kEveryPath)), text);
        EXPECT_EQ(failureText(queryFileIdentity(args, kEveryPath)), text);
        HostCall call = storeCall("", {'x'});
        call.headers["path"] = relative;
        EXPECT_EQ(failureText(store(call)), text);
    }
    // A store that had written `%zz` relative to the working folder would leave it there.
    EXPECT_FALSE(fs::exists("%zz")) << "nothing is written into the working folder";
}

TEST_F(FileServiceTest, IdentityFollowsTheBytesAndIsNullForNothing) {
    const nlohmann::json args = {{"path", path("doc.json")}};
    const auto identity = [&] { return queryFileIdentity(args, kEveryPath).value; };
    // A missing file has the identity null, not a failure.
    EXPECT_EQ(std::get<nlohmann::json>(identity()), nullptr);
    ASSERT_TRUE(store(storeCall(path("doc.json"), {'a'})).ok);
    const AnswerValue first = identity();
    EXPECT_EQ(std::get<std::string>(first),
              "1:ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb");
    // A touch, or the same bytes written again, is no change.
    ASSERT_EQ(utimes(path("doc.json").c_str(), nullptr), 0);
    ASSERT_TRUE(store(storeCall(path("doc.json"), {'a'})).ok);
    EXPECT_EQ(identity(), first);
    ASSERT_TRUE(store(storeCall(path("doc.json"), {'b'})).ok);
    EXPECT_NE(identity(), first);
    // A path under a missing folder is also null.
    EXPECT_EQ(std::get<nlohmann::json>(
                  queryFileIdentity({{"path", path("none/doc.json")}}, kEveryPath).value),
              nullptr);
}

// Why a path cannot be used, for each way of failing that the system has: each operation
// answers what is true of the path. Only a path under which nothing can be found is one that
// does not exist; a loop of links or a folder that may not be searched may well hide a file.
struct PathCase {
    const char* name;
    // Builds the case's path inside the given fixture, making any files or links it needs.
    std::string (*make)(FolderTest& test);
    // Either `false`, or the system's description when exists must fail.
    const char* exists;
    const char* load;      // the system's description in the open failure
    const char* identity;  // "null", or the same description as the load
};

std::string missingFile(FolderTest& test) { return test.path("none.json"); }

std::string fileUnderAFile(FolderTest& test) {
    test.write(test.path("plain.json"), "{}");
    // A regular file used as a folder makes the system answer "Not a directory", which these cases
    // treat like a missing file.
    return test.path("plain.json/doc.json");
}

// Two links naming each other, so resolving either one never ends.
std::string loopOfLinks(FolderTest& test) {
    fs::create_symlink(test.path("b.json"), test.path("a.json"));
    fs::create_symlink(test.path("a.json"), test.path("b.json"));
    return test.path("a.json");
}

// A single 300-character name is too long for the system to accept.
std::string nameTooLong(FolderTest& test) { return test.path(std::string(300, 'n')); }

class PathReasonTest : public FileServiceTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathReasonTest, EachOperationAnswersWhatIsTrueOfThePath) {
    const PathCase& reason = GetParam();
    const std::string target = reason.make(*this);
    // The answers are gathered as the user nobody; a root user could search any folder. No answers
    // at all means that switch could not be made.
    const std::optional<std::vector<std::string>> answers = withoutPrivileges([&] {
        const nlohmann::json args = {{"path", target}};
        return std::vector<std::string>{described(fileExists(args, kEveryPath)),
                                        described(loadTextFile(args, kEveryPath)),
                                        described(queryFileIdentity(args, kEveryPath))};
    });
    if (!answers) GTEST_SKIP() << "the test could not run as the user nobody, as root must here";
    // The expected texts come from the case. exists answers false or fails with the reason, load
    // fails with it in each case, and identity answers null or the load's text.
    const std::string exists =
        std::string(reason.exists) == "false"
            ? "false"
            : "failed: cannot tell whether a file exists at path: " + target +
                  " with error: " + reason.exists;
    const std::string opening =
        "failed: failed to open file at path: " + target + " with error: " + reason.load;
    EXPECT_EQ(*answers,
              (std::vector<std::string>{
                  exists, opening, std::string(reason.identity) == "null" ? "null" : opening}));
}

// Missing and UnderAFile count as no file. A loop of links, a folder without search and a name too
// long may hide a file, so exists and identity fail with the reason.
INSTANTIATE_TEST_SUITE_P(
    FileService, PathReasonTest,
    ::testing::Values(
        PathCase{"Missing", missingFile, "false", "No such file or directory", "null"},
        PathCase{"UnderAFile", fileUnderAFile, "false", "Not a directory", "null"},
        PathCase{"LoopOfLinks", loopOfLinks, "Too many levels of symbolic links",
                 "Too many levels of symbolic links", "same"},
        PathCase{"FolderWithoutSearch", folderWithoutSearch, "Permission denied",
                 "Permission denied", "same"},
        PathCase{"NameTooLong", nameTooLong, "File name too long", "File name too long", "same"}),
    CaseName{});

// The files are sparse: they take no room on the disk, and a read of theirs would take all of
// memory and minutes.
TEST_F(FileServiceTest, AFileLargerThanAReadTakesIsRefusedBeforeItIsRead) {
    // One byte past kMostBytesRead, and 32 GiB. The text gives the size in GiB to one decimal and
    // in bytes, so 1 GiB plus 1 byte shows as 1.0 GiB.
    for (const std::uint64_t size : {kMostBytesRead + 1, std::uint64_t{32} << 30}) {
        const std::string big = path("big.csv");
        write(big, "");
        // truncate grows the empty file without writing, so it stays sparse.
        ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(size)), 0);
        const std::string shown = size == kMostBytesRead + 1 ? "1.0 GiB" : "32.0 GiB";
        const std::string text = "failed to read file as text at path: " + big +
                                 " with error: the file is " + shown + " (" + std::to_string(size) +
                                 " bytes), larger than the 1 GiB (1073741824 bytes) that a "
                                 "document or CSV file may be";
        EXPECT_EQ(failureText(loadTextFile({{"path", big}}, kEveryPath)), text);
        // Identity is refused with the same text as load, before it reads the file.
        EXPECT_EQ(failureText(queryFileIdentity({{"path", big}}, kEveryPath)), text);
    }
}

}  // namespace
}  // namespace dayloom::host
