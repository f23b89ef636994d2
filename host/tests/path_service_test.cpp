#include "path_service.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

namespace dayloom::host {
namespace {

struct DataCase {
    const char* name;
    const char* xdgDataHome;
    const char* home;
    std::optional<std::string> expected;
};

class AppDataDirectoryTest : public ::testing::TestWithParam<DataCase> {};

TEST_P(AppDataDirectoryTest, FollowsTheBaseDirectoryRules) {
    EXPECT_EQ(appDataDirectory(GetParam().xdgDataHome, GetParam().home, "com.keswold.dayloom"),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, AppDataDirectoryTest,
    ::testing::Values(
        DataCase{"DataHome", "/data", "/home/u", "/data/com.keswold.dayloom"},
        DataCase{"DataHomeWithSlash", "/data/", "/home/u", "/data/com.keswold.dayloom"},
        DataCase{"NoDataHome", nullptr, "/home/u", "/home/u/.local/share/com.keswold.dayloom"},
        DataCase{"EmptyDataHome", "", "/home/u/", "/home/u/.local/share/com.keswold.dayloom"},
        DataCase{"RelativeDataHome", "relative", "/home/u",
                 "/home/u/.local/share/com.keswold.dayloom"},
        DataCase{"RootDataHomeWithoutHome", "/", nullptr, "/com.keswold.dayloom"},
        DataCase{"Neither", nullptr, nullptr, std::nullopt},
        DataCase{"BothRelative", "rel", "also-rel", std::nullopt}),
    CaseName{});

}  // namespace
}  // namespace dayloom::host
