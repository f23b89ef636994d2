#include "recovery_copies.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace dayloom::host {
namespace {

namespace fs = std::filesystem;

const std::string kEndedA(32, 'a');
const std::string kEndedB(32, 'b');
const std::string kEndedC(32, 'c');

class RecoveryCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dayloom-recovery-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        folder = root / "data" / "recovery";
    }
    void TearDown() override { fs::remove_all(root); }

    RecoverySession session() const { return RecoverySession{folder.string(), std::nullopt}; }

    // Answers the path of the session's own copy, asserting the claim went through.
    static std::string claimed(RecoverySession& session, bool expectFound) {
        const Answer answer = claimRecoveryCopy(session);
        EXPECT_TRUE(answer.ok);
        const auto& value = std::get<nlohmann::json>(answer.value);
        EXPECT_EQ(value.at("found"), expectFound);
        return value.at("path").get<std::string>();
    }

    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static void write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    // A copy left by a window that ended, written `age` ago; its lock file stays when asked.
    void endedWindow(const std::string& id, const std::string& text, std::chrono::seconds age,
                     bool withLockFile) const {
        fs::create_directories(folder);
        write(folder / (id + ".json"), text);
        fs::last_write_time(folder / (id + ".json"), fs::file_time_type::clock::now() - age);
        if (withLockFile) write(folder / (id + ".lock"), "");
    }

    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }

    fs::path root;
    fs::path folder;
};

// True when some descriptor holds the lock of the file.
bool lockHeld(const fs::path& lockFile) {
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

TEST_F(RecoveryCopiesTest, TheFirstClaimMakesTheFolderAndHoldsTheLockOfANewInstance) {
    RecoverySession own = session();
    const fs::path copy = claimed(own, false);
    EXPECT_EQ(copy.parent_path(), folder);
    EXPECT_EQ(copy.extension(), ".json");
    EXPECT_EQ(copy.stem().string().size(), 32u);
    const fs::path lock = folder / (copy.stem().string() + ".lock");
    EXPECT_EQ(names(), std::set<std::string>{lock.filename().string()});
    EXPECT_TRUE(lockHeld(lock));
    EXPECT_EQ((fs::status(folder).permissions() & fs::perms::all), fs::perms::owner_all);
}

TEST_F(RecoveryCopiesTest, ALaterClaimKeepsTheInstanceAndFindsItsOwnCopy) {
    RecoverySession own = session();
    const std::string copy = claimed(own, false);
    write(copy, "mine");
    // Another window's copy is newer, but a page loaded again takes its own.
    endedWindow(kEndedA, "theirs", std::chrono::seconds(-60), false);
    EXPECT_EQ(claimed(own, true), copy);
    EXPECT_EQ(contents(copy), "mine");
    EXPECT_TRUE(fs::exists(folder / (kEndedA + ".json")));
}

TEST_F(RecoveryCopiesTest, AdoptsTheNewestCopyOfAnEndedWindowAndClearsLocksWithoutCopies) {
    endedWindow(kEndedA, "older", std::chrono::seconds(120), true);
    endedWindow(kEndedB, "newer", std::chrono::seconds(60), false);
    write(folder / (kEndedC + ".lock"), "");
    write(folder / "notes.json", "not a copy");
    write(folder / (kEndedC + ".unreadable-20260101-120000.000001.json"), "set aside");

    RecoverySession own = session();
    const std::string copy = claimed(own, true);
    EXPECT_EQ(contents(copy), "newer");
    const std::set<std::string> left = names();
    EXPECT_FALSE(left.contains(kEndedB + ".json"));
    EXPECT_FALSE(left.contains(kEndedC + ".lock"));
    EXPECT_TRUE(left.contains(kEndedA + ".json"));
    EXPECT_TRUE(left.contains(kEndedA + ".lock"));
    EXPECT_TRUE(left.contains("notes.json"));
    EXPECT_TRUE(left.contains(kEndedC + ".unreadable-20260101-120000.000001.json"));

    // The older copy waits for the next window; names that are no copies are never taken.
    RecoverySession next = session();
    EXPECT_EQ(contents(claimed(next, true)), "older");
    RecoverySession last = session();
    claimed(last, false);
}

TEST_F(RecoveryCopiesTest, NeverTakesTheCopyOfAWindowThatRuns) {
    auto running = std::make_optional(session());
    const std::string theirs = claimed(*running, false);
    write(theirs, "theirs");

    RecoverySession other = session();
    const std::string mine = claimed(other, false);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(contents(theirs), "theirs");

    // Once that window has ended, its copy goes to the next window that asks.
    running.reset();
    RecoverySession next = session();
    EXPECT_EQ(contents(claimed(next, true)), "theirs");
    EXPECT_FALSE(fs::exists(theirs));
}

TEST_F(RecoveryCopiesTest, RemovesOnlyTheOwnCopyAndAnswersAlsoWhenThereIsNone) {
    RecoverySession own = session();
    EXPECT_TRUE(removeRecoveryCopy(own).ok);
    const std::string copy = claimed(own, false);
    write(copy, "mine");
    endedWindow(kEndedA, "theirs", std::chrono::seconds(60), false);
    EXPECT_TRUE(removeRecoveryCopy(own).ok);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(folder / (kEndedA + ".json")));
    EXPECT_TRUE(removeRecoveryCopy(own).ok);
}

TEST_F(RecoveryCopiesTest, SetsAnUnreadableCopyAsideWithItsBytesWhereNoWindowAdoptsIt) {
    RecoverySession own = session();
    EXPECT_FALSE(setRecoveryCopyAside(own).ok);
    const std::string copy = claimed(own, false);
    write(copy, "{ not json");
    const Answer answer = setRecoveryCopyAside(own);
    ASSERT_TRUE(answer.ok);
    const fs::path aside = std::get<std::string>(answer.value);
    EXPECT_EQ(aside.parent_path(), folder);
    EXPECT_TRUE(
        aside.filename().string().starts_with(fs::path(copy).stem().string() + ".unreadable-"));
    EXPECT_EQ(contents(aside), "{ not json");
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(setRecoveryCopyAside(own).ok);

    own = session();
    RecoverySession next = session();
    claimed(next, false);
    EXPECT_EQ(contents(aside), "{ not json");
}

TEST_F(RecoveryCopiesTest, AnUnknownDataFolderIsRefused) {
    RecoverySession nowhere{"", std::nullopt};
    const Answer answer = claimRecoveryCopy(nowhere);
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(std::get<std::string>(answer.value), "unknown path");
}

}  // namespace
}  // namespace dayloom::host
