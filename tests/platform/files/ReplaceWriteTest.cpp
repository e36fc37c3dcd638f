// Replacing a fork when the file system takes no bytes at all. No file system
// at hand does that on demand, so this executable's own `write` stands in
// front of the C library's for the calls made here, and answers "nothing
// written" while a test asks it to.
#include "FilesTestSupport.h"

#include <atomic>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How many writes in a row take nothing; enough for a loop that retries to
// give up waiting, few enough for it to get through in the end.
std::atomic<int> sEmptyWrites{0};

} // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    if (count > 0 && sEmptyWrites > 0) {
        --sEmptyWrites;
        return 0;
    }
    return ssize_t(syscall(SYS_write, fd, bytes, count));
}

namespace {

using ReplaceWriteTest = ScratchFolder;

TEST_F(ReplaceWriteTest, AWriteThatTakesNothingFailsTheReplacementAndKeepsTheFile) {
    WriteFile("doc", "before");
    FSRef ref = Ref("doc");
    sEmptyWrites = 1000;
    OSErr err = FSReplaceForkContents(&ref, 0, nullptr, "after!", 6);
    sEmptyWrites = 0;
    EXPECT_EQ(err, ioErr);
    EXPECT_EQ(ReadFile("doc"), "before");
    EXPECT_EQ(RunCommand("ls -A '" + Path() + "'"), "doc\n") << "no partial replacement is left";
    EXPECT_EQ(FSReplaceForkContents(&ref, 0, nullptr, "after!", 6), noErr);
    EXPECT_EQ(ReadFile("doc"), "after!");
}

} // namespace
