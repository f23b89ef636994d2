/*
 * Tests the application context built from the compiled-in sources: the host configuration's
 * identity, its single frameless main window, its security settings, the parsed development-server
 * address, the icon list and the product information. It also checks that the icon pixels and file
 * table are the constant data itself. A parameterised suite feeds bad source values to
 * buildApplicationContext and checks that the thrown ContextBuildError names the value, quotes it,
 * carries the parse error's message and names application_context.cpp.
 */
#include "dayloom/context/application_context.hpp"

#include <gtest/gtest.h>

using namespace dayloom::context;

namespace {

// The function-local static builds the context on the first call and shares it with every later
// test, so the build runs once per test program.
const ApplicationContext& context() {
    static const ApplicationContext built = buildApplicationContext();
    return built;
}

}  // namespace

TEST(ApplicationContext, CarriesTheIdentity) {
    const HostConfig& config = context().config;
    EXPECT_EQ(config.applicationIdentifier, "com.keswold.dayloom");
    EXPECT_EQ(config.productName, "Dayloom");
    EXPECT_EQ(config.version, "1.0.0");
    EXPECT_FALSE(config.globalHostInterface);
    EXPECT_FALSE(config.trayIcon);
}

TEST(ApplicationContext, DefinesTheOneFramelessMainWindow) {
    ASSERT_EQ(context().config.windows.size(), 1u);
    const WindowConfig& w = context().config.windows.front();
    EXPECT_EQ(w.label, "main");
    EXPECT_TRUE(w.create);
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Dayloom");
    EXPECT_EQ(w.width, 1280);
    EXPECT_EQ(w.height, 800);
    EXPECT_EQ(w.minWidth, 800);
    EXPECT_EQ(w.minHeight, 800);
    EXPECT_FALSE(w.maxWidth);
    EXPECT_FALSE(w.maxHeight);
    EXPECT_FALSE(w.x);
    EXPECT_FALSE(w.y);
    EXPECT_FALSE(w.center);
    EXPECT_FALSE(w.decorations);
    EXPECT_TRUE(w.shadow);
    EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
    EXPECT_TRUE(w.visible && w.focus && w.focusable);
    EXPECT_FALSE(w.maximized || w.fullscreen || w.transparent || w.skipTaskbar);
    EXPECT_FALSE(w.alwaysOnTop || w.alwaysOnBottom || w.visibleOnAllWorkspaces);
    EXPECT_FALSE(w.zoomHotkeysEnabled);
    EXPECT_FALSE(w.useHttpsScheme);
    EXPECT_TRUE(w.dragDropEnabled);
    EXPECT_FALSE(w.devtools);
    EXPECT_FALSE(w.javascriptDisabled);
    EXPECT_FALSE(w.incognito);
    EXPECT_FALSE(w.userAgent || w.proxyUrl || w.dataDirectory || w.backgroundColor);
    EXPECT_EQ(w.scrollBarStyle, ScrollBarStyle::Default);
}

TEST(ApplicationContext, ServesPagesWithoutPolicyOrAssetChannel) {
    const SecuritySettings& security = context().config.security;
    EXPECT_FALSE(security.contentSecurityPolicy);
    EXPECT_FALSE(security.developmentContentSecurityPolicy);
    EXPECT_FALSE(security.assetAccessEnabled);
    // The scope still holds "**" while asset access is off, so this pins the stored value, not any
    // effect it has.
    EXPECT_EQ(security.assetAccessScope, "**");
    EXPECT_TRUE(security.extraResponseHeaders.empty());
    EXPECT_FALSE(security.freezePrototype || security.channelIsolation);
}

TEST(ApplicationContext, ParsesTheDevelopmentServerAddress) {
    const Url& url = context().config.build.developmentServerUrl;
    EXPECT_EQ(url.scheme, "http");
    // parseUrl lower-cases the scheme and host, so these exact comparisons hold whatever case the
    // compiled-in address uses.
    EXPECT_EQ(url.host, "localhost");
    EXPECT_EQ(url.port, 5174);
}

TEST(ApplicationContext, ListsTheInstalledIcons) {
    const auto& icons = context().config.packaging.iconFiles;
    ASSERT_EQ(icons.size(), 7u);
    EXPECT_EQ(icons.front(), "icons/hicolor/16x16/apps/com.keswold.dayloom.png");
    EXPECT_EQ(icons.back(), "icons/hicolor/256x256/apps/com.keswold.dayloom.png");
}

TEST(ApplicationContext, CarriesTheProductInformation) {
    const ProductInfo& product = context().product;
    EXPECT_EQ(product.name, "Dayloom");
    EXPECT_EQ(product.version.major, 1u);
    EXPECT_EQ(product.version.minor, 0u);
    EXPECT_EQ(product.version.patch, 0u);
    EXPECT_TRUE(product.version.preRelease.empty());
    EXPECT_TRUE(product.version.build.empty());
    EXPECT_EQ(product.authors, "you");
    EXPECT_EQ(product.description, "Dayloom - A simple drag-and-drop scheduler");
    EXPECT_EQ(product.packageName, "dayloom-app");
}

TEST(ApplicationContext, RefersToTheConstantDataInPlace) {
    // Comparing data() pointers rather than contents shows the context views the constant tables
    // in place: a copy would hold equal bytes at a different address.
    EXPECT_EQ(context().windowIcon.rgba.data(), windowIcon().rgba.data());
    EXPECT_EQ(context().files.files.data(), embeddedFileTable().files.data());
    EXPECT_EQ(context().permissions.allowed.size(), 118u);
}

// One bad-input case: a name that labels the case in test output, the sources to build from, and
// substrings the error report must contain.
struct BadSource {
    const char* name;
    ParsedSources sources;
    std::vector<std::string> reportMentions;
};

// ctest lists a case by how it prints, as it does the cases of the other suites here.
void PrintTo(const BadSource& c, std::ostream* os) { *os << c.name; }

class BadCompiledInValue : public testing::TestWithParam<BadSource> {};

TEST_P(BadCompiledInValue, EndsTheBuildWithAReportOfTheParseError) {
    try {
        // Reaching the next line means the bad value was accepted.
        buildApplicationContext(GetParam().sources);
        FAIL() << "the context was built";
    } catch (const ContextBuildError& error) {
        std::string report = error.what();
        for (const std::string& part : GetParam().reportMentions)
            EXPECT_NE(report.find(part), std::string::npos) << report << " lacks " << part;
        // Besides the case's own substrings, every report must name application_context.cpp
        // followed by a colon.
        EXPECT_NE(report.find("application_context.cpp:"), std::string::npos) << report;
    }
}

// Each ParsedSources sets only the fields it names and leaves the rest at their defaults, so a
// case with one bad field isolates the parse step that fails.
INSTANTIATE_TEST_SUITE_P(
    ApplicationContext, BadCompiledInValue,
    testing::Values(
        BadSource{"DevelopmentServerAddress",
                  {.developmentServerAddress = "localhost:5174"},
                  {"development-server address", "\"localhost:5174\"", "URL has no authority"}},
        BadSource{"Version",
                  {.version = "1.0"},
                  {"product version", "\"1.0\"", "expected three dot-separated version numbers"}},
        BadSource{"WindowPattern",
                  {.grantWindowPattern = "[main"},
                  {"window pattern", "\"[main\"", "unclosed character class"}},
        // The address is parsed before the version, so its failure is the one reported.
        BadSource{"FirstFailureInBuildOrder",
                  {.developmentServerAddress = "", .version = ""},
                  {"development-server address"}}));
