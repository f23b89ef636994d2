#include "lib.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "build_variant.hpp"
#include "close_request.hpp"
#include "dayloom/context/operation_names.hpp"
#include "graphics_devices.hpp"
#include "page_channel.hpp"
#include "page_scheme.hpp"
#include "page_serving.hpp"
#include "painting_mode.hpp"
#include "services.hpp"
#include "startup_thread.hpp"

namespace dayloom::host {
namespace {

constexpr std::string_view contextFailureMessage =
    "the generated application context failed during its creation";
constexpr std::string_view runFailureMessage = "error while running the application";
constexpr int kFatalStatus = 101;

[[noreturn]] void exitFatal(const std::string& report) {
    std::fprintf(stderr, "%s\n", report.c_str());
    std::exit(kFatalStatus);
}

context::ApplicationContext startupThreadBody() { return context::buildApplicationContext(); }

// The pages are dark throughout; the program's own GTK windows, its file choosers and message
// boxes among them, take the dark variant of the desktop's theme to match instead of opening
// light beside them.
void preferDarkTheme() {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
}

// The Linux form of the missing-runtime box: the web view's helper processes could not run.
void showMissingRuntimeDialog() {
    GtkWidget* box = gtk_message_dialog_new(
        nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
        "Could not find the WebKitGTK web view runtime.\n\n"
        "Make sure it is installed: on Debian the package libwebkit2gtk-4.1-0 provides it.\n\n"
        "It may be installed for another user or architecture, but it is not available to "
        "this program.");
    gtk_window_set_title(GTK_WINDOW(box), "Error");
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

[[noreturn]] void exitSetupFailure(const std::string& error, bool runtimeMissing) {
    std::fprintf(stderr, "Failed to setup app: %s\n", error.c_str());
    if (runtimeMissing) showMissingRuntimeDialog();
    std::exit(kFatalStatus);
}

Service registeredService(Host& host, const ServiceRegistration& registration) {
    if (registration.name == context::services::file) return fileServiceFor(host);
    if (registration.name == context::services::dialog) return dialogServiceFor(host);
    return openerServiceFor(host);
}

// Why the web view's process ended, as the log line tells it.
std::string_view terminationReason(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "it crashed or was killed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "it used more memory than it may";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return "it was ended on request";
    }
    return "for a reason WebKit does not name";
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                            gpointer data) {
    Host& host = *static_cast<Host*>(data);
    // Before the first page has loaded, an ended web process means the runtime cannot run.
    if (!host.firstPageLoaded) {
        exitSetupFailure(reason == WEBKIT_WEB_PROCESS_CRASHED
                             ? "the web view's process ended before the first page was shown"
                             : "the web view's process ran out of memory before the first page",
                         true);
    }
    const std::string why(terminationReason(reason));
    // A page that takes its process down again before it is back would do so for ever, at the
    // cost of a process start each time.
    if (host.reloadingPage) {
        std::fprintf(stderr,
                     "dayloom: the web view's process ended again before the page was back (%s); "
                     "the page is not reloaded again\n",
                     why.c_str());
        return;
    }
    std::fprintf(stderr, "dayloom: the web view's process ended (%s); reloading the page\n",
                 why.c_str());
    host.reloadingPage = true;
    webkit_web_view_reload(host.main.webView);
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    Host& host = *static_cast<Host*>(data);
    if (event == WEBKIT_LOAD_STARTED) dropSubscriptions(host);
    if (event == WEBKIT_LOAD_FINISHED) host.reloadingPage = false;
    if (event == WEBKIT_LOAD_FINISHED && !host.firstPageLoaded) {
        host.firstPageLoaded = true;
        variant::firstPageLoaded(host);
    }
}

void onSizeAllocate(GtkWidget*, GdkRectangle*, gpointer data) {
    notifyWindowResized(*static_cast<Host*>(data));
}

void onFirstTurn(gpointer data) {
    Host& host = *static_cast<Host*>(data);
    if (host.main.window == nullptr && !openMainWindow(host)) {
        exitSetupFailure("the web view could not be created", true);
    }
}

}  // namespace

void runInPage(Host& host, const std::string& script) {
    if (host.main.webView == nullptr) return;
    webkit_web_view_evaluate_javascript(host.main.webView, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

bool openMainWindow(Host& host) {
    const context::WindowConfig& config = host.context.config.windows.front();
    const WebViewSetup setup{host.webContext, host.contentManager,
                             variant::webViewControlledByAutomation()};
    if (!createMainWindow(host.main, config, host.context.windowIcon, setup)) return false;
    lockWebViewToOrigin(host.main.webView, std::string(kPageOrigin));
    g_signal_connect(host.main.webView, "web-process-terminated",
                     G_CALLBACK(onWebProcessTerminated), &host);
    g_signal_connect(host.main.webView, "load-changed", G_CALLBACK(onLoadChanged), &host);
    g_signal_connect(host.main.window, "size-allocate", G_CALLBACK(onSizeAllocate), &host);
    routeCloseRequestsToPage(host);
    g_signal_connect(host.main.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto& host = *static_cast<Host*>(data);
                         host.main.window = nullptr;
                         host.main.webView = nullptr;
                         gtk_main_quit();
                     }),
                     &host);
    // The client router takes the address as the route, so the start page "index.html" opens
    // as the route "/" that it is served for.
    std::string page = config.url;
    if (page.ends_with("index.html"))
        page.erase(page.size() - std::string_view("index.html").size());
    const std::string address = std::string(kPageOrigin) + "/" + page;
    webkit_web_view_load_uri(host.main.webView, address.c_str());
    if (config.visible) gtk_widget_show_all(GTK_WIDGET(host.main.window));
    if (config.maximized) gtk_window_maximize(host.main.window);
    if (config.focus) gtk_window_present(host.main.window);
    return true;
}

void runHost() {
    variant::closeRemoteInspection();
    HostBuilder builder = createHostBuilder();
    registerService(builder, {std::string(context::services::file), PageScript::None});
    registerService(builder, {std::string(context::services::dialog), PageScript::Dialog});
    registerService(builder, {std::string(context::services::opener), PageScript::LinkOpener});

    // Listing the graphics devices loads the system's GL drivers, tens of milliseconds; it runs
    // beside the context's build. Where no thread can be had it runs when it is asked for.
    std::future<std::vector<std::string>> devices =
        std::async(std::launch::async | std::launch::deferred, graphicsDeviceExtensions);

    std::optional<context::ApplicationContext> built;
    const StartupOutcome outcome = runOnStartupThread([&built] {
        try {
            built.emplace(startupThreadBody());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            throw;
        }
    });
    if (const auto* refused = std::get_if<ThreadNotCreated>(&outcome)) {
        exitFatal("unable to create thread with 8MiB stack: " + refused->systemError);
    }
    if (std::holds_alternative<ThreadEndedAbnormally>(outcome)) {
        std::fprintf(stderr, "%s\n", std::string(contextFailureMessage).c_str());
        std::_Exit(kFatalStatus);
    }

    // Set while no other thread runs, before the web process that reads it is started.
    if (shouldSwitchToCpuPainting(std::getenv(kCpuPaintingVariable), devices.get())) {
        g_setenv(kCpuPaintingVariable, "1", FALSE);
    }

    if (!gtk_init_check(nullptr, nullptr)) {
        exitFatal(std::string(runFailureMessage) + ": cannot open the display");
    }
    preferDarkTheme();
    if (built->config.windows.empty()) {
        exitFatal(std::string(runFailureMessage) + ": the configuration defines no window");
    }
    // The host lives until the process exits; nothing tears it down before that.
    auto* host = new Host();
    host->builder = std::move(builder);
    host->context = std::move(*built);
    host->main.label = host->context.config.windows.front().label;
    // The web view keeps no profile on disk: the program's only files are its own.
    host->webContext = webkit_web_context_new_ephemeral();
    servePagesFrom(host->webContext, host->context.files);
    closeNetworkTo(host->webContext);
    host->contentManager = webkit_user_content_manager_new();
    for (const ServiceRegistration& registration : host->builder.services) {
        host->services.push_back(registeredService(*host, registration));
    }
    host->services.push_back(pathServiceFor(*host));
    host->services.push_back(windowServiceFor(*host));
    host->services.push_back(eventServiceFor(*host));
    host->services.push_back(recoveryServiceFor(*host));
    openPageChannel(*host);
    variant::prepareWebContext(*host);

    g_idle_add_once(onFirstTurn, host);
    gtk_main();
    std::exit(0);
}

}  // namespace dayloom::host
