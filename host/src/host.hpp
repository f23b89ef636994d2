#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "call_router.hpp"
#include "dayloom/context/application_context.hpp"
#include "host_builder.hpp"
#include "main_window.hpp"

namespace dayloom::host {

// One page listener of a notification, as `subscribeWindowResized` registered it.
struct Subscription {
    std::uint32_t id = 0;
    std::string event;
    std::string targetLabel;
    std::uint32_t handler = 0;
};

// Everything the running host owns. Lives on the main thread from assembly to exit.
struct Host {
    HostBuilder builder;
    context::ApplicationContext context;
    WebKitWebContext* webContext = nullptr;
    WebKitUserContentManager* contentManager = nullptr;
    MainWindow main;
    ServiceTable services;
    std::vector<Subscription> subscriptions;
    std::uint32_t lastSubscriptionId = 0;
    int lastWidth = 0;
    int lastHeight = 0;
    bool firstPageLoaded = false;
    // Set from a reload after the web view's process ended until the page has loaded again.
    bool reloadingPage = false;
};

// Runs a script in the main window's page without waiting for its result.
void runInPage(Host& host, const std::string& script);

}  // namespace dayloom::host
