// The hybrid builder joins an ISO 9660 volume and a copy of a Mac volume:
// the copier reads an HFS or HFS Plus volume image standing in for the
// volume's device, and the joined image is read by isoinfo and xorriso on
// its ISO side and by hfsutils or sleuthkit behind its partition map.
#include "base/Endian.h"
#include "base/MacMemory.h"
#include "builders/iso/IsoImageWriter.h"
#include "files/volumes/FSVolumeDevice.h"
#include "src/builders/hfs/CHFSBuilder.h"
#include "src/builders/hfs/CHybridBuilder.h"
#include "src/builders/hfs/CMacVolume.h"
#include "src/foundation/files/TFSSpec.h"
#include "tests/support/FailureCode.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

std::string Pattern(size_t size, int seed) {
    std::string text(size, 0);
    for (size_t i = 0; i < size; ++i)
        text[i] = char('a' + (i * 11 + i / 7 + size_t(seed)) % 26);
    return text;
}

class HybridBuilderTest : public ScratchFolderTest {
protected:
    HybridBuilderTest() : ScratchFolderTest("kavor-hybridbuilder") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        RunCommand("mkdir -p '" + Path("mac/Folder") + "' '" + Path("iso/Sub") + "'");
        WriteFile("mac/big.bin", Pattern(900000, 1)); // hfsutils takes no volume under 800K
        WriteFile("mac/Folder/note.txt", "on the Mac side\n");
        WriteFile("iso/ReadMe.txt", "on the ISO side\n");
        WriteFile("iso/Sub/data.bin", Pattern(5000, 2));
        fVolume = TFSSpec(Path().c_str()).GetVolume();
    }

    void TearDown() override {
        FSTestingSetVolumeDevice(fVolume, "");
        ScratchFolderTest::TearDown();
    }

    // An image of the mac folder, without a partition map, made the device
    // of the scratch folder's volume. The builder puts one zero block ahead
    // of an HFS volume, which a device of the volume alone does not have.
    void MakeMacDevice(unsigned char type) {
        CHFSBuilder builder;
        builder.SetFileSystemType(type);
        builder.SetCreatePartitionMap(false);
        ASSERT_EQ(isotest::AddFolder(builder, Path("mac"), "Mac Part"), noErr);
        isotest::WriteImage(builder, Path("built.img"));
        WriteFile("mac.img", ReadFile("built.img").substr(type == CHFSBuilder::kHFS ? 512 : 0));
        FSTestingSetVolumeDevice(fVolume, Path("mac.img").c_str());
    }

    // Joins the ISO builder of the iso folder and the Mac volume, the map in
    // the ISO system area as the hybrid content puts it; the image's bytes.
    std::string BuildHybrid(CMacVolume& mac, const std::string& image) {
        CISOBuilder iso;
        iso.SetNaming(CISOBuilder::kNamingJoliet);
        iso.SetDiscType(0);
        EXPECT_EQ(isotest::AddFolder(iso, Path("iso"), "ISOPART"), noErr);
        CHybridBuilder hybrid;
        hybrid.SetData(&mac, &iso);
        hybrid.PrepareToBuild();
        Handle map = NewHandleClear(UPartitionMap::kMapAreaSize);
        mac.CreateHybridPartitionMap(*map, iso.GetNumSectors());
        EXPECT_EQ(iso.SetSystemSectors(map, 0), noErr);
        int fd = open(Path(image).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        isotest::FileSectorizer sectorizer(fd, 2048);
        EXPECT_EQ(hybrid.Build(&sectorizer), noErr);
        sectorizer.Finish();
        close(fd);
        std::string bytes = ReadFile(image);
        EXPECT_EQ(bytes.size(), size_t(hybrid.GetNumSectors()) * 2048);
        fISOSectors = iso.GetNumSectors();
        return bytes;
    }

    void CheckISOSide(const std::string& image) {
        const std::string quoted = "'" + Path(image) + "'";
        EXPECT_NE(Run("isoinfo -d -i " + quoted).find("Volume id: ISOPART"), std::string::npos);
        Run("xorriso -osirrox on -indev " + quoted + " -extract / '" + Path("iso-out") + "'");
        Run("diff -r '" + Path("iso") + "' '" + Path("iso-out") + "'");
    }

    long HFSPartitionStart(const std::string& image) {
        std::string mmls = Run("mmls -t mac '" + Path(image) + "'");
        size_t at = mmls.find("Apple_HFS");
        if (at == std::string::npos) {
            ADD_FAILURE() << mmls;
            return 0;
        }
        std::string line = mmls.substr(mmls.rfind('\n', at) + 1, at - mmls.rfind('\n', at) - 1);
        std::istringstream fields(line);
        std::string slot, tableSlot, start;
        fields >> slot >> tableSlot >> start;
        return std::stol(start);
    }

    short fVolume = 0;
    long fISOSectors = 0;
};

