/*
 * Tests the permission set of the built application context and the checks around it. The set
 * holds 118 allowed entries sorted by name across thirteen services, and every grant names only
 * the "main" window pattern. checkOperation allows an entry only to the own page in a window
 * labelled exactly "main". The tests also cover the rejection texts, the global scopes of the file
 * and link-opener services, link matching against the opener's allow list, and how
 * splitOperationName divides "host:service.operation".
 */
#include "dayloom/context/permission_set.hpp"

#include <gtest/gtest.h>

#include <map>

#include "dayloom/context/application_context.hpp"
#include "dayloom/context/operation_names.hpp"

using namespace dayloom::context;

namespace {

// A context of its own, built once on first use and shared by every test in this file.
const PermissionSet& permissions() {
    static const ApplicationContext context = buildApplicationContext();
    return context.permissions;
}

// Passes "main" as both the window label and the web-view label, and the origin defaults to the
// own page.
CallDecision fromMainWindow(std::string_view name, PageOrigin origin = PageOrigin::Own) {
    return checkOperation(permissions(), name, "main", "main", origin);
}

// Turns an allowed decision into a placeholder rejection, so failure messages and reason checks
// can read a RejectedCall either way. An unexpected allowance shows as NotFound with the text
// "<allowed>".
const RejectedCall& rejection(const CallDecision& decision) {
    static const RejectedCall none{Rejection::NotFound, "<allowed>"};
    auto* rejected = std::get_if<RejectedCall>(&decision);
    return rejected ? *rejected : none;
}

}  // namespace

