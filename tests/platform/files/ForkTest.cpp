// Forks: data forks at 64-bit offsets, resource forks and Finder information
// in AppleDouble files that an independent parser reads, exchange and
// replacement.
#include "FilesTestSupport.h"

#include <cstring>
#include <sys/stat.h>

namespace {

using ForkTest = ScratchFolder;

HFSUniStr255 ResourceForkName() {
    HFSUniStr255 name;
    FSGetResourceForkName(&name);
    return name;
}

FSIORefNum Open(const FSRef& ref, bool resource, SInt8 permission) {
    HFSUniStr255 name = resource ? ResourceForkName() : HFSUniStr255{0, {}};
    FSIORefNum fork = 0;
    EXPECT_EQ(FSOpenFork(&ref, name.length, name.unicode, permission, &fork), noErr);
    return fork;
}

// Reads an AppleDouble file the way RFC 1740 lays it out; prints each entry
// as "id offset length" and then the hex of entries 2 and 9.
const char* kAppleDoubleParser = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
magic, version = struct.unpack('>II', data[:8])
assert magic == 0x00051607 and version == 0x00020000, 'not AppleDouble v2'
count, = struct.unpack('>H', data[24:26])
for i in range(count):
    eid, off, length = struct.unpack('>III', data[26 + 12 * i: 38 + 12 * i])
    print(eid, off, length, data[off:off + length].hex())
)";

TEST_F(ForkTest, DataForkMarkAndSizesPast4GiB) {
    WriteFile("big", "");
    FSRef ref = Ref("big");
    FSIORefNum fork = Open(ref, false, fsRdWrPerm);
    const SInt64 offset = 4294967296LL;
    char block[2048];
    std::memset(block, 0xA5, sizeof block);
    ByteCount actual = 0;
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, offset, sizeof block, block, &actual), noErr);
    SInt64 mark = 0, size = 0;
    FSGetForkPosition(fork, &mark);
    FSGetForkSize(fork, &size);
    EXPECT_EQ(mark, offset + 2048);
    EXPECT_EQ(size, offset + 2048);
    char back[4096];
    EXPECT_EQ(FSReadFork(fork, fsFromStart, offset - 2048, sizeof back, back, &actual), noErr);
    EXPECT_EQ(back[0], 0) << "the hole reads as zeros";
    EXPECT_EQ(back[2048], char(0xA5));
    EXPECT_EQ(FSReadFork(fork, fsAtMark, 0, 10, back, &actual), eofErr);
    EXPECT_EQ(actual, 0u);
    ASSERT_EQ(FSCloseFork(fork), noErr);
    struct stat st;
    stat(Path("big").c_str(), &st);
    EXPECT_LT(st.st_blocks * 512, 1 << 20) << "the file stays sparse";
    EXPECT_EQ(FSCloseFork(fork), rfNumErr);
}

TEST_F(ForkTest, OneWriterAtATimeAndReadersCannotWrite) {
    WriteFile("shared", "abc");
    FSRef ref = Ref("shared");
    FSIORefNum writer = Open(ref, false, fsRdWrPerm), reader = Open(ref, false, fsRdPerm), second = 0;
    EXPECT_EQ(FSOpenFork(&ref, 0, nullptr, fsWrPerm, &second), opWrErr);
    ByteCount actual;
    EXPECT_EQ(FSWriteFork(reader, fsFromStart, 0, 1, "x", &actual), wrPermErr);
    FSCloseFork(writer);
    FSCloseFork(reader);
}

TEST_F(ForkTest, AllocationReservesRoomWithoutChangingTheLength) {
    WriteFile("reserved", "");
    FSIORefNum fork = Open(Ref("reserved"), false, fsRdWrPerm);
    UInt64 actual = 0;
    ASSERT_EQ(FSAllocateFork(fork, kFSAllocAllOrNothingMask, fsFromStart, 0, 1 << 20, &actual), noErr);
    EXPECT_EQ(actual, UInt64(1 << 20));
    SInt64 size = -1;
    FSGetForkSize(fork, &size);
    EXPECT_EQ(size, 0);
    FSCloseFork(fork);
}

