#include "file_lock.hpp"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <glib.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace dayloom::host {
namespace {

// The written file's path with its folder's links resolved; the file itself need not exist.
std::string realPathOf(const std::string& target, int& error) {
    const std::filesystem::path path(target);
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) {
        error = errno;
        return {};
    }
    return (std::filesystem::path(resolved) / path.filename()).string();
}

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
    }
    return *this;
}

FileLock::~FileLock() {
    if (m_fd >= 0) ::close(m_fd);
}

FileLock FileLock::take(std::string_view lockFolder, const std::string& target) {
    FileLock lock;
    const std::string real = realPathOf(target, lock.m_error);
    if (lock.m_error != 0) return lock;
    const std::string folder(lockFolder);
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        lock.m_error = errno;
        return lock;
    }
    g_autofree char* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, real.c_str(),
                                                            static_cast<gssize>(real.size()));
    const std::string name = folder + "/" + digest + ".lock";
    // The lock files stay: removing one while another write waits on it would let a third
    // write lock a new file of the same name. They are empty, one per file ever written.
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        lock.m_error = errno;
        return lock;
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        lock.m_error = errno;
        ::close(fd);
        return lock;
    }
    lock.m_fd = fd;
    return lock;
}

}  // namespace dayloom::host
