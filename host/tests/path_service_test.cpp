#include "path_service.hpp"

#include <gtest/gtest.h>

namespace dayloom::host {
namespace {

struct DataCase {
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
    ::testing::Values(DataCase{"/data", "/home/u", "/data/com.keswold.dayloom"},
                      DataCase{"/data/", "/home/u", "/data/com.keswold.dayloom"},
                      DataCase{nullptr, "/home/u", "/home/u/.local/share/com.keswold.dayloom"},
                      DataCase{"", "/home/u/", "/home/u/.local/share/com.keswold.dayloom"},
                      DataCase{"relative", "/home/u", "/home/u/.local/share/com.keswold.dayloom"},
                      DataCase{"/", nullptr, "/com.keswold.dayloom"},
                      DataCase{nullptr, nullptr, std::nullopt},
                      DataCase{"rel", "also-rel", std::nullopt}));

}  // namespace
}  // namespace dayloom::host
