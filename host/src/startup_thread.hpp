#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace dayloom::host {

// The kernel keeps at most 15 characters of a thread's name.
inline constexpr std::string_view startupThreadName = "build-gen-ctx";
inline constexpr std::size_t startupThreadStackBytes = 8 * 1024 * 1024;

struct ThreadNotCreated {
    std::string systemError;
};
struct ThreadEndedAbnormally {
    std::string reason;
};
struct ThreadFinished {};

using StartupOutcome = std::variant<ThreadFinished, ThreadNotCreated, ThreadEndedAbnormally>;

// Runs `body` on a thread of its own with an 8 MiB stack and waits for it. An exception that
// leaves the body counts as an abnormal end.
StartupOutcome runOnStartupThread(const std::function<void()>& body);

}  // namespace dayloom::host