TEST_F(HybridBuilderTest, ISOVolumeThenACopiedHFSVolume) {
    MakeMacDevice(CHFSBuilder::kHFS);
    CMacVolume mac(fVolume);
    EXPECT_EQ(mac.GetAllocationBlocksize(), CHFSBuilder::kHFSBlockSize);
    const std::string bytes = BuildHybrid(mac, "hybrid.img");
    CheckISOSide("hybrid.img");

    // The copy follows the ISO volume, one pad block ahead of it so that its
    // allocation block 0 (block 19) starts a sector.
    const long start = HFSPartitionStart("hybrid.img");
    EXPECT_EQ(start, fISOSectors * 4 + 1);
    const std::string mdb = bytes.substr(size_t(start) * 512 + 1024, 512);
    EXPECT_EQ(mdb.substr(0, 2), "BD");
    EXPECT_EQ(ReadBE16(mdb.data() + 10) & 0x100, 0x100);
    EXPECT_NE(Run("parted -s '" + Path("hybrid.img") + "' unit s print").find("Kavor"), std::string::npos);

    const std::string env = "HOME='" + Path() + "' ";
    Run(env + "timeout 20 hmount '" + Path("hybrid.img") + "'");
    Run(env + "timeout 20 hcopy -r :big.bin '" + Path("out-big") + "'");
    EXPECT_EQ(ReadFile("out-big"), Pattern(900000, 1));
    Run(env + "timeout 20 hcopy -r :Folder:note.txt '" + Path("out-note") + "'");
    EXPECT_EQ(ReadFile("out-note"), "on the Mac side\n");
    Run(env + "timeout 20 humount");
}

TEST_F(HybridBuilderTest, ISOVolumeThenACopiedHFSPlusVolume) {
    MakeMacDevice(CHFSBuilder::kHFSPlus);
    CMacVolume mac(fVolume);
    const std::string bytes = BuildHybrid(mac, "plus.img");
    CheckISOSide("plus.img");
    const long start = HFSPartitionStart("plus.img");
    EXPECT_EQ(start, fISOSectors * 4);
    // The copy is the volume itself, block for block.
    EXPECT_EQ(bytes.substr(size_t(start) * 512), ReadFile("mac.img"));
    std::string fls = Run("timeout 20 fls -r -p -o " + std::to_string(start) + " '" + Path("plus.img") + "'");
    EXPECT_NE(fls.find("Folder/note.txt"), std::string::npos) << fls;
}

// Joined to a hybrid, the copier writes no map of its own; the sizes are
// the parts' sums and a part that is missing counts nothing.
TEST_F(HybridBuilderTest, SizesOfThePartsAndTheWhole) {
    MakeMacDevice(CHFSBuilder::kHFSPlus);
    CMacVolume mac(fVolume);
    const long withMap = mac.GetNumSectors();
    const long volumeSectors = long(ReadFile("mac.img").size() / 2048);
    EXPECT_EQ(withMap, volumeSectors + 9);

    CHybridBuilder hybrid;
    EXPECT_EQ(hybrid.GetSectorSize(), 2048);
    EXPECT_EQ(hybrid.GetNumSectors(), 0);
    EXPECT_EQ(hybrid.GetImageFileType(), OSType('HImg'));
    hybrid.SetData(&mac, nullptr);
    EXPECT_EQ(hybrid.GetNumSectors(), volumeSectors);

    CISOBuilder iso;
    ASSERT_EQ(isotest::AddFolder(iso, Path("iso"), "ISOPART"), noErr);
    iso.SetSectorSize(2352);
    hybrid.SetData(nullptr, &iso);
    hybrid.PrepareToBuild();
    EXPECT_EQ(hybrid.GetSectorSize(), 2352);
    EXPECT_EQ(hybrid.GetNumSectors(), iso.GetNumSectors());

    long bytes = -1, items = -1;
    hybrid.SetData(&mac, &iso);
    hybrid.DoDiskCache(1 << 20, 1, &bytes, &items);
    long isoBytes = -1, isoItems = -1;
    iso.DoDiskCache(1 << 20, 1, &isoBytes, &isoItems);
    EXPECT_EQ(bytes, isoBytes);
    EXPECT_EQ(items, isoItems);
}

// The copier takes only HFS and HFS Plus volumes, and start-up program
// names of at most 11 characters, which go into the copied boot blocks.
TEST_F(HybridBuilderTest, ForeignVolumesAndStartUpNames) {
    WriteFile("plain.img", std::string(64 * 1024, 'x'));
    FSTestingSetVolumeDevice(fVolume, Path("plain.img").c_str());
    EXPECT_EQ(CodeOf([&] { CMacVolume foreign(fVolume); }), paramErr);

    MakeMacDevice(CHFSBuilder::kHFSPlus);
    CMacVolume mac(fVolume);
    EXPECT_EQ(mac.SetAutoStartFile(TCFString("TwelveChars!")), paramErr);
    EXPECT_EQ(mac.SetAutoStartFile(TCFString("Start Me")), noErr);
    mac.PrepareToBuild();
    int fd = open(Path("copy.img").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    isotest::FileSectorizer sectorizer(fd, 2048);
    ASSERT_EQ(mac.Build(&sectorizer), noErr);
    sectorizer.Finish();
    close(fd);
    const std::string copy = ReadFile("copy.img").substr(9 * 2048);
    EXPECT_EQ(copy.substr(106, 4), std::string("\x00\x6A\x70\x68", 4));
    EXPECT_EQ(copy.substr(110, 9), "\x08Start Me");
    EXPECT_EQ(copy.substr(1024), ReadFile("mac.img").substr(1024));
}

} // namespace