TEST_F(ForkTest, ResourceForkAndFinderInfoLiveInAnAppleDoubleFileOthersCanRead) {
    WriteFile("doc", "data fork");
    FSRef ref = Ref("doc");
    FSCatalogInfo info{};
    FileInfo finder{'TEXT', 'ttxt', kHasBundle, {0, 0}, 0};
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
    FSIORefNum fork = Open(ref, true, fsRdWrPerm);
    ByteCount actual;
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, 0, 5, "HELLO", &actual), noErr);
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, 5, 3, "abc", &actual), noErr);
    char back[8];
    ASSERT_EQ(FSReadFork(fork, fsFromStart, 0, 8, back, &actual), noErr);
    EXPECT_EQ(std::string(back, 8), "HELLOabc");
    FSCloseFork(fork);

    std::string out = RunPython(kAppleDoubleParser, {Path("._doc")});
    EXPECT_NE(out.find("9 50 32 5445585474747874200000000000000000"), std::string::npos) << out;
    EXPECT_NE(out.find("2 82 8 48454c4c4f616263"), std::string::npos) << out;
    EXPECT_EQ(ReadFile("doc"), "data fork");

    FSCatalogInfo again{};
    FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo | kFSCatInfoRsrcSizes, &again, nullptr, nullptr, nullptr);
    EXPECT_EQ(again.rsrcLogicalSize, 8u);
    FileInfo read;
    std::memcpy(&read, again.finderInfo, sizeof read);
    EXPECT_EQ(read.fileType, OSType('TEXT'));
    EXPECT_EQ(read.fileCreator, OSType('ttxt'));
    EXPECT_EQ(read.finderFlags, kHasBundle);
}

TEST_F(ForkTest, PartnerFollowsRenameMoveAndDelete) {
    WriteFile("a", "");
    FSRef ref = Ref("a");
    FSIORefNum fork = Open(ref, true, fsRdWrPerm);
    ByteCount actual;
    FSWriteFork(fork, fsFromStart, 0, 3, "rsr", &actual);
    std::vector<UniChar> name = Units("b");
    ASSERT_EQ(FSRenameUnicode(&ref, name.size(), name.data(), 0, nullptr), noErr);
    char back[3];
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 0, 3, back, &actual), noErr) << "an open fork follows its file";
    FSCloseFork(fork);
    EXPECT_TRUE(Exists("._b"));
    EXPECT_FALSE(Exists("._a"));
    ASSERT_EQ(FSDeleteObject(&ref), noErr);
    EXPECT_FALSE(Exists("._b"));
}

TEST_F(ForkTest, AForeignLayoutIsReadAndRewrittenKeepingItsEntries) {
    // Entries in another order, with a real-name entry (3) the layer does not use.
    std::string python = R"(
import struct, sys
entries = [(2, b'RSRC'), (3, b'name'), (9, b'F' * 32)]
header = struct.pack('>II16sH', 0x00051607, 0x00020000, b'', len(entries))
offset = len(header) + 12 * len(entries)
table, body = b'', b''
for eid, data in entries:
    table += struct.pack('>III', eid, offset + len(body), len(data))
    body += data
open(sys.argv[1], 'wb').write(header + table + body)
)";
    WriteFile("x", "");
    RunPython(python, {Path("._x")});
    FSRef ref = Ref("x");
    FSIORefNum fork = Open(ref, true, fsRdWrPerm);
    char back[4];
    ByteCount actual;
    ASSERT_EQ(FSReadFork(fork, fsFromStart, 0, 4, back, &actual), noErr);
    EXPECT_EQ(std::string(back, 4), "RSRC");
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, 4, 2, "++", &actual), noErr);
    FSCloseFork(fork);
    std::string out = RunPython(kAppleDoubleParser, {Path("._x")});
    EXPECT_NE(out.find(" 4 6e616d65"), std::string::npos) << out; // the name entry kept
    EXPECT_NE(out.find("2 "), std::string::npos);
    EXPECT_NE(out.find("525352432b2b"), std::string::npos) << out;
}

