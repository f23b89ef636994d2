// The copies that the pages keep of unsaved documents, so that the work outlives the end of a
// page's process or of the whole program. They lie in one folder that every window of the user
// shares: "<id>.json" is the copy of the window whose instance id is <id>, and "<id>.lock" is
// locked (flock) by that window's host for as long as it runs. A copy whose lock nobody holds
// belongs to a window that no longer runs; the next window that asks for its copy adopts it.
#pragma once

#include <optional>
#include <string>

#include "host_call.hpp"

namespace dayloom::host {

// An open file descriptor, closed when its owner goes.
class OwnedFd {
public:
    explicit OwnedFd(int fd = -1) : m_fd(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd();
    int get() const { return m_fd; }

private:
    int m_fd;
};

// This host's claim on an instance id: while the lock is held, no other window takes its copy.
struct RecoveryInstance {
    std::string folder;
    std::string id;
    OwnedFd lock;
};

// One host's recovery state: the folder (empty when the user's data folder is unknown) and its
// instance, taken at the first claim and kept until the process ends, across page reloads.
struct RecoverySession {
    std::string folder;
    std::optional<RecoveryInstance> instance;
};

// claimRecoveryCopy: takes the session's instance at the first call, creating the folder, and
// answers {path, found}: where this window keeps its copy, and whether a copy is there now,
// either its own (its page was loaded again) or one of a window that no longer runs, which it
// adopts by renaming that copy to its own path (the newest of them, when there are several).
// Lock files of windows that no longer run and left no copy are removed on the way.
Answer claimRecoveryCopy(RecoverySession& session);

// removeRecoveryCopy: removes this window's copy when there is one.
Answer removeRecoveryCopy(const RecoverySession& session);

// setRecoveryCopyAside: renames this window's copy, one that its page could not read, to a name
// that no window adopts, beside it, and answers that path. The bytes stay as they were.
Answer setRecoveryCopyAside(const RecoverySession& session);

}  // namespace dayloom::host
