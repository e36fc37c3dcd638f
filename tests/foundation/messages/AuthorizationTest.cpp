// Only the program's own helper may be run with rights, and nothing is
// granted ahead of running it: asking for rights runs it too.
#include "security/Authorization.h"
#include "security/SecurityTesting.h"
#include "src/foundation/system/UAuthorization.h"

#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
    // This path begins with the helper's full path, so a comparison of the beginning alone would
    // wrongly accept it.
    std::string helperWithSuffix = std::string(kPrivilegedHelperPath) + "2";
    const Case cases[] = {
        {kAuthorizationRightExecute, nullptr, errAuthorizationSuccess},
        {kAuthorizationRightExecute, kPrivilegedHelperPath, errAuthorizationSuccess},
        {kAuthorizationRightExecute, "/bin/sh", errAuthorizationDenied},
        {kAuthorizationRightExecute, helperWithSuffix.c_str(), errAuthorizationDenied},
        {"system.login.console", nullptr, errAuthorizationDenied},
    };
    for (const Case& c : cases) {
        // The item's value is the tool's path with its length, without the closing zero. A case
        // with no tool passes length 0 and a null value, which asks for the right without naming a
        // program. The cast is needed because the field is not const.
        AuthorizationItem item{c.name, c.tool ? std::string(c.tool).size() : 0, const_cast<char*>(c.tool), 0};
        AuthorizationRights rights{1, &item};
        EXPECT_EQ(AuthorizationCopyRights(ref, &rights, nullptr, 3, nullptr), c.expected) << c.name;
    }
    EXPECT_EQ(AuthorizationFree(ref, 0), errAuthorizationSuccess);
    // A null reference is reported as such, even though the rights are null as well.
    EXPECT_EQ(AuthorizationCopyRights(nullptr, nullptr, nullptr, 0, nullptr), errAuthorizationInvalidRef);
}

TEST(Authorization, OtherToolsNeverRun) {
    // The arguments are writable arrays because the call takes pointers to non-const char. The
    // list leaves out the tool's own name and ends with a null pointer.
    char arg[] = "-c";
    char command[] = "touch /tmp/kavor-should-not-exist";
    char* const arguments[] = {arg, command, nullptr};
    EXPECT_EQ(UAuthorization::ExecutePrivCmd("/bin/sh", arguments), errAuthorizationDenied);
}

bool IsRegularFile(const char* path) {
    // Because lstat does not follow links, a symbolic link does not count as a regular file, even
    // when it leads to one.
    struct stat info;
    return lstat(path, &info) == 0 && S_ISREG(info.st_mode);
}

TEST(Authorization, AuthenticatingWithoutTheHelperRefuses) {
    if (IsRegularFile(kPrivilegedHelperPath)) GTEST_SKIP() << "the helper is installed here and would ask";
    EXPECT_EQ(UAuthorization::Authenticate(), errAuthorizationToolExecuteFailure);
}

// Stand-ins for the launcher in a scratch folder, as pkexec behaves: handing
// over to the helper once the user is authorised, or answering for itself.
// The helpers are programs of the system that pass every check the installed
// helper must pass.
class AuthorizationRun : public ScratchFolderTest {
protected:
    AuthorizationRun() : ScratchFolderTest("kavor-authorization-test") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        // A skip in SetUp keeps the test body from running, but TearDown still runs. A system
        // where either program is only a link is skipped too.
        if (!IsRegularFile(kTrue) || !IsRegularFile(kBash)) GTEST_SKIP() << kTrue << " or " << kBash << " missing";
    }
    void TearDown() override {
        // The paths set by UseLauncher would otherwise stay in force for later tests and name
        // files in a folder this test has finished with.
        AuthorizationTestingSetPaths(nullptr, nullptr);
        ScratchFolderTest::TearDown();
    }

    // A launcher that notes its arguments, then does what body says.
    void UseLauncher(const char* helper, const std::string& body) {
        // In the script "$@" is the helper followed by its arguments. The log is appended to, so
        // it gathers a line for each launch in a test, and a missing log means that the launcher
        // was never started.
        WriteFile("launcher", "#!/bin/sh\necho \"$@\" >> '" + Path("launched") + "'\n" + body + "\n");
        chmod(Path("launcher").c_str(), 0755);
        AuthorizationTestingSetPaths(helper, Path("launcher").c_str());
    }

    static constexpr const char* kTrue = "/usr/bin/true";
    static constexpr const char* kBash = "/usr/bin/bash";
};

