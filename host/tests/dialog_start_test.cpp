/*
 * Checks where a file dialog opens for a given default path. If the folder the path names exists,
 * the dialog opens there; otherwise it opens in the home folder given. The last name of the path
 * is suggested as the file name. Each case runs in a fresh temporary folder holding `plans`, which
 * is removed afterwards.
 */
#include "dialog_start.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "case_name.hpp"

namespace dayloom::host {
namespace {

namespace fs = std::filesystem;

// `defaultPath` and the expected folder are written relative to a fresh folder holding the
// folder "plans"; "~" stands for the home folder given.
struct StartCase {
    const char* name;
    const char* defaultPath;
    bool absolute;
    const char* folder;
    const char* suggested;
};

class DialogStartTest : public ::testing::TestWithParam<StartCase> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dayloom-dialogs-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern must be a writable array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directory(root / "plans");
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

constexpr std::string_view kHome = "/home/ana";

TEST_P(DialogStartTest, StartsInTheNamedFolderOrAtHome) {
    const StartCase& c = GetParam();
    // Cases that are not absolute pass the path as written. A relative path must not be resolved
    // against the working folder, even when `plans` exists under the test folder.
    const std::string given = c.absolute ? (root / c.defaultPath).string() : c.defaultPath;
    const DialogStart start = dialogStartFor(given, kHome);
    const std::string folder =
        std::string_view(c.folder) == "~" ? std::string(kHome) : (root / c.folder).string();
    EXPECT_EQ(start.folder, folder);
    EXPECT_EQ(start.name, c.suggested);
}

INSTANTIATE_TEST_SUITE_P(
    DefaultPaths, DialogStartTest,
    ::testing::Values(
        StartCase{"NameInFolder", "plans/timetable.csv", true, "plans", "timetable.csv"},
        StartCase{"FolderItself", "plans", true, "plans", ""},
        StartCase{"NameInMissingFolder", "gone/timetable.json", true, "~", "timetable.json"},
        StartCase{"BareName", "timetable.json", false, "~", "timetable.json"},
        StartCase{"Nothing", "", false, "~", ""},
        StartCase{"RelativeFolderIsNotTheWorkingOne", "plans/timetable.json", false, "~",
                  "timetable.json"}),
    CaseName{});

}  // namespace
}  // namespace dayloom::host
