// Tests of what the desktop's Secret Service keeps run inside a session of
// their own: the test executable runs again, filtered to those tests, under
// dbus-run-session with a freshly unlocked keyring daemon, in private HOME
// and XDG folders, so no user's keyring is ever touched.
//
// A test meant for the session begins with KAVOR_REQUIRE_SECRET_SESSION();
// a launcher test calls RunInSecretServiceSession with their filter.
#pragma once

#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

inline constexpr char kSecretSessionVariable[] = "KAVOR_SECRET_SESSION";

inline bool InSecretServiceSession() {
    return getenv(kSecretSessionVariable) != nullptr;
}

#define KAVOR_REQUIRE_SECRET_SESSION()                                                                          \
    do {                                                                                                        \
        if (!InSecretServiceSession())                                                                          \
            GTEST_SKIP() << "runs inside the private Secret Service session that its launcher test starts";    \
    } while (0)

// The tools the session needs that this machine lacks; empty when all are there.
inline std::string MissingSecretServiceTools() {
    std::string missing;
    for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon", "secret-tool"}) {
        if (RunCommand(std::string("command -v ") + tool + " >/dev/null 2>&1 && echo yes") != "yes\n")
            missing += std::string(missing.empty() ? "" : ", ") + tool;
    }
    return missing;
}

// Runs the tests matching filter in a new session whose private folders lie
// in root; their output. The run is expected to pass with no test skipped.
inline void RunInSecretServiceSession(const std::string& root, const std::string& filter) {
    std::string missing = MissingSecretServiceTools();
    if (!missing.empty())
        GTEST_SKIP() << "no Secret Service can be started here (missing " << missing << ")";
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    std::string command =
        "mkdir -p '" + root + "' && cd '" + root + "' && mkdir -p home config data cache run && chmod 700 run && " +
        "env -u DBUS_SESSION_BUS_ADDRESS -u GNOME_KEYRING_CONTROL HOME='" + root + "/home' XDG_CONFIG_HOME='" + root +
        "/config' XDG_DATA_HOME='" + root + "/data' XDG_CACHE_HOME='" + root + "/cache' XDG_RUNTIME_DIR='" + root +
        "/run' " + kSecretSessionVariable + "=1 timeout 90 dbus-run-session -- sh -c " +
        "'printf %s kavor-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
        "exec \"$0\" --gtest_filter=\"$1\"' '" +
        self + "' '" + filter + "' 2>&1";
    int status = -1;
    std::string output = RunCommand(command, &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
    EXPECT_EQ(output.find("Running 0 tests"), std::string::npos) << output;
}
