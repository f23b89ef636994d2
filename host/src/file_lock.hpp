#pragma once

#include <string>
#include <string_view>

namespace dayloom::host {

// The lock that every write of one file holds from its check of what the file holds to the
// rename that replaces it, so that no other write, on another thread or in another window of
// the program, comes between the two. It is an advisory lock (flock) on a file of its own in
// the lock folder, named by a digest of the written file's real path: nothing is added to the
// document's folder, and two ways of naming one file (through a linked folder, say) share it.
class FileLock {
public:
    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();  // releases the lock

    // Takes the lock of the file at `target`, waiting while another write holds it. The folder
    // that holds `target` must exist; the lock folder is made when missing.
    static FileLock take(std::string_view lockFolder, const std::string& target);

    bool held() const { return m_fd >= 0; }
    // Why the lock could not be taken, as an errno value; 0 while it is held.
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

}  // namespace dayloom::host