TEST(PermissionSet, Holds118EntriesInNameOrderAndNothingDenied) {
    EXPECT_EQ(permissions().allowed.size(), 118u);
    EXPECT_TRUE(permissions().denied.empty());
    EXPECT_TRUE(std::is_sorted(permissions().allowed.begin(), permissions().allowed.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
}

TEST(PermissionSet, CountsPerService) {
    std::map<std::string, int> counts;
    for (const auto& [name, grants] : permissions().allowed) {
        auto split = splitOperationName(name);
        ASSERT_TRUE(split) << name;
        ++counts[std::string(split->service)];
    }
    // The thirteen counts add up to the 118 entries checked above: 11+5+8+35+4+2+7+5+22+1+11+4+3 =
    // 118.
    std::map<std::string, int> expected{
        {"fileService", 11}, {"dialogService", 5},   {"pathService", 8},    {"windowService", 35},
        {"eventService", 4}, {"openerService", 2},   {"appInfoService", 7}, {"imageService", 5},
        {"menuService", 22}, {"resourceService", 1}, {"trayService", 11},   {"webViewService", 4},
    };
    expected.emplace("recoveryService", 3);
    EXPECT_EQ(counts, expected);
}

TEST(PermissionSet, GrantsAreForTheMainWindowOnlyWithRepeatsWhereGrantedTwice) {
    std::map<std::size_t, int> entriesByGrantCount;
    for (const auto& [name, grants] : permissions().allowed) {
        ++entriesByGrantCount[grants.size()];
        for (const PermissionGrant& grant : grants) {
            ASSERT_EQ(grant.windowPatterns.size(), 1u) << name;
            EXPECT_EQ(grant.windowPatterns[0].source, "main");
            EXPECT_TRUE(grant.webViewPatterns.empty());
        }
    }
    // 84 entries with one grant, 33 with two and 1 with three make 118 entries, holding 84 + 66 +
    // 3 = 153 grants. queryMaximized is the entry with three.
    EXPECT_EQ(entriesByGrantCount, (std::map<std::size_t, int>{{1, 84}, {2, 33}, {3, 1}}));
    EXPECT_EQ(permissions().allowed.at(std::string(operations::queryMaximized)).size(), 3u);
}

TEST(PermissionSet, EveryEntryIsAllowedToTheOwnPageInMainOnly) {
    for (const auto& [name, grants] : permissions().allowed) {
        // Each entry must pass from the own page in main and report all of its grants. It must
        // fail both for a remote page and for a window labelled "other".
        auto decision = fromMainWindow(name);
        ASSERT_TRUE(std::holds_alternative<AllowedCall>(decision)) << name;
        EXPECT_EQ(std::get<AllowedCall>(decision).grants.size(), grants.size()) << name;
        EXPECT_TRUE(std::holds_alternative<RejectedCall>(fromMainWindow(name, PageOrigin::Remote)));
        EXPECT_TRUE(std::holds_alternative<RejectedCall>(
            checkOperation(permissions(), name, "other", "other", PageOrigin::Own)));
    }
}

class CalledOperation : public testing::TestWithParam<std::string_view> {};

TEST_P(CalledOperation, IsAllowedToTheOwnPageInTheMainWindow) {
    auto decision = fromMainWindow(GetParam());
    ASSERT_TRUE(std::holds_alternative<AllowedCall>(decision)) << rejection(decision).message;
    const auto& call = std::get<AllowedCall>(decision);
    // The allowed call must report the same service and operation that splitting the name gives.
    auto expected = splitOperationName(GetParam()).value();
    EXPECT_EQ(call.service, expected.service);
    EXPECT_EQ(call.operation, expected.operation);
    EXPECT_FALSE(call.grants.empty());
}

// The operations that the pages and the host's page scripts send.
INSTANTIATE_TEST_SUITE_P(
    PermissionSet, CalledOperation,
    testing::Values(
        operations::fileExists, operations::makeDirectory, operations::loadTextFile,
        operations::storeTextFile, operations::queryFileIdentity, operations::chooseFileToOpen,
        operations::chooseFileToSave, operations::hostMessageBox, operations::hostConfirmBox,
        operations::resolveAppDataDirectory, operations::queryMaximized,
        operations::queryOuterPosition, operations::queryOuterSize, operations::maximizeWindow,
        operations::moveWindowTo, operations::resizeWindowTo, operations::beginWindowMove,
        operations::minimizeWindow, operations::toggleWindowMaximized, operations::closeWindow,
        operations::showWindowMenu, operations::subscribeWindowResized,
        operations::unsubscribeWindowResized, operations::openExternalLink));

// The three recovery-copy operations are the recoveryService entries counted above.
INSTANTIATE_TEST_SUITE_P(RecoveryCopies, CalledOperation,
                         testing::Values(operations::claimRecoveryCopy,
                                         operations::removeRecoveryCopy,
                                         operations::setRecoveryCopyAside));

TEST(PermissionSet, LoadTextFileFromTheOwnPageReachesTheFileService) {
    auto decision = fromMainWindow("host:fileService.loadTextFile");
    ASSERT_TRUE(std::holds_alternative<AllowedCall>(decision));
    const auto& call = std::get<AllowedCall>(decision);
    EXPECT_EQ(call.service, "fileService");
    EXPECT_EQ(call.operation, "loadTextFile");
    ASSERT_EQ(call.grants.size(), 1u);
}

struct RefusedCase {
    const char* what;
    std::string_view name;
    std::string_view window;
    PageOrigin origin;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class RefusedOperation : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOperation, IsNotAllowedWithATextNamingIt) {
    const RefusedCase& c = GetParam();
    auto decision = checkOperation(permissions(), c.name, c.window, c.window, c.origin);
    ASSERT_TRUE(std::holds_alternative<RejectedCall>(decision));
    EXPECT_EQ(rejection(decision).reason, Rejection::NotAllowed);
    // A name that carries the prefix but is refused gets NotAllowed and "<name> not allowed". Only
    // names without the prefix get NotFound.
    EXPECT_EQ(rejection(decision).message, std::string(c.name) + " not allowed");
}

// Window labels are matched exactly, so "Main" and "main2" fail. Names are matched whole and
// case-sensitively, so a changed case, a trailing space or the bare "host:" is refused as not
// allowed rather than not found.
INSTANTIATE_TEST_SUITE_P(
    PermissionSet, RefusedOperation,
    testing::Values(
        RefusedCase{"remote page in main", operations::loadTextFile, "main", PageOrigin::Remote},
        RefusedCase{"other window", operations::loadTextFile, "settings", PageOrigin::Own},
        RefusedCase{"window label differing in case", operations::closeWindow, "Main",
                    PageOrigin::Own},
        RefusedCase{"window label extending main", operations::closeWindow, "main2",
                    PageOrigin::Own},
        RefusedCase{"unlisted window operation", "host:windowService.setWindowTitle", "main",
                    PageOrigin::Own},
        RefusedCase{"name differing in case", "host:fileService.loadtextfile", "main",
                    PageOrigin::Own},
        RefusedCase{"service differing in case", "host:FileService.loadTextFile", "main",
                    PageOrigin::Own},
        RefusedCase{"prefix only", "host:", "main", PageOrigin::Own},
        RefusedCase{"trailing space", "host:fileService.loadTextFile ", "main", PageOrigin::Own}));

TEST(PermissionSet, RepeatedGrantsDecideLikeOne) {
    // queryMaximized holds three identical grants, loadTextFile one.
    for (std::string_view window : {"main", "other", ""}) {
        for (PageOrigin origin : {PageOrigin::Own, PageOrigin::Remote}) {
            auto repeated =
                checkOperation(permissions(), operations::queryMaximized, window, window, origin);
            auto single =
                checkOperation(permissions(), operations::loadTextFile, window, window, origin);
            // Only the variant index is compared. Three identical grants must admit and refuse
            // exactly where a single grant does, including for the empty window label.
            EXPECT_EQ(repeated.index(), single.index()) << window;
        }
    }
}

TEST(PermissionSet, TheWebViewLabelAloneDoesNotAdmitACall) {
    // No grant names a web-view pattern, so only the window's label counts.
    auto decision =
        checkOperation(permissions(), operations::loadTextFile, "other", "main", PageOrigin::Own);
    EXPECT_EQ(rejection(decision).reason, Rejection::NotAllowed);
}

TEST(PermissionSet, ScopePermissionNamesPassTheSetButNameNoOperation) {
    for (std::string_view name : {"host:fileService.appDirectoriesScope",
                                  "host:fileService.appDirectoriesRecursiveScope"}) {
        auto decision = fromMainWindow(name);
        ASSERT_TRUE(std::holds_alternative<AllowedCall>(decision)) << name;
        EXPECT_EQ(std::get<AllowedCall>(decision).service, "fileService");
        // The scope names pass checkOperation because they are in the allowed set. For them
        // operationNotFoundText gives the same "operation … not found" form used for names without
        // the prefix.
        EXPECT_EQ(operationNotFoundText(name), "operation " + std::string(name) + " not found");
    }
}

TEST(PermissionSet, NamesWithoutThePrefixDoNotExist) {
    // Without the exact lower-case "host:" prefix a name is NotFound for either origin, even from
    // the own page in main. "HOST:x.y" shows the prefix is case-sensitive.
    for (std::string_view name : {"loadTextFile", "fileService.loadTextFile", "", "HOST:x.y"}) {
        for (PageOrigin origin : {PageOrigin::Own, PageOrigin::Remote}) {
            auto decision = fromMainWindow(name, origin);
            EXPECT_EQ(rejection(decision).reason, Rejection::NotFound) << name;
            EXPECT_EQ(rejection(decision).message, "operation " + std::string(name) + " not found");
        }
    }
}

TEST(PermissionSet, ServiceNotFoundTextNamesTheService) {
    EXPECT_EQ(serviceNotFoundText("trayService"), "service trayService not found");
}

TEST(PermissionSet, GlobalScopesOfTheFileAndLinkServicesOnly) {
    // Only fileService and openerService have a global scope. The lookup is case-sensitive, and
    // "fileservice", other services and the empty name get nullptr.
    auto* file = serviceScopeFor(permissions(), "fileService");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(std::holds_alternative<FileScope>(*file));
    EXPECT_EQ(
        std::get<FileScope>(*file).allowPaths,
        (std::vector<std::string>{"$DOWNLOAD", "$DOWNLOAD/**", "$DOCUMENT", "$DOCUMENT/**", "**"}));
    EXPECT_TRUE(std::get<FileScope>(*file).denyPaths.empty());

    auto* opener = serviceScopeFor(permissions(), "openerService");
    ASSERT_NE(opener, nullptr);
    ASSERT_TRUE(std::holds_alternative<LinkOpenerScope>(*opener));
    EXPECT_EQ(std::get<LinkOpenerScope>(*opener).allowUrls,
              (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
    EXPECT_TRUE(std::get<LinkOpenerScope>(*opener).denyUrls.empty());

    for (std::string_view service : {"windowService", "dialogService", "fileservice", ""})
        EXPECT_EQ(serviceScopeFor(permissions(), service), nullptr) << service;
}

struct LinkCase {
    std::string_view url;
    bool admitted;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }

class LinkScope : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkScope, AdmitsWebMailAndTelephoneLinksOnly) {
    auto* scope = serviceScopeFor(permissions(), "openerService");
    ASSERT_NE(scope, nullptr);
    auto matcher = compileLinkOpenerScope(std::get<LinkOpenerScope>(*scope));
    ASSERT_TRUE(std::holds_alternative<LinkMatcher>(matcher));
    EXPECT_EQ(linkAdmitted(std::get<LinkMatcher>(matcher), GetParam().url), GetParam().admitted)
        << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    PermissionSet, LinkScope,
    testing::Values(LinkCase{"https://example.com/", true},
                    LinkCase{"https://user@host:8443/a/b/c?q=1&r=2#frag", true},
                    LinkCase{"http://localhost", true}, LinkCase{"http://10.0.0.1:80/x", true},
                    LinkCase{"mailto:someone@example.com?subject=Hi", true},
                    LinkCase{"tel:+44-20-7946-0000", true}, LinkCase{"file:///etc/passwd", false},
                    LinkCase{"ftp://example.com/a", false}, LinkCase{"javascript:alert(1)", false},
                    LinkCase{"data:text/html,x", false}, LinkCase{"HTTPS://example.com", false},
                    LinkCase{" https://x", false}, LinkCase{"https:/x", false},
                    LinkCase{"", false}));

TEST(PermissionSet, LinkRefusalTextNamesTheLink) {
    EXPECT_EQ(linkRefusedText("file:///etc/passwd"), "Not allowed to open url file:///etc/passwd");
}

TEST(OperationNames, SplitIntoServiceAndOperation) {
    auto name = splitOperationName("host:windowService.closeWindow");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->service, "windowService");
    EXPECT_EQ(name->operation, "closeWindow");
    // Each of these lacks the prefix, the dot, the service or the operation, and every one of
    // those parts must be present and non-empty.
    for (std::string_view bad : {"windowService.closeWindow", "host:windowService", "host:.x",
                                 "host:windowService.", "host:"})
        EXPECT_FALSE(splitOperationName(bad)) << bad;
}
