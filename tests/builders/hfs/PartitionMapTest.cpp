// The Apple partition map and the driver checksum, checked field by field and
// by the public partition tools.
#include "base/Endian.h"
#include "base/MacMemory.h"
#include "src/builders/hfs/UBootDriver.h"
#include "src/builders/hfs/UPartitionMap.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Has UPartitionMap write a map into a memory buffer, then reads the big-endian fields back at
// fixed offsets and compares them with numbers worked out by hand. ReadEntry decodes one map entry
// and takes its two text fields through CString, which stops at 32 bytes, so a field with no
// closing zero is not overrun. BootableMapTest supplies the sector counts and driver handles for
// maps with drivers, and its tests add further drivers to cover the other layout. The last test
// writes a map and an empty volume to a file and searches what mmls and parted print about it.
std::string CString(const char* field) {
    return std::string(field, strnlen(field, 32));
}

struct EntryFields {
    UInt32 mapBlocks, start, count;
    std::string name, type;
    UInt32 dataCount, status;
};

// The signature check is an EXPECT because gtest's ASSERT cannot be used in a function that
// returns a value. After a mismatch the fields are still read, so the caller must supply at least
// 92 readable bytes.
EntryFields ReadEntry(const char* at) {
    EXPECT_EQ(ReadBE16(at), 0x504D);
    return {ReadBE32(at + 4), ReadBE32(at + 8),  ReadBE32(at + 12), CString(at + 16),
            CString(at + 48), ReadBE32(at + 84), ReadBE32(at + 88)};
}

TEST(BootDriver, ChecksumRotatesTheSum) {
    const UInt8 one[] = {1};
    const UInt8 zeros[4] = {};
    UInt8 fullTurn[16] = {1}; // sixteen rotations bring the bit back
    const UInt8 twoFF[] = {0xFF, 0xFF};
    // With no input the sum stays 0, and a sum of 0 is reported as 0xFFFF, just as for the four
    // zero bytes below.
    EXPECT_EQ(UBootDriver::CalculateCRC(nullptr, 0), 0xFFFF);
    EXPECT_EQ(UBootDriver::CalculateCRC(one, 1), 2);
    EXPECT_EQ(UBootDriver::CalculateCRC(zeros, 4), 0xFFFF);
    EXPECT_EQ(UBootDriver::CalculateCRC(fullTurn, 16), 1);
    // Each byte is added and the sum then rotated left by one: 0xFF becomes 0x1FE, adding 0xFF
    // gives 0x2FD, and rotating that gives 0x5FA.
    EXPECT_EQ(UBootDriver::CalculateCRC(twoFF, 2), 0x5FA);
    // A carry out of bit 15 is dropped before the rotation.
    std::vector<UInt8> many(600, 0xFF);
    // Reference calculation in a wider type. The first mask drops the carry, so that sum >> 15
    // yields just the top bit, which the rotation brings back as bit 0.
    long sum = 0;
    for (UInt8 byte : many) {
        sum = (sum + byte) & 0xFFFF;
        sum = ((sum << 1) | (sum >> 15)) & 0xFFFF;
    }
    EXPECT_EQ(UBootDriver::CalculateCRC(many.data(), long(many.size())), sum == 0 ? 0xFFFF : sum);
}

TEST(PartitionMap, TagHoldsAtMost31Characters) {
    char tag[UPartitionMap::kTagSize];
    UPartitionMap::MakeTag(nullptr, tag);
    // A null name selects a default text, in which the ^0 placeholder must already be replaced.
    EXPECT_NE(std::string(tag).find("Kavor"), std::string::npos);
    EXPECT_NE(std::string(tag).find("Partition"), std::string::npos);
    EXPECT_EQ(std::string(tag).find("^0"), std::string::npos);

    const unsigned char shortName[] = "\027Kavor ^0 HFS+ Builder ";
    UPartitionMap::MakeTag(shortName, tag);
    EXPECT_EQ(std::string(tag).substr(0, 6), "Kavor ");

    // The leading octal byte gives a length of 40, so the tag has to be cut. 31 characters and a
    // closing zero just fit the 32-byte name field of an entry.
    const unsigned char longName[] = "\050Kavor ^0 HFS+/Joliet Builder of long name";
    UPartitionMap::MakeTag(longName, tag);
    EXPECT_EQ(std::strlen(tag), 31u);
}

