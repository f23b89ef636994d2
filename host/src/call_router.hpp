#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dayloom/context/permission_set.hpp"
#include "host_call.hpp"

namespace dayloom::host {

// The body of one host operation. It answers through `reply`, at once or later from the main
// thread, exactly once. The call stays alive until it has been answered, so a body may keep a
// reference to it (a large body need not be copied) for as long as it has not replied.
using Operation = std::function<void(const HostCall& call, Reply reply)>;

struct Service {
    std::string name;
    std::map<std::string, Operation, std::less<>> operations;
};

using ServiceTable = std::vector<Service>;

// Who makes a call: the window and web view that show the calling page, and whether the page
// is one of the program's own.
struct Caller {
    std::string_view windowLabel;
    std::string_view webViewLabel;
    context::PageOrigin origin = context::PageOrigin::Own;
};

// Decides a call with the permission set and hands an allowed call to its service; refused,
// unknown and failing calls are answered with their texts, never dropped.
void routeCall(const context::PermissionSet& permissions, const ServiceTable& services,
               const Caller& caller, const HostCall& call, const Reply& reply);

}  // namespace dayloom::host
