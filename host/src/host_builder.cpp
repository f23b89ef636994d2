#include "host_builder.hpp"

#include <algorithm>

namespace dayloom::host {

HostBuilder createHostBuilder() { return HostBuilder{drawChannelKey(), {}}; }

void registerService(HostBuilder& builder, ServiceRegistration service) {
    std::erase_if(builder.services, [&](const ServiceRegistration& registered) {
        return registered.name == service.name;
    });
    builder.services.push_back(std::move(service));
}

}  // namespace dayloom::host
