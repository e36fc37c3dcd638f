// Only the program's own helper may be run with rights, and nothing is
// granted ahead of running it.
#include "security/Authorization.h"
#include "src/foundation/UAuthorization.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Authorization, OnlyTheAdministratorRightForTheHelperIsGranted) {
    AuthorizationRef ref = nullptr;
    ASSERT_EQ(AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &ref),
              errAuthorizationSuccess);
    struct Case {
        const char* name;
        const char* tool;
        OSStatus expected;
    };
    std::string helperWithSuffix = std::string(kPrivilegedHelperPath) + "2";
    const Case cases[] = {
        {kAuthorizationRightExecute, nullptr, errAuthorizationSuccess},
        {kAuthorizationRightExecute, kPrivilegedHelperPath, errAuthorizationSuccess},
        {kAuthorizationRightExecute, "/bin/sh", errAuthorizationDenied},
        {kAuthorizationRightExecute, helperWithSuffix.c_str(), errAuthorizationDenied},
        {"system.login.console", nullptr, errAuthorizationDenied},
    };
    for (const Case& c : cases) {
        AuthorizationItem item{c.name, c.tool ? std::string(c.tool).size() : 0, const_cast<char*>(c.tool), 0};
        AuthorizationRights rights{1, &item};
        EXPECT_EQ(AuthorizationCopyRights(ref, &rights, nullptr, 3, nullptr), c.expected) << c.name;
    }
    EXPECT_EQ(AuthorizationFree(ref, 0), errAuthorizationSuccess);
    EXPECT_EQ(AuthorizationCopyRights(nullptr, nullptr, nullptr, 0, nullptr), errAuthorizationInvalidRef);
}

TEST(Authorization, OtherToolsNeverRun) {
    char arg[] = "-c";
    char command[] = "touch /tmp/kavor-should-not-exist";
    char* const arguments[] = {arg, command, nullptr};
    EXPECT_EQ(UAuthorization::ExecutePrivCmd("/bin/sh", arguments), errAuthorizationDenied);
    EXPECT_EQ(UAuthorization::Authenticate(), errAuthorizationSuccess);
}

} // namespace