TEST_F(ForkTest, APartnerThatIsNotAppleDoubleIsNeverWrittenOver) {
    WriteFile("y", "");
    WriteFile("._y", "somebody's notes");
    FSRef ref = Ref("y");
    FSIORefNum fork = Open(ref, true, fsRdWrPerm);
    ByteCount actual;
    EXPECT_NE(FSWriteFork(fork, fsFromStart, 0, 2, "zz", &actual), noErr);
    FSCloseFork(fork);
    EXPECT_EQ(ReadFile("._y"), "somebody's notes");
}

class ExchangeTest : public ScratchFolder, public ::testing::WithParamInterface<bool> {};

TEST_P(ExchangeTest, ContentsSwapWhileNamesAndIdsStay) {
    FSTestingForceExchangeFallback(GetParam());
    WriteFile("target", "old contents");
    WriteFile("temp", "new contents");
    FSRef target = Ref("target"), temp = Ref("temp");
    FSIORefNum fork = Open(temp, true, fsRdWrPerm);
    ByteCount actual;
    FSWriteFork(fork, fsFromStart, 0, 3, "res", &actual);
    FSCloseFork(fork);
    FSCatalogInfo before{};
    FSGetCatalogInfo(&target, kFSCatInfoNodeID, &before, nullptr, nullptr, nullptr);

    ASSERT_EQ(FSExchangeObjects(&temp, &target), noErr);
    FSTestingForceExchangeFallback(false);
    EXPECT_EQ(ReadFile("target"), "new contents");
    EXPECT_EQ(ReadFile("temp"), "old contents");
    EXPECT_TRUE(Exists("._target"));
    EXPECT_FALSE(Exists("._temp"));
    FSCatalogInfo after{};
    HFSUniStr255 name;
    ASSERT_EQ(
        FSGetCatalogInfo(&target, kFSCatInfoNodeID | kFSCatInfoRsrcSizes, &after, &name, nullptr, nullptr),
        noErr);
    EXPECT_EQ(after.nodeID, before.nodeID);
    EXPECT_EQ(NameOf(name), "target");
    EXPECT_EQ(after.rsrcLogicalSize, 3u);
    ASSERT_EQ(FSDeleteObject(&temp), noErr);
    EXPECT_EQ(RunCommand("ls -A '" + Path() + "'"), "._target\ntarget\n");
}

INSTANTIATE_TEST_SUITE_P(KernelAndRenames, ExchangeTest, ::testing::Bool());

TEST_F(ForkTest, ReplacingAForkKeepsTheFileItsId) {
    WriteFile("doc", "before");
    FSRef ref = Ref("doc");
    FSCatalogInfo before{}, after{};
    FSGetCatalogInfo(&ref, kFSCatInfoNodeID, &before, nullptr, nullptr, nullptr);
    ASSERT_EQ(FSReplaceForkContents(&ref, 0, nullptr, "after!", 6), noErr);
    HFSUniStr255 rsrc = ResourceForkName();
    ASSERT_EQ(FSReplaceForkContents(&ref, rsrc.length, rsrc.unicode, "RF", 2), noErr);
    ASSERT_EQ(
        FSGetCatalogInfo(&ref, kFSCatInfoNodeID | kFSCatInfoRsrcSizes, &after, nullptr, nullptr, nullptr),
        noErr);
    EXPECT_EQ(after.nodeID, before.nodeID);
    EXPECT_EQ(after.rsrcLogicalSize, 2u);
    EXPECT_EQ(ReadFile("doc"), "after!");
    FSIORefNum fork = Open(ref, false, fsRdPerm);
    EXPECT_EQ(FSReplaceForkContents(&ref, 0, nullptr, "x", 1), fBsyErr);
    FSCloseFork(fork);
}

} // namespace