TEST(PartitionMap, StandardMapWithOneHFSPartition) {
    // The different fill bytes make the comparison below also prove that the whole map area is
    // written: a byte left alone would be 'x' in one buffer and 'y' in the other.
    std::vector<char> a(UPartitionMap::kMapAreaSize, 'x'), b(UPartitionMap::kMapAreaSize, 'y');
    const unsigned char name[] = "\005Disc1";
    UPartitionMap::CreatePartitionMap(a.data(), name, 0, 1, 1000, nullptr);
    UPartitionMap::CreatePartitionMap(b.data(), name, 36, 1, 1000, nullptr);
    EXPECT_EQ(a, b); // start 0 means right after the map area

    EXPECT_EQ(ReadBE16(&a[0]), 0x4552);
    EXPECT_EQ(ReadBE16(&a[2]), 512);
    // The fourth argument puts one extra block ahead of the volume, so the volume starts at block
    // 36 + 1 = 37 and the disc ends after 1037 blocks.
    EXPECT_EQ(ReadBE32(&a[4]), 36u + 1 + 1000);
    EXPECT_EQ(ReadBE16(&a[8]), 1);
    EXPECT_EQ(ReadBE16(&a[10]), 1);
    EXPECT_EQ(ReadBE16(&a[16]), 0);

    EntryFields map = ReadEntry(&a[0x200]);
    EXPECT_EQ(map.mapBlocks, 2u);
    EXPECT_EQ(map.start, 1u);
    EXPECT_EQ(map.count, 2u);
    EXPECT_EQ(map.type, "Apple_partition_map");
    EXPECT_EQ(map.status, 0x33u);
    EntryFields hfs = ReadEntry(&a[0x400]);
    EXPECT_EQ(hfs.start, 37u);
    EXPECT_EQ(hfs.count, 1000u);
    EXPECT_EQ(hfs.dataCount, 1000u);
    EXPECT_EQ(hfs.name, "Disc1");
    EXPECT_EQ(hfs.type, "Apple_HFS");
    EXPECT_EQ(hfs.status, 0x33u);
    // Two entries end at 0x600, and the rest of the area must be zero. ASSERT stops at the first
    // bad byte instead of reporting thousands.
    for (size_t i = 0x600; i < a.size(); ++i)
        ASSERT_EQ(a[i], 0) << i;
}

// Each part has a different sector count, so swapping two of them shifts a start or a size that
// the tests check. The second and ATAPI drivers have sectors reserved but get no handle here.
class BootableMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        fBoot.bootable = 1;
        fBoot.patchSectors = 1;
        fBoot.driver43Sectors = 2;
        fBoot.driver43CDSectors = 3;
        fBoot.secondDriverSectors = 4;
        fBoot.atapiDriverSectors = 5;
        // The sum of the five counts above, 1 + 2 + 3 + 4 + 5, in 2048-byte sectors; keep it in
        // step when changing one.
        fBoot.totalSectors = 15;
        fBoot.driver43 = Filled(2 * 2048, 1);
        fBoot.driver43CD = Filled(3 * 2048, 2);
    }
    // Handles that a test adds to fBoot go through this call too, so the test does not dispose of
    // them itself.
    void TearDown() override { UBootDriver::DisposeBootCode(fBoot); }

    static Handle Filled(Size size, char value) {
        Handle h = NewHandle(size);
        std::memset(*h, value, size_t(size));
        return h;
    }

    tBootCode fBoot;
    // Initializing with braces and the size alone would make a one-element list; this form gives
    // kMapAreaSize zero bytes.
    std::vector<char> fArea = std::vector<char>(UPartitionMap::kMapAreaSize);
};

