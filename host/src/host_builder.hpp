#pragma once

#include <string>
#include <vector>

#include "channel_wire.hpp"

namespace dayloom::host {

// The script a service adds to every page, if any.
enum class PageScript { None, Dialog, LinkOpener };

struct ServiceRegistration {
    std::string name;
    PageScript pageScript = PageScript::None;
};

// What start-up collects before the context exists: this start's channel key and the ordered
// list of registered services.
struct HostBuilder {
    ChannelKey channelKey;
    std::vector<ServiceRegistration> services;
};

// A builder with a freshly drawn key and no services.
HostBuilder createHostBuilder();

// Registering a name again replaces the earlier registration and moves it to the end, so a
// name occurs at most once.
void registerService(HostBuilder& builder, ServiceRegistration service);

}  // namespace dayloom::host
