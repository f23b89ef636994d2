// A write that expects the file to hold what its page last read or wrote there, and a write
// into a folder that allows no new file: both replace the file whole or leave it as it was.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <thread>
#include <vector>

#include "file_identity.hpp"
#include "file_service.hpp"
#include "file_service_fixture.hpp"

namespace dayloom::host {
namespace {

namespace fs = std::filesystem;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

class FileReplaceTest : public FileServiceTest {
protected:
    std::string identityOfFile(const std::string& file) const {
        return std::get<std::string>(queryFileIdentity({{"path", file}}, kEveryPath).value);
    }

    std::size_t entries(const std::string& inFolder) const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(inFolder), fs::directory_iterator()));
    }
};

TEST_F(FileReplaceTest, AWriteExpectingWhatTheFileHoldsReplacesItAndAnswersTheNewIdentity) {
    write(path("doc.json"), "old");
    const Answer answer =
        store(storeExpecting(path("doc.json"), bytesOf("new"), identityOfFile(path("doc.json"))));
    ASSERT_TRUE(answer.ok) << described(answer);
    EXPECT_EQ(contents(path("doc.json")), "new");
    EXPECT_EQ(std::get<std::string>(answer.value), identityOfFile(path("doc.json")));
    EXPECT_EQ(std::get<std::string>(answer.value), identityOf(bytesOf("new")));
}

TEST_F(FileReplaceTest, AWriteExpectingAFileThatIsGoneWritesIt) {
    const Answer answer =
        store(storeExpecting(path("doc.json"), bytesOf("new"), identityOf(bytesOf("old"))));
    ASSERT_TRUE(answer.ok) << described(answer);
    EXPECT_EQ(contents(path("doc.json")), "new");
}

// What someone else wrote since: other bytes of the same size, of another size, or something
// that is not an identity at all.
TEST_F(FileReplaceTest, AWriteExpectingOtherBytesIsRefusedAndWritesNothing) {
    const std::string known = identityOf(bytesOf("mine"));
    for (const std::string theirs : {"ours", "theirs, longer", ""}) {
        write(path("doc.json"), theirs);
        for (const std::string& expected : {known, std::string("not an identity")}) {
            const Answer answer = store(storeExpecting(path("doc.json"), bytesOf("new"), expected));
            EXPECT_EQ(failureText(answer),
                      std::string(kChangedOnDisk) + path("doc.json") +
                          " holds other bytes than the page last read or wrote there; nothing "
                          "was written");
            EXPECT_EQ(contents(path("doc.json")), theirs);
            EXPECT_EQ(entries(folder), 1u) << "no temporary is left behind";
        }
    }
}

// A file of another size differs without a byte of it read: a sparse file of 32 GiB is
// refused at once.
TEST_F(FileReplaceTest, AWriteOverAFileOfAnotherSizeIsRefusedWithoutReadingIt) {
    write(path("big.json"), "");
    ASSERT_EQ(truncate(path("big.json").c_str(), off_t{32} << 30), 0);
    const Answer answer =
        store(storeExpecting(path("big.json"), bytesOf("new"), identityOf(bytesOf("old"))));
    EXPECT_TRUE(failureText(answer).starts_with(kChangedOnDisk));
    EXPECT_EQ(fs::file_size(path("big.json")), std::uintmax_t{32} << 30);
}

TEST_F(FileReplaceTest, AWriteThroughALinkComparesAndReplacesTheFileItNames) {
    write(path("real.json"), "old");
    fs::create_symlink(path("real.json"), path("link.json"));
    const std::string old = identityOfFile(path("real.json"));
    ASSERT_TRUE(store(storeExpecting(path("link.json"), bytesOf("new"), old)).ok);
    EXPECT_TRUE(fs::is_symlink(path("link.json")));
    EXPECT_EQ(contents(path("real.json")), "new");
    EXPECT_TRUE(failureText(store(storeExpecting(path("link.json"), bytesOf("newer"), old)))
                    .starts_with(kChangedOnDisk));
}

