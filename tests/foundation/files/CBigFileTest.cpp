// CBigFile: the mark and the dirty state at offsets past 4 GiB in sparse
// files, opening and closing, the classic primitives' 32-bit cut, and a safe
// save that leaves the old file whole when the new one fails.
#include "FileTestSupport.h"

#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/CHFSFileIOPrimitives.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "tests/support/FailureCode.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

using CBigFileTest = FileTest;

TEST_F(CBigFileTest, MarkAndDirtyPast4GiB) {
    CBigFile file(Spec("image"), true);
    file.CreateNew('ZAv3', 'DIMG');
    file.Open(fsRdWrPerm);
    EXPECT_FALSE(file.IsDirty());
    char block[2048];
    std::memset(block, 0x5A, sizeof block);
    // The offset is 2^32, the first that doesn't fit in 32 bits. Mark and length end 2048 bytes
    // after it, and WriteSome carries on from the mark.
    file.Write(block, 2048, Int64(4294967296LL));
    EXPECT_EQ(file.GetMark(), Int64(4294969344LL));
    EXPECT_TRUE(file.IsDirty());
    EXPECT_EQ(file.GetLength(), Int64(4294969344LL));
    file.WriteSome(block, 2048);
    EXPECT_EQ(file.GetMark(), Int64(4294971392LL));

    char back[2048];
    file.SetMark(Int64(4294967296LL));
    file.ReadSome(back, 2048);
    EXPECT_EQ(std::memcmp(back, block, 2048), 0);
    file.Read(back, 0, Int64(12345));
    EXPECT_EQ(file.GetMark(), Int64(12345)) << "an empty read moves only the mark";
    EXPECT_EQ(CodeOf([&] { file.Read(back, -1, Int64(0)); }), paramErr);
    // This offset is exactly the file's length, so there is not one byte to read.
    EXPECT_EQ(CodeOf([&] { file.Read(back, 10, Int64(4294971392LL)); }), eofErr);
    file.Close();
    EXPECT_TRUE(file.IsDirty()) << "dirty stays until the next open";
    file.Close();
    // The length is over 4 GiB, but 4096 bytes were written, so less than 1 MiB may be taken up on
    // disk.
    EXPECT_LT(Allocated("image"), 1 << 20) << "sparse";

    file.Open(fsRdPerm);
    EXPECT_FALSE(file.IsDirty());
    file.SetMark(Int64(99));
    // There is no Close before this second Open, and the mark set to 99 must still be gone.
    file.Open(fsRdPerm);
    EXPECT_EQ(file.GetMark(), Int64(0)) << "opening again starts over";
    file.Close();
}

TEST_F(CBigFileTest, LengthAllocationAndTheResourceFork) {
    CBigFile file(true, true);
    file.Specify(Spec("data"));
    file.CreateNew(0, 0);
    file.Open(fsRdWrPerm);
    // Allocate reserves room without changing the length; it is SetLength that moves the end of
    // the file.
    file.Allocate(Int64(1 << 20));
    EXPECT_EQ(file.GetLength(), Int64(0));
    file.SetLength(Int64(4096));
    EXPECT_EQ(file.GetLength(), Int64(4096));
    EXPECT_EQ(file.SetUseCache(false), 1);
    char text[] = "fork";
    // The data fork is still open at this point. From here on the object writes to the resource
    // fork, and the 4096 bytes of the data fork stay as they were.
    file.OpenResFork(fsRdWrPerm);
    file.Write(text, 4, Int64(0));
    file.Close();
    EXPECT_EQ(UFSSpec::GetLength(Spec("data"), true), Int64(4));
    EXPECT_EQ(UFSSpec::GetLength(Spec("data"), false), Int64(4096));
    EXPECT_EQ(CodeOf([&] { file.GetLength(); }), rfNumErr) << "nothing is open";
    CBigFile missing(Spec("missing"), true);
    EXPECT_EQ(CodeOf([&] { missing.Open(fsRdPerm); }), fnfErr);
    EXPECT_FALSE(missing.IsOpen());
}

