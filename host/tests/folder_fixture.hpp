#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host_call.hpp"

namespace dayloom::host {

// A fresh folder for each test, with a lock folder beside it, and ways to look at what the
// file operations under test left there.
class FolderTest : public ::testing::Test {
public:
    std::string path(const std::string& name) const { return (folder / name).string(); }

    static void write(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

protected:
    void SetUp() override {
        char pattern[] = "/tmp/dayloom-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 folder, std::filesystem::directory_options::skip_permission_denied)) {
            if (!entry.is_symlink() && entry.is_directory()) {
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add);
            }
        }
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(lockFolder());
    }

    // Beside the test folder, so that the test folder holds only what the writes put there.
    std::string lockFolder() const { return folder.string() + "-locks"; }

    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static std::string failureText(const Answer& answer) {
        EXPECT_FALSE(answer.ok);
        const auto* text = std::get_if<std::string>(&answer.value);
        return text != nullptr ? *text : std::string();
    }

    // An answer as one line: "true", "null", "text 1:ab…" or "failed: <its text>".
    static std::string described(const Answer& answer) {
        if (!answer.ok) return "failed: " + std::get<std::string>(answer.value);
        if (const auto* text = std::get_if<std::string>(&answer.value)) return "text " + *text;
        return std::get<nlohmann::json>(answer.value).dump();
    }

    // Runs `work` in a child process bound by the folders' and files' permissions, and answers
    // the lines it gave. Root passes every permission test, so a test run as root runs `work`
    // as the user nobody, for whom the test folder is opened to everyone; nothing when the
    // child cannot take that user's id.
    std::optional<std::vector<std::string>> withoutPrivileges(
        const std::function<std::vector<std::string>()>& work) const {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0) {
            std::filesystem::permissions(folder, std::filesystem::perms::all &
                                                     ~std::filesystem::perms::group_write &
                                                     ~std::filesystem::perms::others_write);
        }
        int channel[2];
        if (::pipe(channel) != 0) return std::nullopt;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                                     ::setuid(kNobody) != 0)) {
                _exit(2);
            }
            for (const std::string& line : work()) {
                const std::string record = line + '\0';
                if (::write(channel[1], record.data(), record.size()) < 0) _exit(3);
            }
            _exit(0);
        }
        ::close(channel[1]);
        std::string received;
        char buffer[4096];
        for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
            received.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
        std::vector<std::string> lines;
        for (std::size_t start = 0, end; (end = received.find('\0', start)) != std::string::npos;
             start = end + 1) {
            lines.push_back(received.substr(start, end - start));
        }
        return lines;
    }

    std::filesystem::path folder;
};

// A file in a folder that its owner may read and write but not search.
inline std::string folderWithoutSearch(FolderTest& test) {
    std::filesystem::create_directory(test.path("locked"));
    test.write(test.path("locked/doc.json"), "{}");
    std::filesystem::permissions(test.path("locked"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_write);
    return test.path("locked/doc.json");
}

}  // namespace dayloom::host