// Each round, every writer expects the file as it was before the round: exactly one of them
// may replace it, and the file holds that one's bytes. The writers start together, so that
// their checks and renames meet.
TEST_F(FileReplaceTest, WritersOnThreadsExpectingOneFileLetExactlyOneThrough) {
    constexpr int kWriters = 8;
    write(path("doc.json"), "round 0");
    for (int round = 1; round <= 50; ++round) {
        const std::string before = identityOfFile(path("doc.json"));
        std::latch start(kWriters);
        std::vector<Answer> answers(kWriters);
        std::vector<std::thread> writers;
        for (int writer = 0; writer < kWriters; ++writer) {
            writers.emplace_back([&, writer] {
                start.arrive_and_wait();
                answers[writer] = store(storeExpecting(
                    path("doc.json"),
                    bytesOf("round " + std::to_string(round) + " by " + std::to_string(writer)),
                    before));
            });
        }
        for (std::thread& writer : writers) writer.join();
        int through = -1;
        for (int writer = 0; writer < kWriters; ++writer) {
            if (answers[writer].ok) {
                EXPECT_EQ(through, -1) << "round " << round << ": two writes went through";
                through = writer;
            } else {
                EXPECT_TRUE(failureText(answers[writer]).starts_with(kChangedOnDisk))
                    << described(answers[writer]);
            }
        }
        ASSERT_NE(through, -1) << "round " << round << ": no write went through";
        EXPECT_EQ(contents(path("doc.json")),
                  "round " + std::to_string(round) + " by " + std::to_string(through));
    }
    EXPECT_EQ(entries(folder), 1u);
}

// The same between processes, as between two windows of the program: each writer is a child
// that waits for the others before it writes, and tells by its exit status how it fared.
TEST_F(FileReplaceTest, WritersInProcessesExpectingOneFileLetExactlyOneThrough) {
    constexpr int kWriters = 4;
    write(path("doc.json"), "round 0");
    for (int round = 1; round <= 20; ++round) {
        const std::string before = identityOfFile(path("doc.json"));
        // Other bytes each round: a writer that wrote the very bytes the file holds would lose
        // nobody's work, and would rightly pass.
        const auto written = [round](int writer) {
            return "round " + std::to_string(round) + " by " + std::to_string(writer);
        };
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> writers;
        for (int writer = 0; writer < kWriters; ++writer) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(gate[1]);
                char nothing = 0;
                // The gate opens when the parent closes its end: every child sees the end.
                [[maybe_unused]] const ssize_t ignored = read(gate[0], &nothing, 1);
                const Answer answer =
                    store(storeExpecting(path("doc.json"), bytesOf(written(writer)), before));
                const bool refused =
                    !answer.ok && std::get<std::string>(answer.value).starts_with(kChangedOnDisk);
                if (!answer.ok && !refused) std::fprintf(stderr, "%s\n", described(answer).c_str());
                _exit(answer.ok ? 0 : refused ? 1 : 2);
            }
            writers.push_back(child);
        }
        close(gate[0]);
        close(gate[1]);
        std::vector<int> outcomes;
        for (const pid_t writer : writers) {
            int status = 0;
            ASSERT_EQ(waitpid(writer, &status, 0), writer);
            ASSERT_TRUE(WIFEXITED(status));
            outcomes.push_back(WEXITSTATUS(status));
        }
        EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), 0), 1) << "round " << round;
        EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), 1), kWriters - 1)
            << "round " << round;
        const auto through = std::find(outcomes.begin(), outcomes.end(), 0);
        if (through != outcomes.end()) {
            EXPECT_EQ(contents(path("doc.json")),
                      written(static_cast<int>(through - outcomes.begin())));
        }
    }
}

// The lock files live in the lock folder alone: one for each file written, none beside it.
TEST_F(FileReplaceTest, TheLocksLeaveNothingBesideTheFile) {
    fs::create_directory(path("docs"));
    for (const char* name : {"docs/a.json", "docs/b.json", "docs/a.json"}) {
        ASSERT_TRUE(store(storeCall(path(name), bytesOf("x"))).ok);
    }
    EXPECT_EQ(entries(path("docs")), 2u);
    EXPECT_EQ(entries(lockFolder()), 2u);
}

// A file that may be written in a folder that allows no new file: the write is refused and the
// file stays whole; writing it in place would tear it if the program died midway.
TEST_F(FileReplaceTest, AFileInAFolderThatAllowsNoNewFileIsLeftAsItWas) {
    fs::create_directory(path("shared"));
    write(path("shared/doc.json"), "old");
    fs::permissions(path("shared/doc.json"), fs::perms::all & ~fs::perms::owner_exec &
                                                 ~fs::perms::group_exec & ~fs::perms::others_exec);
    fs::permissions(path("shared"), fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    const std::string target = path("shared/doc.json");
    const std::optional<std::vector<std::string>> answers = withoutPrivileges([&] {
        return std::vector{
            described(store(storeCall(target, Bytes(10 << 20, 'y')))),
            described(store(storeExpecting(target, bytesOf("new"), identityOfFile(target))))};
    });
    if (!answers) GTEST_SKIP() << "the test could not run as the user nobody, as root must here";
    const std::string refusal =
        "failed: failed to write bytes to file at path: " + target +
        " with error: its folder lets no new file be made in it (Permission denied), and only a "
        "new file put in its place replaces the file whole; the file was left as it was";
    EXPECT_EQ(*answers, (std::vector<std::string>{refusal, refusal}));
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(entries(path("shared")), 1u);
}

}  // namespace
}  // namespace dayloom::host