TEST_F(BootableMapTest, WithoutATAPIDriver) {
    UPartitionMap::CreatePartitionMap(fArea.data(), nullptr, 0, 0, 800, &fBoot);
    const char* a = fArea.data();
    // Patches from sector 9, Driver43 from 10, Driver43_CD from 12, second
    // driver from 15, ATAPI from 19, the volume from sector 24.
    EXPECT_EQ(ReadBE16(a + 2), 2048);
    // The size is in 2048-byte sectors, rounded up: 96 blocks before the volume and 800 in it make
    // 896, or 224 sectors.
    EXPECT_EQ(ReadBE32(a + 4), (96u + 800 + 3) / 4);
    // Driver records of 8 bytes follow from offset 18: a 4-byte start, a 2-byte size and a 2-byte
    // type, with start and size in sectors.
    ASSERT_EQ(ReadBE16(a + 16), 2);
    EXPECT_EQ(ReadBE32(a + 18), 10u);
    EXPECT_EQ(ReadBE16(a + 22), 2);
    EXPECT_EQ(ReadBE16(a + 24), 1);
    EXPECT_EQ(ReadBE32(a + 26), 12u);
    EXPECT_EQ(ReadBE16(a + 32), 0xFFFF);

    struct Expected {
        int offset;
        UInt32 start, count, dataCount, status;
        const char* type;
    };
    // Entries 0x200 apart count in 512-byte blocks and those 0x800 apart, from 0x1800 on, in
    // 2048-byte sectors: Driver43 is block 40 for 8 in one and sector 10 for 2 in the other. The
    // entry at 0x0800 also uses sectors. The data count stays in 512-byte blocks throughout, so 3
    // sectors there give 12.
    const Expected table[] = {
        {0x0200, 1, 8, 8, 0x37, "Apple_partition_map"},  {0x0400, 40, 8, 8, 0x77F, "Apple_Driver43"},
        {0x0600, 48, 0, 0, 0x17F, "Apple_Extra"},        {0x0800, 12, 3, 12, 0x37F, "Apple_Driver43_CD"},
        {0x0A00, 36, 4, 4, 0, "Apple_Patches"},          {0x0C00, 60, 16, 16, 0x77F, "Apple_Extra"},
        {0x0E00, 76, 20, 20, 0x37F, "Apple_Extra"},      {0x1000, 96, 800, 800, 0x37F, "Apple_HFS"},
        {0x1800, 1, 8, 32, 0x37, "Apple_partition_map"}, {0x2000, 10, 2, 8, 0x77F, "Apple_Driver43"},
        {0x2800, 9, 1, 4, 0, "Apple_Patches"},           {0x3000, 15, 4, 16, 0x77F, "Apple_Extra"},
        {0x3800, 19, 5, 20, 0x37F, "Apple_Extra"},       {0x4000, 12, 0, 0, 0x17F, "Apple_Extra"},
    };
    for (const Expected& e : table) {
        EntryFields f = ReadEntry(a + e.offset);
        EXPECT_EQ(f.mapBlocks, 8u) << std::hex << e.offset;
        EXPECT_EQ(f.start, e.start) << std::hex << e.offset;
        EXPECT_EQ(f.count, e.count) << std::hex << e.offset;
        EXPECT_EQ(f.dataCount, e.dataCount) << std::hex << e.offset;
        EXPECT_EQ(f.status, e.status) << std::hex << e.offset;
        EXPECT_EQ(f.type, e.type) << std::hex << e.offset;
    }
    // Boot code fields: processor, signature, and size and checksum when the
    // driver exists.
    EXPECT_EQ(CString(a + 0x400 + 120), "68000");
    EXPECT_EQ(ReadBE32(a + 0x400 + 136), UInt32('ptDR'));
    EXPECT_EQ(ReadBE32(a + 0x400 + 96), 4096u);
    // The 16-bit checksum sits in a 32-bit field and covers the driver's full 2 * 2048 bytes.
    EXPECT_EQ(ReadBE32(a + 0x400 + 116), UInt32(UBootDriver::CalculateCRC(*fBoot.driver43, 4096)));
    EXPECT_EQ(ReadBE32(a + 0x800 + 136), UInt32('CDvr'));
    EXPECT_EQ(ReadBE32(a + 0x800 + 96), 6144u);
    EXPECT_EQ(ReadBE32(a + 0x0E00 + 136), UInt32('ATPI'));
    EXPECT_EQ(ReadBE32(a + 0x0E00 + 96), 0u); // no ATAPI driver: no size
    EXPECT_EQ(CString(a + 0x0A00 + 120), ""); // the patches carry no boot code
}

