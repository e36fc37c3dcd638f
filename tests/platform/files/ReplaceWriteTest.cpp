// Writing when the file system takes no bytes at all. No file system at hand
// does that on demand, so this executable's own `write` and `pwrite` stand in
// front of the C library's for the calls made here, and answer "nothing
// written" while a test asks them to.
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

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    if (count > 0 && sEmptyWrites > 0) {
        --sEmptyWrites;
        return 0;
    }
    return ssize_t(syscall(SYS_pwrite64, fd, bytes, count, offset));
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

// Both forks: the data fork is written in place, the resource fork inside the
// AppleDouble partner; neither may spin on a write that takes nothing.
TEST_F(ReplaceWriteTest, AForkWriteThatTakesNothingFailsWithoutSpinning) {
    WriteFile("doc", "");
    FSRef ref = Ref("doc");
    HFSUniStr255 rsrc;
    FSGetResourceForkName(&rsrc);
    for (bool resource : {false, true}) {
        SCOPED_TRACE(resource ? "resource fork" : "data fork");
        FSIORefNum fork = 0;
        ASSERT_EQ(FSOpenFork(&ref, resource ? rsrc.length : 0, resource ? rsrc.unicode : nullptr, fsRdWrPerm, &fork),
                  noErr);
        ByteCount actual = 99;
        sEmptyWrites = 1000;
        OSErr err = FSWriteFork(fork, fsFromStart, 0, 6, "after!", &actual);
        sEmptyWrites = 0;
        EXPECT_EQ(err, ioErr);
        EXPECT_EQ(actual, 0u);
        EXPECT_EQ(FSCloseFork(fork), noErr);
    }
}

} // namespace
