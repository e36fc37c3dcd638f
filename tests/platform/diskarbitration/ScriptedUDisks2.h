// A scripted udisks2 (python3-dbusmock) on a private system bus, for the
// tests of what this program asks the daemon and makes of its answers.
#pragma once

#include "tests/support/ScratchFolderTest.h"

#include <csignal>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

class ScriptedUDisks2Test : public ScratchFolderTest {
protected:
    static constexpr const char* kPython = "/usr/bin/python3";

    explicit ScriptedUDisks2Test(const char* prefix) : ScratchFolderTest(prefix) {}

    // Empty, or why the daemon cannot be scripted here.
    std::string Missing() const {
        int status = 0;
        RunCommand(std::string(kPython) + " -c 'import dbusmock' 2>/dev/null && command -v dbus-daemon gdbus >/dev/null",
                   &status);
        return status == 0 ? std::string() : "python3-dbusmock, dbus-daemon or gdbus missing";
    }

    // Starts a private bus that stands for the system bus.
    bool StartBus() {
        std::string out = RunCommand("dbus-daemon --session --fork --print-address=1 --print-pid=1");
        std::istringstream lines(out);
        std::getline(lines, fAddress);
        lines >> fBusPid;
        if (fAddress.empty() || fBusPid <= 0) return false;
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", fAddress.c_str(), 1);
        return true;
    }

    // Starts the daemon from the template's Python text on that bus.
    bool StartDaemon(const std::string& templateText) {
        WriteFile("udisks2.py", templateText);
        fMockPid = Spawn({kPython, "-m", "dbusmock", "--system", "-l", Path("calls.log"), "--template",
                          Path("udisks2.py")});
        int status = -1;
        RunCommand("gdbus wait --system --timeout 20 org.freedesktop.UDisks2", &status);
        return status == 0;
    }

    void TearDown() override {
        if (fMockPid > 0) {
            ::kill(fMockPid, SIGTERM);
            ::waitpid(fMockPid, nullptr, 0);
        }
        if (fBusPid > 0) ::kill(fBusPid, SIGTERM);
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        ScratchFolderTest::TearDown();
    }

    std::string Calls() { return ReadFile("calls.log"); }

private:
    static pid_t Spawn(const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
    }

    std::string fAddress;
    pid_t fBusPid = -1, fMockPid = -1;
};
