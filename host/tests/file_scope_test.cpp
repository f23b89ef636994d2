#include "file_scope.hpp"

#include <gtest/gtest.h>

#include "dayloom/context/application_context.hpp"

namespace dayloom::host {
namespace {

const UserFolders kFolders{"/home/u/Downloads", "/home/u/Documents"};

TEST(FileScope, FolderVariablesAdmitTheFolderAndWhatLiesBelow) {
    const context::AccessScope scope =
        context::FileScope{{"$DOWNLOAD", "$DOWNLOAD/**", "$DOCUMENT/**"}, {"$DOCUMENT/private/**"}};
    const PathAdmission admits = admissionFor(&scope, kFolders);
    EXPECT_TRUE(admits("/home/u/Downloads"));
    EXPECT_TRUE(admits("/home/u/Downloads/a/b.json"));
    EXPECT_TRUE(admits("/home/u/Documents/plan.json"));
    EXPECT_FALSE(admits("/home/u/Documents"));
    EXPECT_FALSE(admits("/home/u/Documents/private/x"));
    EXPECT_FALSE(admits("/etc/passwd"));
}

TEST(FileScope, DoubleStarAlonAdmitsEveryPath) {
    const context::AccessScope scope = context::FileScope{{"**"}, {}};
    const PathAdmission admits = admissionFor(&scope, {});
    EXPECT_TRUE(admits("/any/where.json"));
    EXPECT_TRUE(admits("relative"));
}

TEST(FileScope, NoScopeAdmitsNothingAndAMissingFolderIsNotTheRoot) {
    EXPECT_FALSE(admissionFor(nullptr, kFolders)("/tmp/a"));
    const context::AccessScope scope = context::FileScope{{"$DOWNLOAD/**"}, {}};
    EXPECT_FALSE(admissionFor(&scope, {})("/tmp/a"));
}

TEST(FileScope, TheProgramsScopeAdmitsEveryPath) {
    const context::ApplicationContext app = context::buildApplicationContext();
    const PathAdmission admits =
        admissionFor(context::serviceScopeFor(app.permissions, "fileService"), kFolders);
    EXPECT_TRUE(admits("/mnt/other-disk/timetable.json"));
}

}  // namespace
}  // namespace dayloom::host
