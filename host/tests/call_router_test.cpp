/*
 * Checks routeCall against the application's real permission set and a table with a single
 * fileService, whose fileExists operation records the call and replies true. An allowed call must
 * reach that operation. Remote pages, another window and unlisted names are refused without
 * running anything. Listed names with no registered service or operation, and names without the
 * prefix, are not found. An operation that throws still yields a failure. Every route is checked
 * to produce exactly one answer.
 */
#include "call_router.hpp"

#include <gtest/gtest.h>

#include "dayloom/context/application_context.hpp"
#include "dayloom/context/operation_names.hpp"

namespace dayloom::host {
namespace {

namespace op = context::operations;

class CallRouterTest : public ::testing::Test {
protected:
    // Built once for the whole suite and shared by every test, since the set does not change.
    static void SetUpTestSuite() { permissions = context::buildApplicationContext().permissions; }

    CallRouterTest() {
        Service files{"fileService", {}};
        // Captures this so that ran records, in order, each operation that actually reached the
        // service.
        files.operations["fileExists"] = [this](const HostCall& call, Reply reply) {
            ran.push_back(call.operation);
            reply(succeed(true));
        };
        services.push_back(std::move(files));
    }

    // The default caller is the main window on the program's own page origin.
    Answer route(std::string_view name,
                 Caller caller = {"main", "main", context::PageOrigin::Own}) {
        HostCall call;
        call.operation = std::string(name);
        call.body = nlohmann::json::object();
        std::optional<Answer> answer;
        int answers = 0;
        // The reply counter proves routeCall answers exactly once, whether it refuses, fails to
        // find, forwards or catches a throw.
        routeCall(permissions, services, caller, call, [&](Answer a) {
            ++answers;
            answer = std::move(a);
        });
        EXPECT_EQ(answers, 1) << "every call gets exactly one answer";
        // value_or keeps the helper returning a failure when no answer came; the expectation above
        // has already reported it.
        return answer.value_or(fail("no answer"));
    }

    // Yields an empty text for a non-string value, so the find checks fail cleanly instead of
    // throwing.
    static std::string text(const Answer& answer) {
        const auto* t = std::get_if<std::string>(&answer.value);
        return t != nullptr ? *t : std::string();
    }

    static inline context::PermissionSet permissions;
    ServiceTable services;
    std::vector<std::string> ran;
};

TEST_F(CallRouterTest, AnAllowedCallReachesItsService) {
    const Answer answer = route(op::fileExists);
    EXPECT_TRUE(answer.ok);
    // ran holds call.operation, the full prefixed name, not the table key "fileExists".
    EXPECT_EQ(ran, std::vector<std::string>{std::string(op::fileExists)});
}

TEST_F(CallRouterTest, ARemotePageIsRefusedWithTheOperationsName) {
    const Answer answer = route(op::fileExists, {"main", "main", context::PageOrigin::Remote});
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(text(answer).find(op::fileExists), std::string::npos) << text(answer);
    EXPECT_TRUE(ran.empty());
}

TEST_F(CallRouterTest, AnotherWindowIsRefused) {
    EXPECT_FALSE(route(op::fileExists, {"other", "other", context::PageOrigin::Own}).ok);
    EXPECT_TRUE(ran.empty());
}

TEST_F(CallRouterTest, AnUnlistedOperationIsNotAllowed) {
    const std::string name = "host:windowService.setTitle";
    const Answer answer = route(name);
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(text(answer).find(name), std::string::npos);
}

TEST_F(CallRouterTest, AnAllowedNameWithoutAServiceOrOperationIsNotFound) {
    // Listed in the set, but this table registers no dialog service and the file service has
    // no such operation.
    const Answer noService = route(op::chooseFileToOpen);
    EXPECT_FALSE(noService.ok);
    // The failure names the missing service taken from the prefixed name.
    EXPECT_NE(text(noService).find("dialogService"), std::string::npos) << text(noService);
    const Answer noOperation = route(op::loadTextFile);
    EXPECT_FALSE(noOperation.ok);
    EXPECT_NE(text(noOperation).find(op::loadTextFile), std::string::npos) << text(noOperation);
}

TEST_F(CallRouterTest, ANameWithoutThePrefixIsNotFound) {
    const Answer answer = route("fileExists");
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(text(answer).find("fileExists"), std::string::npos);
}

TEST_F(CallRouterTest, AThrowingOperationStillGetsOneAnswer) {
    // Replaces the operation with one that throws before replying; the router must turn the
    // exception's message into the one failure answer.
    services.front().operations["fileExists"] = [](const HostCall&, Reply) {
        throw std::runtime_error("boom");
    };
    const Answer answer = route(op::fileExists);
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(text(answer).find("boom"), std::string::npos);
}

}  // namespace
}  // namespace dayloom::host