TEST_F(CBigFileTest, FileInfoFollowsARenameWhileOpen) {
    WriteFile("before", "x");
    CBigFile file(Spec("before"), true);
    file.Open(fsRdPerm);
    // The rename goes past the object, which was given the old name. UpdateFileInfo must still
    // find the file and take up its new name.
    ASSERT_EQ(rename(Path("before").c_str(), Path("after").c_str()), 0);
    FSRef ref = Spec("after").GetFSRef();
    (void)ref;
    EXPECT_EQ(file.UpdateFileInfo(), noErr);
    EXPECT_EQ(Text(file.GetName()), "after");
}

TEST_F(CBigFileTest, ClassicPrimitivesCutOffsetsTo32Bits) {
    WriteFile("classic", std::string(16, '.'));
    CHFSFileIOPrimitives& classic = CHFSFileIOPrimitives::cHFSFileIOPrimitives;
    short fork = classic.OpenFile(Spec("classic"), fsRdWrPerm, false);
    char mark = '#';
    // The low 32 bits of the offset are 5, so the '#' lands on index 5 and the file keeps its 16
    // bytes. In the same way the length set below becomes 8.
    classic.DoFileIO(fork, &mark, 1, Int64(4294967296LL + 5), true, true);
    EXPECT_EQ(classic.GetEOF(fork), Int64(16));
    classic.SetEOF(fork, Int64(4294967296LL + 8));
    EXPECT_EQ(classic.GetEOF(fork), Int64(8));
    classic.CloseFile(fork);
    EXPECT_EQ(ReadFile("classic"), ".....#..");
}

// Saves contents the safe way: into a new temporary file on the same volume,
// which then takes the place of the old one.
void SafeSave(const TFSSpec& target, const std::string& contents, bool failMidway) {
    // FSExchangeObjects works within one volume, so the temporary file must be on the target's.
    TFSSpec temp = UFSSpec::TempFileSpec(target.GetVolume());
    CBigFile file(temp, true);
    file.CreateNew('ZAv3', 'ZaZA');
    try {
        file.Open(fsRdWrPerm);
        // Writing in two halves lets a failure come when part of the new contents is already
        // written. For 13 bytes the halves are 6 and 7, the second starting at offset 6.
        file.Write(const_cast<char*>(contents.data()), long(contents.size() / 2), Int64(0));
        if (failMidway) file.Write(nullptr, -1, Int64(0)); // the platform refuses: the save fails here
        file.Write(const_cast<char*>(contents.data()) + contents.size() / 2,
                   long(contents.size() - contents.size() / 2), Int64(contents.size() / 2));
        file.Close();
    } catch (...) {
        // The file is closed before ThrowOut removes it from disk. The bare throw passes the
        // original exception on, so the caller sees its code.
        file.Close();
        file.ThrowOut();
        throw;
    }
    // Both files must exist for the exchange. Afterwards temp names the old contents, so the
    // Delete drops those, while the target keeps its node ID.
    FSRef from = temp.GetFSRef(), to = target.GetFSRef();
    if (OSErr err = FSExchangeObjects(&from, &to)) LException::Throw(err);
    UFSSpec::Delete(temp, true);
}

TEST_F(CBigFileTest, ASafeSaveKeepsTheOldFileWhenTheNewOneFails) {
    WriteFile("Document", "old contents");
    TFSSpec doc = Spec("Document");
    UInt32 id = doc.GetNodeID();
    EXPECT_EQ(CodeOf([&] { SafeSave(doc, "new contents!", true); }), paramErr);
    EXPECT_EQ(ReadFile("Document"), "old contents");
    // ls -A lists hidden names too, so empty output means that the temporary folder holds nothing
    // at all.
    EXPECT_EQ(RunCommand("ls -A '" + Path("Kavor-" + std::to_string(geteuid())) + "'"), "") << "no leftovers";
    SafeSave(doc, "new contents!", false);
    EXPECT_EQ(ReadFile("Document"), "new contents!");
    EXPECT_EQ(doc.GetNodeID(), id);
    EXPECT_EQ(RunCommand("ls -A '" + Path("Kavor-" + std::to_string(geteuid())) + "'"), "");
}

} // namespace
