// The atomic replace: a file is replaced whole or left as it was, through its links, beside no
// leftover temporary, and only while it holds what its writer expected.
#include "atomic_replace.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <thread>
#include <vector>

#include "file_identity.hpp"
#include "folder_fixture.hpp"

namespace dayloom::host {
namespace {

namespace fs = std::filesystem;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

class AtomicReplaceTest : public FolderTest {
protected:
    Answer replace(const std::string& target, const Bytes& bytes) const {
        return replaceAtomically(target, bytes, ReplaceCheck{std::nullopt, lockFolder()});
    }

    Answer replaceExpecting(const std::string& target, const Bytes& bytes,
                            const std::string& identity) const {
        return replaceAtomically(target, bytes, ReplaceCheck{identity, lockFolder()});
    }

    // The identity of what the file holds, read from the file as the page's query reads it.
    static std::string identityOfFile(const std::string& file) {
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << file;
        const FileIdentity identity = identityOfOpenFile(fd);
        close(fd);
        EXPECT_EQ(identity.error, 0) << file;
        return identity.identity;
    }

    static std::size_t entries(const std::string& inFolder) {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(inFolder), fs::directory_iterator()));
    }
};

TEST_F(AtomicReplaceTest, AReplaceWritesTheWholeFileWithExactlyTheBytes) {
    write(path("doc.json"), std::string(4096, 'x'));
    const Bytes bytes = {'{', '}', 0x00, 0xFF, 0xC3};
    ASSERT_TRUE(replace(path("doc.json"), bytes).ok);
    EXPECT_EQ(contents(path("doc.json")), std::string("{}\0\xFF\xC3", 5));
    EXPECT_EQ(entries(folder), 1u) << "no temporary file is left behind";
}