TEST_F(BootableMapTest, WithATAPIDriverAndStart) {
    fBoot.secondDriver = Filled(4 * 2048, 3);
    fBoot.atapiDriver = Filled(5 * 2048, 4);
    UPartitionMap::CreatePartitionMap(fArea.data(), nullptr, 80, 0, 800, &fBoot);
    const char* a = fArea.data();
    // Patches from sector 20, so the volume starts at sector 35.
    ASSERT_EQ(ReadBE16(a + 16), 4);
    // From sector 20 the parts take 1, 2 and 3 sectors, which puts the second driver at 26 and, 4
    // sectors later, the ATAPI driver at 30.
    EXPECT_EQ(ReadBE32(a + 34), 26u);
    EXPECT_EQ(ReadBE16(a + 40), 0x0701);
    EXPECT_EQ(ReadBE32(a + 42), 30u);
    EXPECT_EQ(ReadBE16(a + 46), 5);
    EXPECT_EQ(ReadBE16(a + 48), 0xF8FF);
    // With its handle set, the second driver's entry changes from Apple_Extra to a driver type, in
    // both the block and the sector entries.
    EXPECT_EQ(ReadEntry(a + 0x0C00).type, "Apple_Driver_ATAPI");
    EXPECT_EQ(ReadEntry(a + 0x3800).type, "Apple_Driver_ATAPI");
    // Sector 35 times 4 blocks.
    EXPECT_EQ(ReadEntry(a + 0x1000).start, 140u);
    EXPECT_EQ(ReadBE32(a + 0x0E00 + 96), 10240u);
}

class PartitionMapToolsTest : public ScratchFolderTest {
protected:
    PartitionMapToolsTest() : ScratchFolderTest("kavor-apm") {}
};

// The map alone, followed by an empty volume, as the partition tools see it.
TEST_F(PartitionMapToolsTest, ToolsReadTheStandardMap) {
    const long hfsBlocks = 2000;
    // The vector starts out zeroed, so the blocks after the map area serve as the empty volume and
    // give the file the full size that the map declares.
    std::vector<char> image(size_t(UPartitionMap::kMapAreaBlocks + hfsBlocks) * 512);
    const unsigned char name[] = "\011Test Disc";
    UPartitionMap::CreatePartitionMap(image.data(), name, 0, 0, hfsBlocks, nullptr);
    WriteFile("disc.img", std::string(image.begin(), image.end()));

    int status = -1;
    std::string mmls = RunCommand("mmls -t mac '" + Path("disc.img") + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << mmls;
    EXPECT_NE(mmls.find("Apple_partition_map"), std::string::npos) << mmls;
    // mmls prints the last block inclusively: 36 + 2000 - 1 = 2035.
    EXPECT_NE(mmls.find("0000000036   0000002035   0000002000   Apple_HFS"), std::string::npos) << mmls;

    std::string parted = RunCommand("parted -s '" + Path("disc.img") + "' unit s print 2>&1", &status);
    EXPECT_EQ(status, 0) << parted;
    EXPECT_NE(parted.find("Partition Table: mac"), std::string::npos) << parted;
    EXPECT_NE(parted.find("36s"), std::string::npos) << parted;
    EXPECT_NE(parted.find("2035s"), std::string::npos) << parted;
    EXPECT_NE(parted.find("Test Disc"), std::string::npos) << parted;
}

} // namespace
