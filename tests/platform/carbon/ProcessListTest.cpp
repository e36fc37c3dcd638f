// The applications the Process Manager knows: this process and the copies of
// the same executable that run with the same settings folder. A copy is made
// with fork, which keeps the executable and the environment.
#include "carbon/processes/ProcessInformation.h"
#include "carbon/processes/ProcessList.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::set<pid_t> Listed() {
    std::set<pid_t> pids;
    ProcessSerialNumber psn{0, kNoProcess};
    while (GetNextProcess(&psn) == noErr) pids.insert(pid_t(psn.lowLongOfPSN));
    return pids;
}

// A copy that waits until it is killed, at most half a minute.
pid_t StartCopy() {
    const pid_t child = fork();
    if (child == 0) {
        for (int i = 0; i < 300; ++i) usleep(100000);
        _exit(0);
    }
    return child;
}

void Stop(pid_t child) {
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
}

// Other cases of this test program may run beside it and count as copies
// too: the cases look only for this process and the copy they make.
TEST(ProcessListTest, ThisProcessAndItsCopiesAreTheApplications) {
    EXPECT_TRUE(Listed().count(getpid()));
    const pid_t copy = StartCopy();
    ASSERT_GT(copy, 0);
    const std::set<pid_t> listed = Listed();
    EXPECT_TRUE(listed.count(getpid()));
    EXPECT_TRUE(listed.count(copy));
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    const ProcessSerialNumber copyPSN{0, UInt32(copy)};
    ASSERT_EQ(GetProcessInformation(&copyPSN, &info), noErr);
    EXPECT_EQ(info.processType, UInt32('APPL'));
    EXPECT_EQ(info.processNumber.lowLongOfPSN, UInt32(copy));
    Stop(copy);
    EXPECT_FALSE(Listed().count(copy));
    EXPECT_EQ(GetProcessInformation(&copyPSN, &info), procNotFound);
}

TEST(ProcessListTest, OtherProgramsAndTheSystemAreNoApplications) {
    EXPECT_FALSE(carbon_internal::IsCopyOfThisProgram(1));
    const ProcessSerialNumber init{0, 1};
    ProcessInfoRec info{};
    EXPECT_EQ(GetProcessInformation(&init, &info), procNotFound);
    ProcessSerialNumber last{0, UInt32(getpid())};
    while (GetNextProcess(&last) == noErr) {
    }
    EXPECT_EQ(GetNextProcess(&last), procNotFound);
}

} // namespace