TEST_F(AtomicReplaceTest, AReplaceKeepsTheTargetsPermissionsAndLinks) {
    write(path("real.json"), "old");
    chmod(path("real.json").c_str(), 0640);
    fs::create_symlink(path("real.json"), path("link.json"));
    ASSERT_TRUE(replace(path("link.json"), {'n', 'e', 'w'}).ok);
    EXPECT_TRUE(fs::is_symlink(path("link.json")));
    EXPECT_EQ(contents(path("real.json")), "new");
    struct stat info {};
    ASSERT_EQ(stat(path("real.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// The chain's end lies in another folder, named by a relative link that is itself reached
// through an absolute one: the temporary is made, and renamed, beside the end alone.
TEST_F(AtomicReplaceTest, AReplaceThroughAChainOfLinksKeepsEveryLinkAndReplacesItsEnd) {
    fs::create_directory(path("docs"));
    write(path("docs/real.json"), "old");
    fs::create_symlink("docs/real.json", path("relative.json"));
    fs::create_symlink(path("relative.json"), path("absolute.json"));
    fs::create_symlink(path("absolute.json"), path("chain.json"));
    ASSERT_TRUE(replace(path("chain.json"), bytesOf("new")).ok);
    for (const char* link : {"chain.json", "absolute.json", "relative.json"}) {
        EXPECT_TRUE(fs::is_symlink(path(link))) << link;
    }
    EXPECT_EQ(fs::read_symlink(path("relative.json")), "docs/real.json");
    EXPECT_EQ(contents(path("docs/real.json")), "new");
    EXPECT_EQ(entries(path("docs")), 1u) << "no temporary is left beside the end";
    EXPECT_EQ(entries(folder), 4u) << "nothing is put beside the links";
}

TEST_F(AtomicReplaceTest, AReplaceThroughADanglingLinkCreatesTheFileItNames) {
    fs::create_directory(path("real"));
    fs::create_symlink("real/doc.json", path("relative-link.json"));
    ASSERT_TRUE(replace(path("relative-link.json"), {'a'}).ok);
    EXPECT_TRUE(fs::is_symlink(path("relative-link.json")));
    EXPECT_EQ(contents(path("real/doc.json")), "a");

    fs::create_symlink(path("relative-link.json"), path("chain.json"));
    fs::create_symlink(path("elsewhere.json"), path("absolute-link.json"));
    ASSERT_TRUE(replace(path("chain.json"), {'b'}).ok);
    ASSERT_TRUE(replace(path("absolute-link.json"), {'c'}).ok);
    EXPECT_TRUE(fs::is_symlink(path("chain.json")));
    EXPECT_TRUE(fs::is_symlink(path("absolute-link.json")));
    EXPECT_EQ(contents(path("real/doc.json")), "b");
    EXPECT_EQ(contents(path("elsewhere.json")), "c");
}

TEST_F(AtomicReplaceTest, AReplaceRefusesALinkThatLeadsBackToItself) {
    fs::create_symlink(path("b.json"), path("a.json"));
    fs::create_symlink(path("a.json"), path("b.json"));
    EXPECT_EQ(failureText(replace(path("a.json"), {'x'})),
              "failed to open file at path: " + path("a.json") +
                  " with error: Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(path("a.json")));
}

TEST_F(AtomicReplaceTest, AReplaceIntoAMissingFolderFailsToOpen) {
    const std::string target = path("missing/doc.json");
    EXPECT_EQ(failureText(replace(target, {'x'})),
              "failed to open file at path: " + target + " with error: No such file or directory");
}

TEST_F(AtomicReplaceTest, AReplaceOfAFolderIsRefusedAndChangesNothing) {
    fs::create_directory(path("dir"));
    EXPECT_EQ(failureText(replace(path("dir"), {'x'})), path("dir") + " is not a regular file");
    EXPECT_TRUE(fs::is_directory(path("dir")));
}

TEST_F(AtomicReplaceTest, AReplaceNamesTheTrueReasonOfAPathItCannotUse) {
    const std::string hidden = folderWithoutSearch(*this);
    const std::optional<std::vector<std::string>> answers =
        withoutPrivileges([&] { return std::vector{described(replace(hidden, {'x'}))}; });
    if (!answers) GTEST_SKIP() << "the test could not run as the user nobody, as root must here";
    EXPECT_EQ(*answers, std::vector<std::string>{"failed: failed to open file at path: " + hidden +
                                                 " with error: Permission denied"});
}

TEST_F(AtomicReplaceTest, AReplaceWritesTheLongestNameTheFolderAccepts) {
    const std::string name = std::string(245, 'n') + ".json";
    ASSERT_EQ(name.size(), 250u);
    write(path(name), "old");
    ASSERT_EQ(contents(path(name)), "old") << "the file system takes a name this long";
    const Answer answer = replace(path(name), {'n', 'e', 'w'});
    ASSERT_TRUE(answer.ok) << failureText(answer);
    EXPECT_EQ(contents(path(name)), "new");
    EXPECT_EQ(entries(folder), 1u);
}

TEST_F(AtomicReplaceTest, AWriteThatFailsMidwayLeavesTheOldFileWhole) {
    const std::string old = "{\"version\": 1, \"tracks\": []}";
    write(path("doc.json"), old);
    // Limit the size of any file this process writes, so the write stops partway with EFBIG.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const Answer answer = replace(path("doc.json"), Bytes(8192, 'y'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(failureText(answer), "failed to write bytes to file at path: " + path("doc.json") +
                                       " with error: File too large");
    EXPECT_EQ(contents(path("doc.json")), old);
    EXPECT_EQ(entries(folder), 1u);
}

// The lock is taken once the temporary has its name beside the target: a lock that cannot be
// taken (its folder is a file here) removes that name again and leaves the target as it was.
TEST_F(AtomicReplaceTest, AReplaceWhoseLockCannotBeTakenLeavesTheFileAndNoTemporary) {
    write(path("doc.json"), "old");
    write(lockFolder(), "a file where the lock folder should be");
    const Answer answer = replace(path("doc.json"), bytesOf("new"));
    EXPECT_EQ(failureText(answer),
              "failed to write bytes to file at path: " + path("doc.json") +
                  " with error: the lock that keeps two writes of the file apart could not be "
                  "taken (Not a directory)");
    EXPECT_EQ(contents(path("doc.json")), "old");
    EXPECT_EQ(entries(folder), 1u) << "no temporary is left behind";
}

TEST_F(AtomicReplaceTest, AWriteKilledMidwayLeavesNoFileBehind) {
    write(path("doc.json"), "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The size limit's signal kills the writer partway through, as a kill -9 would.
        struct rlimit noCore {};
        setrlimit(RLIMIT_CORE, &noCore);
        struct rlimit limited {};
        getrlimit(RLIMIT_FSIZE, &limited);
        limited.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &limited);
        std::signal(SIGXFSZ, SIG_DFL);
        replace(path("doc.json"), Bytes(1 << 20, 'y'));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was meant to be killed";
    EXPECT_EQ(contents(path("doc.json")), "old");
    EXPECT_EQ(entries(folder), 1u);
}

TEST_F(AtomicReplaceTest, AWriteRemovesTheTemporariesOfKilledWritesButNotOfRunningOnes) {
    write(path(".doc.json.tmp-0123456789ab"), "debris of a killed write");
    write(path(".doc.json.tmp-ba9876543210"), "a write that still runs");
    write(path(".doc.json.tmp-notrandom"), "not a temporary");
    write(path(".other.json.tmp-0123456789ab"), "another file's");
    const int running = open(path(".doc.json.tmp-ba9876543210").c_str(), O_RDONLY);
    ASSERT_GE(running, 0);
    ASSERT_EQ(flock(running, LOCK_EX), 0);
    ASSERT_TRUE(replace(path("doc.json"), {'n', 'e', 'w'}).ok);
    close(running);
    EXPECT_EQ(contents(path("doc.json")), "new");
    EXPECT_FALSE(fs::exists(path(".doc.json.tmp-0123456789ab")));
    EXPECT_TRUE(fs::exists(path(".doc.json.tmp-ba9876543210")));
    EXPECT_TRUE(fs::exists(path(".doc.json.tmp-notrandom")));
    EXPECT_TRUE(fs::exists(path(".other.json.tmp-0123456789ab")));
}

TEST_F(AtomicReplaceTest, AWriteExpectingWhatTheFileHoldsReplacesItAndAnswersTheNewIdentity) {
    write(path("doc.json"), "old");
    const Answer answer =
        replaceExpecting(path("doc.json"), bytesOf("new"), identityOfFile(path("doc.json")));
    ASSERT_TRUE(answer.ok) << described(answer);
    EXPECT_EQ(contents(path("doc.json")), "new");
    EXPECT_EQ(std::get<std::string>(answer.value), identityOfFile(path("doc.json")));
    EXPECT_EQ(std::get<std::string>(answer.value), identityOf(bytesOf("new")));
}

TEST_F(AtomicReplaceTest, AWriteExpectingAFileThatIsGoneWritesIt) {
    const Answer answer =
        replaceExpecting(path("doc.json"), bytesOf("new"), identityOf(bytesOf("old")));
    ASSERT_TRUE(answer.ok) << described(answer);
    EXPECT_EQ(contents(path("doc.json")), "new");
}

// What someone else wrote since: other bytes of the same size, of another size, or something
// that is not an identity at all.
TEST_F(AtomicReplaceTest, AWriteExpectingOtherBytesIsRefusedAndWritesNothing) {
    const std::string known = identityOf(bytesOf("mine"));
    for (const std::string theirs : {"ours", "theirs, longer", ""}) {
        write(path("doc.json"), theirs);
        for (const std::string& expected : {known, std::string("not an identity")}) {
            const Answer answer = replaceExpecting(path("doc.json"), bytesOf("new"), expected);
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
TEST_F(AtomicReplaceTest, AWriteOverAFileOfAnotherSizeIsRefusedWithoutReadingIt) {
    write(path("big.json"), "");
    ASSERT_EQ(truncate(path("big.json").c_str(), off_t{32} << 30), 0);
    const Answer answer =
        replaceExpecting(path("big.json"), bytesOf("new"), identityOf(bytesOf("old")));
    EXPECT_TRUE(failureText(answer).starts_with(kChangedOnDisk));
    EXPECT_EQ(fs::file_size(path("big.json")), std::uintmax_t{32} << 30);
}

TEST_F(AtomicReplaceTest, AWriteThroughALinkComparesAndReplacesTheFileItNames) {
    write(path("real.json"), "old");
    fs::create_symlink(path("real.json"), path("link.json"));
    const std::string old = identityOfFile(path("real.json"));
    ASSERT_TRUE(replaceExpecting(path("link.json"), bytesOf("new"), old).ok);
    EXPECT_TRUE(fs::is_symlink(path("link.json")));
    EXPECT_EQ(contents(path("real.json")), "new");
    EXPECT_TRUE(failureText(replaceExpecting(path("link.json"), bytesOf("newer"), old))
                    .starts_with(kChangedOnDisk));
}

// Each round, every writer expects the file as it was before the round: exactly one of them
// may replace it, and the file holds that one's bytes. The writers start together, so that
// their checks and renames meet.
TEST_F(AtomicReplaceTest, WritersOnThreadsExpectingOneFileLetExactlyOneThrough) {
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
                answers[writer] = replaceExpecting(
                    path("doc.json"),
                    bytesOf("round " + std::to_string(round) + " by " + std::to_string(writer)),
                    before);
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
TEST_F(AtomicReplaceTest, WritersInProcessesExpectingOneFileLetExactlyOneThrough) {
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
                    replaceExpecting(path("doc.json"), bytesOf(written(writer)), before);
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
TEST_F(AtomicReplaceTest, TheLocksLeaveNothingBesideTheFile) {
    fs::create_directory(path("docs"));
    for (const char* name : {"docs/a.json", "docs/b.json", "docs/a.json"}) {
        ASSERT_TRUE(replace(path(name), bytesOf("x")).ok);
    }
    EXPECT_EQ(entries(path("docs")), 2u);
    EXPECT_EQ(entries(lockFolder()), 2u);
}

// A file that may be written in a folder that allows no new file: the write is refused and the
// file stays whole; writing it in place would tear it if the program died midway.
TEST_F(AtomicReplaceTest, AFileInAFolderThatAllowsNoNewFileIsLeftAsItWas) {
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
            described(replace(target, Bytes(10 << 20, 'y'))),
            described(replaceExpecting(target, bytesOf("new"), identityOfFile(target)))};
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
