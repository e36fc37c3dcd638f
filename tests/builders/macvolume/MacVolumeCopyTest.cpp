// The copier writes a mounted Mac volume block for block behind a partition
// map: the copy is the volume's image save for the fields it marks, and
// hfsutils, sleuthkit and 7-Zip read it.
#include "MacVolumeFixture.h"

#include "base/Endian.h"
#include "src/builders/hfs/CHFSBuilder.h"
#include "src/builders/hfs/CMacVolume.h"
#include "src/builders/hfs/UMountUtils.h"
#include "tests/support/FailureCode.h"
#include "tests/support/Utf8.h"

#include <cstring>

namespace {

constexpr size_t kMapBytes = 18432;

class MacVolumeCopyTest : public MacVolumeFixture {
protected:
    // An HFS volume with a typed file, a folder with a custom icon and
    // slack: device blocks after the volume's end.
    void MakeFixture() {
        FormatHFS("vol.img", "MacVol", 1600);
        WriteFile("note.txt", "on the Mac volume\n");
        WriteFile("icon.rsrc", std::string(300, 'i'));
        Hfs("hmount '" + Path("vol.img") + "'");
        Hfs("hcopy -r '" + Path("note.txt") + "' :note.txt");
        Hfs("hattrib -t TEXT -c ttxt :note.txt");
        Hfs("hmkdir :Folder");
        Hfs("hcopy -r '" + Path("icon.rsrc") + "' \":Folder:Icon\"$'\\r'");
        Hfs("humount");
        Run("truncate -s +4K '" + Path("vol.img") + "'");
    }
};

TEST_F(MacVolumeCopyTest, TheCopyIsTheVolumeSaveForTheFieldsItMarks) {
    MakeFixture();
    CMacVolume mac(UseAsDevice("vol.img"));
    ASSERT_EQ(mac.SetAutoStartFile(TCFString("note.txt")), noErr);
    EXPECT_EQ(mac.SetAutoStartFile(TCFString("twelve chars")), paramErr);
    EXPECT_EQ(Utf8(mac.GetAutoStartFile()), "note.txt");
    mac.PrepareToBuild();
    const std::string copy = Build(mac, "copy.img");
    std::string expected = ReadFile("vol.img");
    ASSERT_EQ(mac.GetNum512Blocks(), long(expected.size() / 512));
    expected[0] = expected[1] = 0;
    const unsigned char start[] = {0x00, 0x6A, 0x70, 0x68, 8, 'n', 'o', 't', 'e', '.', 't', 'x', 't', 0, 0, 0};
    std::memcpy(&expected[106], start, sizeof start);
    UInt8* mdb = reinterpret_cast<UInt8*>(&expected[1024]);
    WriteBE16(mdb + 10, UInt16(ReadBE16(mdb + 10) | 0x100));
    const size_t at = kMapBytes + size_t(mac.GetPadBlocks()) * 512;
    EXPECT_EQ(copy.substr(at, expected.size()) == expected, true);
    EXPECT_EQ(copy.find_first_not_of('\0', at + expected.size()), std::string::npos);

    const std::string image = "'" + Path("copy.img") + "'";
    EXPECT_NE(Run("mmls -t mac " + image).find("Apple_HFS"), std::string::npos);
    Hfs("hmount " + image + " 1");
    const std::string listing = Hfs("hls -R");
    Hfs("humount");
    EXPECT_NE(listing.find("note.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Folder"), std::string::npos) << listing;
}

TEST_F(MacVolumeCopyTest, PadBlocksPutAllocationBlockZeroOnASector) {
    struct Case {
        long first, pad;
    } cases[] = {{19, 1}, {16, 0}, {4, 0}, {3, 1}, {5, 3}, {6, 2}};
    for (const Case& c : cases) EXPECT_EQ(CMacVolume::CalcPadBlocks(c.first), c.pad) << c.first;
}

// An HFS Plus volume is copied whole: sleuthkit and 7-Zip read it.
TEST_F(MacVolumeCopyTest, AnHFSPlusCopyReadsBackWithSleuthkit) {
    RunCommand("mkdir -p '" + Path("src/Sub") + "'");
    WriteFile("src/a.txt", "first file\n");
    WriteFile("src/Sub/b.bin", std::string(9000, 'b'));
    CHFSBuilder builder;
    builder.SetFileSystemType(CHFSBuilder::kHFSPlus);
    builder.SetCreatePartitionMap(false);
    ASSERT_EQ(isotest::AddFolder(builder, Path("src"), "PlusVol"), noErr);
    isotest::WriteImage(builder, Path("plus.img"));
    CMacVolume mac(UseAsDevice("plus.img", 0x482B));
    EXPECT_EQ(mac.GetPadBlocks(), 0);
    mac.PrepareToBuild();
    Build(mac, "copy.img");
    const std::string mmls = Run("mmls -t mac '" + Path("copy.img") + "'");
    ASSERT_NE(mmls.find("Apple_HFS"), std::string::npos) << mmls;
    const std::string listing = Run("fls -r -o 36 '" + Path("copy.img") + "'");
    EXPECT_NE(listing.find("a.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("b.bin"), std::string::npos) << listing;
    const std::string archive = Run("7z l '" + Path("copy.img") + "'");
    EXPECT_NE(archive.find("b.bin"), std::string::npos) << archive;
}

// The copier unmounts the volume through its drive and mounts again only
// what it unmounted; the volume then has its new reference. Locked
// partitions stay mounted, and a busy volume reports so.
TEST_F(MacVolumeCopyTest, TheCopierUnmountsAndMountsThroughItsDrive) {
    FormatHFS("vol.img", "MacVol", 800);
    const short volume = UseAsDevice("vol.img");
    PutOnDisk7(800 * 1024);
    CMacVolume mac(volume);
    EXPECT_FALSE(mac.GetDrive().IsEmpty());
    EXPECT_EQ(mac.GetDrive().GetSize(), 800 * 1024);
    EXPECT_EQ(mac.Mount(false), noErr);
    EXPECT_TRUE(Requests().empty()) << "nothing to mount again";

    ASSERT_EQ(UMountUtils::SetVolumeStatus(volume, UMountUtils::kBothLocked), noErr);
    short status = 0;
    EXPECT_EQ(UMountUtils::GetVolumeStatus(volume, status), noErr);
    EXPECT_EQ(status, UMountUtils::kBothLocked);
    EXPECT_EQ(mac.Unmount(false), fBsyErr);
    EXPECT_TRUE(mac.IsMounted());
    ASSERT_EQ(UMountUtils::SetVolumeStatus(volume, 0), noErr);
    EXPECT_EQ(UMountUtils::GetVolumeStatus(volume, status), noErr);
    EXPECT_EQ(status, 0);

    fDisks.SetFailure("disk7s1", fBsyErr);
    EXPECT_EQ(mac.Unmount(false), fBsyErr);
    EXPECT_TRUE(mac.IsMounted());
    fDisks.SetFailure("disk7s1", noErr);

    ASSERT_EQ(mac.Unmount(false), noErr);
    EXPECT_FALSE(mac.IsMounted());
    EXPECT_EQ(mac.Unmount(false), noErr) << "already unmounted";
    mac.PrepareToBuild();
    Build(mac, "copy.img");
    EXPECT_EQ(UMountUtils::GetDiskStatus("disk7s1"), 0) << "the locks of the read are let go";
    ASSERT_EQ(mac.Mount(false), noErr);
    EXPECT_TRUE(mac.IsMounted());
    EXPECT_EQ(mac.GetVRefNum(), volume);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"unmount disk7s1", "unmount disk7s1", "mount disk7s1"}));

