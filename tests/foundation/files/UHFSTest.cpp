// The volume utilities over the machine's real mounts.
#include "FileTestSupport.h"

#include "base/Clock.h"
#include "src/builders/hfs/UHFS.h"
#include "src/builders/hfs/UHFSExtras.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "tests/support/FailureCode.h"

#include <functional>
#include <sys/statvfs.h>

namespace {

using UHFSTest = FileTest;

// The root directory of a volume, named by fsRtDirID, has the mount point as its full path.
std::string PathOfVolume(short volume) {
    return Text(TFSSpec(volume, fsRtDirID).GetFullPath(kCFURLPOSIXPathStyle));
}

TEST_F(UHFSTest, GetVolumesListsTheMountsAndTheirSizes) {
    CArray volumes(sizeof(tVolume), 4);
    tVolume stale{};
    // The zeroed entry is there to be thrown away: the first item after the call must be the
    // volume at "/", so GetVolumes cannot just append to what the array held.
    volumes.Add(&stale);
    UHFSExtras::GetVolumes(volumes, false);
    ASSERT_GE(volumes.GetNumItems(), 1);
    tVolume first;
    // Items in a CArray are numbered from 1, as the loops below also rely on.
    volumes.GetArrayItem(&first, 1);
    EXPECT_EQ(PathOfVolume(first.vRefNum), "/");
    struct statvfs vfs;
    ASSERT_EQ(statvfs("/", &vfs), 0);
    // statvfs gives f_blocks in units of f_frsize, not f_bsize. The cast makes the product 64 bits
    // wide before it can overflow.
    EXPECT_EQ(first.totalBytes, Int64((long long)vfs.f_blocks * vfs.f_frsize));
    EXPECT_GT(first.name[0], 0);
    EXPECT_EQ(Text(TCFString(first.name)), Text(UHFS::GetVolName(first.vRefNum)));

    int status = -1;
    std::string listing = RunCommand("findmnt --real -rn -o TARGET 2>/dev/null | wc -l", &status);
    if (status == 0) {
        EXPECT_LE(volumes.GetNumItems(), std::stol(listing)) << "every volume is a real mount";
    }
    for (long i = 1; i <= volumes.GetNumItems(); ++i) {
        tVolume v;
        volumes.GetArrayItem(&v, i);
        EXPECT_LT(v.vRefNum, 0);
        // Asking findmnt for the exact mount point proves that the path is one. Several mounts can
        // be stacked on the same point and each gets a line, so the first is enough.
        EXPECT_EQ(
            RunCommand("findmnt -rn -o TARGET --mountpoint '" + PathOfVolume(v.vRefNum) + "' | head -1"),
            PathOfVolume(v.vRefNum) + "\n");
    }
    CArray unlocked(sizeof(tVolume), 4);
    // With true, volumes locked by hardware or software are left out, so both bits must be clear
    // in what remains.
    UHFSExtras::GetVolumes(unlocked, true);
    for (long i = 1; i <= unlocked.GetNumItems(); ++i) {
        tVolume v;
        unlocked.GetArrayItem(&v, i);
        EXPECT_EQ(v.attributes & (UHFS::kHardwareLocked | UHFS::kSoftwareLocked), 0);
    }
}

TEST_F(UHFSTest, VolumeNumbersAboveOneThousandAskByIndex) {
    short byIndex = 0, direct = 0;
    Int64 total = 0, free = 0;
    // 1001 stands for the first volume in the list, and the call answers with its real reference
    // number. Asking again with that number must give the same number back.
    ASSERT_EQ(UHFS::LocalGetVolumeInfo(1001, nullptr, &byIndex, &free, &total, nullptr), noErr);
    ASSERT_EQ(UHFS::LocalGetVolumeInfo(byIndex, nullptr, &direct, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(direct, byIndex);
    EXPECT_EQ(UHFS::GetVolumeSize(byIndex), total);
    // Starts at a value other than noErr, so the check below shows that the call wrote it.
    OSErr err = 1;
    EXPECT_GT(UHFS::GetVolumeFreeBytes(byIndex, &err), Int64(0));
    EXPECT_EQ(err, noErr);
    // Index 999 is taken to lie beyond the last volume. LocalGetVolumeInfo returns the error,
    // whereas GetVolumeSize raises it.
    EXPECT_EQ(UHFS::LocalGetVolumeInfo(1000 + 999, nullptr, nullptr, nullptr, nullptr, nullptr), nsvErr);
    EXPECT_EQ(CodeOf([] { UHFS::GetVolumeSize(12345); }), nsvErr);
}

TEST_F(UHFSTest, TemporaryFileSpecsNameNothingThatExists) {
    short volume = Spec().GetVolume();
    for (int i = 0; i < 5; ++i) {
        FSSpec spec;
        // fnfErr is the good answer here: the spec is filled in and nothing exists under that name
        // yet.
        EXPECT_EQ(UHFS::GetTempFileSpec(volume, spec), fnfErr);
        TFSSpec temp(spec);
        EXPECT_FALSE(temp.Exists());
        // Once the file exists its name is taken, so the next round must find another.
        UFSSpec::CreateFile(temp, 0, 0);
        EXPECT_TRUE(temp.Exists());
    }
}

TEST_F(UHFSTest, NamesKindsAndChanges) {
    short volume = Spec().GetVolume();
    // Volume 0 gets an empty name here, but GetVolumeInfo raises nsvErr for it.
    EXPECT_EQ(Text(UHFS::GetVolName(0)), "");
    EXPECT_FALSE(Text(UHFS::GetVolName(volume)).empty());
    EXPECT_EQ(CodeOf([] {
                  tVolumeInfo info;
                  UHFS::GetVolumeInfo(0, info);
              }),
              nsvErr);
    // Other tests running at the same time write to the same file system, so
    // an unchanged volume is asked for a few times until one pair of reads
    // has nothing in between.
    tVolumeInfo before;
    bool unchanged = false;
    for (int attempt = 0; attempt < 20 && !unchanged; ++attempt) {
        UHFS::GetVolumeInfo(volume, before);
        unchanged = !UHFS::VolumeWasChanged(volume, before);
    }
    EXPECT_TRUE(unchanged);
    // The last reading in "before" matched the volume, so one new file must be enough to make it
    // differ.
    UFSSpec::CreateFile(Spec("change"), 0, 0);
    EXPECT_TRUE(UHFS::VolumeWasChanged(volume, before));

    // The expected answers come from the file system that really holds the scratch folder, so the
    // test is not tied to one type of disk.
    std::string type = RunCommand("findmnt -rn -o FSTYPE --target '" + Path() + "' | head -1");
    bool hfs = type == "hfs\n" || type == "hfsplus\n";
    EXPECT_EQ(UHFS::IsForeignFileSystem(volume), !hfs);
    EXPECT_EQ(UHFS::IsISOFileSystem(volume), type == "iso9660\n");
    EXPECT_FALSE(UHFS::IsAudioCD(volume));
    // An unknown volume gives 0 here instead of raising an error.
    EXPECT_EQ(UHFS::GetFSID(12345), 0);
    EXPECT_FALSE(UHFS::IsRemote(volume));
    EXPECT_TRUE(UHFS::SystemSupportsHFSPlusAPI());
    EXPECT_TRUE(UHFS::VolumeSupportsLargeFiles(volume));
    MakeFolder("dir");
    EXPECT_EQ(UHFS::GetFileType(Spec("dir")), OSType('fold'));
    EXPECT_EQ(UHFS::FlushAllVolumes(), nsvErr);
}

TEST_F(UHFSTest, ReadingAtTheMarkOfAnOpenFork) {
    WriteFile("data", "0123456789");
    FSRef ref = Spec("data").GetFSRef();
    FSIORefNum fork;
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), noErr);
    // With the mark at 4, a read of three bytes must start there and give "456", not "012".
    FSSetForkPosition(fork, fsFromStart, 4);
    char buffer[3];
    EXPECT_EQ(UHFS::ReadFromFile(fork, 3, buffer, true), noErr);
    EXPECT_EQ(std::string(buffer, 3), "456");
    EXPECT_EQ(UHFS::ReadFromFile(fork, -1, buffer, false), paramErr);
    // A count of zero succeeds even without a buffer, while a negative count is refused.
    EXPECT_EQ(UHFS::ReadFromFile(fork, 0, nullptr, false), noErr);
    FSCloseFork(fork);
}

TEST_F(UHFSTest, FinderTimeLetsASecondPass) {
    // The wait runs against this clock instead of the machine's. Ticks are sixtieths of a second,
    // so a second is 60 of them, and the upper bound leaves two for rounding.
    VirtualClock clock(0);
    SetCurrentClock(&clock);
    UInt32 start = TickCount();
    UInt32 end = UHFS::FinderTime();
    // The clock is a local object, so it must be taken out before it goes away.
    SetCurrentClock(nullptr);
    EXPECT_GE(end - start, 60u);
    EXPECT_LE(end - start, 62u);
}

} // namespace