// The first launcher becomes the helper, which exits with 0. The other two never start it and
// answer with their own status: 126 counts as cancelled by the user, 127 as refused.
TEST_F(AuthorizationRun, AuthenticatingAsksThroughTheLauncher) {
    const struct {
        const char* launcher;
        OSStatus expected;
    } cases[] = {
        {"exec \"$@\"", errAuthorizationSuccess},
        {"exit 126", errAuthorizationCanceled},
        {"exit 127", errAuthorizationDenied},
    };
    for (const auto& c : cases) {
        UseLauncher(kTrue, c.launcher);
        EXPECT_EQ(UAuthorization::Authenticate(), c.expected) << c.launcher;
    }
    EXPECT_EQ(ReadFile("launched"), std::string(kTrue) + "\n" + kTrue + "\n" + kTrue + "\n")
        << "each time the helper alone, with no command";
}

// Here 126 and 127 come from bash after the launcher has handed over to it. They must count as
// failures of the tool, and not as the cancelled or denied that the same numbers mean when the
// launcher itself gives them.
TEST_F(AuthorizationRun, TheHelpersOwnStatusesAreItsFailures) {
    UseLauncher(kBash, "exec \"$@\"");
    const struct {
        const char* exit;
        OSStatus expected;
    } cases[] = {
        {"exit 0", errAuthorizationSuccess},
        {"exit 126", errAuthorizationToolExecuteFailure},
        {"exit 127", errAuthorizationToolExecuteFailure},
        {"exit 3", errAuthorizationToolExecuteFailure},
    };
    for (const auto& c : cases) {
        char option[] = "-c";
        // The string has to outlive the call, since the argument list points into its writable
        // buffer.
        std::string command = c.exit;
        char* const arguments[] = {option, command.data(), nullptr};
        EXPECT_EQ(UAuthorization::ExecutePrivCmd(kBash, arguments), c.expected) << c.exit;
    }
}

// Root's own copy of a system program, placed where others could replace it
// or a folder above it.
TEST_F(AuthorizationRun, AHelperOthersCouldReplaceNeverRuns) {
    if (getuid() != 0) GTEST_SKIP() << "only root can make a root-owned helper in a scratch folder";
    // Each row loosens one thing: the helper's folder for everybody, that folder for its group, a
    // folder one level higher while the nearest is closed, and last the helper file itself for its
    // group.
    const struct {
        const char* helper;
        mode_t helperMode;
        const char* folder;
        mode_t folderMode;
    } cases[] = {
        {"open/helper", 0755, "open", 0777},
        {"shared/helper", 0755, "shared", 0775},
        {"open-above/closed/helper", 0755, "open-above", 0777},
        {"closed/writable-helper", 0775, "closed", 0755},
    };
    for (const auto& c : cases) {
        std::string helper = Path(c.helper);
        Run("mkdir -p \"$(dirname '" + helper + "')\" && cp " + kTrue + " '" + helper + "'");
        // The modes are set after the copy because mkdir and cp apply the umask, which could take
        // away the very write bits under test.
        chmod(helper.c_str(), c.helperMode);
        chmod(Path(c.folder).c_str(), c.folderMode);
        // This launcher would succeed with any of these helpers, so the failure expected below can
        // only come from the check on the helper.
        UseLauncher(helper.c_str(), "exec \"$@\"");
        EXPECT_EQ(UAuthorization::Authenticate(), errAuthorizationToolExecuteFailure) << c.helper;
    }
    // The refusal must come before the launcher starts, so that the user is not asked about a
    // helper that will not run.
    EXPECT_FALSE(Exists("launched")) << ReadFile("launched");
}

} // namespace