    EXPECT_EQ(UMountUtils::GetVolumeStatus(5, status), paramErr);
    struct Case {
        const char* partition;
        const char* disk;
    } cases[] = {{"disk1s2", "disk1"}, {"disk12s10", "disk12"}, {"sdb", "sdb"}, {"disks", "disks"}};
    for (const Case& c : cases) {
        char disk[64];
        UMountUtils::GetWholeDiskFromPartitionID(c.partition, disk);
        EXPECT_STREQ(disk, c.disk) << c.partition;
    }
}

// The device's last block cannot be read: the copy holds zeros in its place
// and the slack before it as it lies on the device.
TEST_F(MacVolumeCopyTest, AnUnreadableLastBlockIsCopiedAsZeros) {
    FormatHFS("vol.img", "MacVol", 800);
    Run("printf 'S%.0s' $(seq 4096) >> '" + Path("vol.img") + "'");
    const std::string device = ReadFile("vol.img");
    const short volume = UseAsDevice("vol.img");
    FSTestingSetVolumeDeviceBadByte(volume, SInt64(device.size()) - 100);
    CMacVolume mac(volume);
    mac.PrepareToBuild();
    const std::string copy = Build(mac, "copy.img");
    const size_t end = kMapBytes + size_t(mac.GetPadBlocks()) * 512 + device.size();
    ASSERT_LE(end, copy.size());
    EXPECT_EQ(copy.substr(end - 512, 512), std::string(512, '\0'));
    EXPECT_EQ(copy.substr(end - 1024, 512), std::string(512, 'S'));

    // A bad block anywhere else fails the copy.
    FSTestingSetVolumeDeviceBadByte(volume, SInt64(device.size()) - 600);
    CMacVolume broken(volume);
    EXPECT_EQ(CodeOf([&] { broken.PrepareToBuild(); }), ioErr);
}

} // namespace
