// The marker a disk written as a raw device keeps in its last 2 KB block, on
// emulated disks: where it lies, its checksums as zlib computes them, what
// makes it invalid, the disks that get none; and how block transfers to the
// disk end when the disk keeps refusing them.
#include "base/Endian.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/mmcsim/MmcSimDisk.h"
#include "resources/Resources.h"
#include "src/images/CHardDiskRecorder.h"
#include "src/recording/UHardDisk.h"
#include "src/recording/devices/UDevices.h"
#include "tests/support/FixedRegistry.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/TestPaths.h"

#include <cstdio>
#include <fstream>

namespace {

// Gives each test an emulated disk backed by a file in the scratch folder. AttachDisk runs the
// disk through the registry and a real scan, after which the tests call UHardDisk or the recorder
// with the reference. Bytes and Poke go to the file directly, behind the emulator, so what was
// written can be checked, or altered, without the code under test.
class HardDiskMarkerTest : public ScratchFolderTest {
protected:
    HardDiskMarkerTest() : ScratchFolderTest("kavor-harddisk") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1,
                                         &fRefNum),
                  0);
    }
    void TearDown() override {
        // The device is released first, while the registry still lists it; the scan of an empty
        // registry then makes UDevices forget it.
        if (fAcquired) UDevices::ReleaseDevice(fAcquired, true);
        IORegistrySetSource(std::make_shared<FixedRegistry>(std::vector<io_object_t>{}));
        UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        if (fRefNum > 0) CloseResFile(fRefNum);
        ScratchFolderTest::TearDown();
    }

    // A disk of the emulator found by a scan; its reference.
    DeviceRef AttachDisk(UInt32 blocks, UInt32 blockSize = 512, std::vector<std::string> faults = {}) {
        MmcSimConfig config;
        config.peripheralType = 0;
        config.mediumPath = Path("disk.img");
        config.capacity = blocks;
        config.blockSize = blockSize;
        config.faultRules = std::move(faults);
        // Each disk of a test is another device to the scan.
        config.identity.serial = "disk " + std::to_string(++fDisks);
        std::string error;
        fDisk = MmcSimDisk::Create(config, &error);
        EXPECT_TRUE(fDisk) << error;
        // A return of 0 means that no disk was attached. The EXPECT checks in here do not end the
        // test, so callers assert that the reference is not 0.
        if (!fDisk) return 0;
        IORegistrySetSource(
            std::make_shared<FixedRegistry>(MakeEmulatedPeripheralService(fDisk, config.identity, 0)));
        UDevices::Init(0, 0);
        std::vector<DeviceRef> found;
        UDevices::ScanAllBuses(&Found, &found, nullptr, kScanAllDevices);
        EXPECT_EQ(found.size(), 1u);
        if (found.empty()) return 0;
        // Blocks are written only by whoever holds the device alone, as the
        // recorder does for a write.
        EXPECT_EQ(UDevices::AcquireDevice(found[0], true), 0);
        // Remembered only for TearDown, which has to give the device back even when the test ends
        // early.
        fAcquired = found[0];
        return found[0];
    }

    // Bytes of the disk's file.
    std::string Bytes(long long offset, size_t length) {
        std::ifstream in(Path("disk.img"), std::ios::binary);
        in.seekg(offset);
        std::string bytes(length, '\0');
        in.read(bytes.data(), std::streamsize(length));
        return bytes;
    }
    // Opening for both input and output keeps the rest of the file; output alone would truncate
    // it.
    void Poke(long long offset, char value) {
        std::fstream io(Path("disk.img"), std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(offset);
        io.put(value);
    }
    int Writes() {
        int writes = 0;
        // Counts WRITE(10) commands by their opcode 0x2A. The log covers the disk's whole life, so
        // tests compare the count before and after a step.
        for (const auto& cdb : fDisk->CommandLog())
            if (cdb[0] == 0x2A) ++writes;
        return writes;
    }

    // The scan takes a plain function, so the vector to fill travels in refCon.
    static unsigned char Found(DeviceRef device, tDeviceInquiryData*, void* refCon) {
        static_cast<std::vector<DeviceRef>*>(refCon)->push_back(device);
        return 0;
    }

    std::shared_ptr<MmcSimDisk> fDisk;
    DeviceRef fAcquired = 0;
    int fDisks = 0;
    short fRefNum = 0;
};

// CRC-32 of the 2 KB block as zlib computes it, by Python's zlib.
unsigned long PythonCRC(const std::string& file, long long block) {
    std::string command = "/usr/bin/python3 -c \"import zlib,sys; f=open(sys.argv[1],'rb'); f.seek(" +
                          std::to_string(block * 2048) + "); print(zlib.crc32(f.read(2048)))\" '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    unsigned long crc = 0;
    if (pipe) {
        // A failed run gives 0, which then shows up as a mismatch with the marker's checksum.
        if (std::fscanf(pipe, "%lu", &crc) != 1) crc = 0;
        pclose(pipe);
    }
    return crc;
}

TEST_F(HardDiskMarkerTest, MarkerLivesInTheLast2KBlockWithZlibChecksums) {
    // 1000000 blocks of 512 bytes make 250000 blocks of 2 KB. The last is number 249999 and begins
    // at disk block 249999 * 4 = 999996, the offset read below.
    DeviceRef disk = AttachDisk(1000000);
    ASSERT_NE(disk, 0u);
    // Some content in the checked blocks.
    for (long long block : {0LL, 16LL, 256LL})
        Poke(block * 2048 + 100, char(0x40 + block % 7));
    long blockSize = 0;
    EXPECT_EQ(UHardDisk::GetMarkerBlock(disk, blockSize), 249999);
    EXPECT_EQ(blockSize, 512);

    // A counted string: the length 9, then nine characters, which explains the ten bytes compared
    // at offset 194.
    const unsigned char name[] = "\x09Holidays!";
    UHardDisk::Mark(disk, 1234, name);
    std::string last = Bytes(999996LL * 512, 2048);
    // The signature is a counted string too, 23 characters after the length byte 0x17.
    EXPECT_EQ(last.substr(0, 24), std::string("\x17KAVOR LAST BLOCK MARKER"));
    EXPECT_EQ(ReadBE32(reinterpret_cast<const UInt8*>(last.data() + 70)), 1234u);
    EXPECT_EQ(last.substr(194, 10), std::string("\x09Holidays!"));
    // The name's field takes 256 bytes from offset 194, so it ends at 450.
    EXPECT_EQ(last.find_first_not_of('\0', 450), std::string::npos) << "the rest of the block is zero";
    // The checksums are stored big-endian in this order at offsets 74, 78 and 82. Marking the disk
    // leaves these blocks alone, so reading them from the file afterwards gives the same sums.
    const long long checked[] = {0, 16, 256};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadBE32(reinterpret_cast<const UInt8*>(last.data() + 74 + 4 * i)),
                  PythonCRC(Path("disk.img"), checked[i]))
            << "block " << checked[i];

    tHardDiskMarker marker;
    EXPECT_TRUE(UHardDisk::GetMarker(disk, marker));
    EXPECT_EQ(marker.value, 1234u);
    Poke(17 * 2048 + 5, 'x');
    EXPECT_TRUE(UHardDisk::GetMarker(disk, marker)) << "block 17 is not checked";
    // One changed byte in a checked block is enough to invalidate the marker, although the marker
    // block itself is untouched.
    Poke(16 * 2048 + 5, 'x');
    EXPECT_FALSE(UHardDisk::GetMarker(disk, marker)) << "block 16 is";

    // The checksums no longer match at this point, yet the marker is still removed: UnMark does
    // not depend on GetMarker accepting it.
    UHardDisk::UnMark(disk);
    EXPECT_EQ(Bytes(999996LL * 512, 2048), std::string(2048, '\0'));
    int before = Writes();
    UHardDisk::UnMark(disk);
    EXPECT_EQ(Writes(), before) << "nothing is written over a disk without marker";
}

TEST_F(HardDiskMarkerTest, DisksOfOtherBlockSizesGetNoMarker) {
    DeviceRef disk = AttachDisk(8192, 1024);
    ASSERT_NE(disk, 0u);
    long blockSize = 0;
    // With 1024-byte blocks there is no marker block, and -1 says so. Mark must then write nothing
    // at all, rather than write at a position derived from -1.
    EXPECT_EQ(UHardDisk::GetMarkerBlock(disk, blockSize), -1);
    UHardDisk::Mark(disk, 1, nullptr);
    EXPECT_EQ(Writes(), 0);
    tHardDiskMarker marker;
    EXPECT_FALSE(UHardDisk::GetMarker(disk, marker));
}

TEST_F(HardDiskMarkerTest, ErasingZeroesTheFirstFiftyBlocks) {
    DeviceRef disk = AttachDisk(2048, 2048);
    ASSERT_NE(disk, 0u);
    // The first and last blocks of the erased range, and the first one after it, which must
    // survive.
    for (long long block : {0LL, 49LL, 50LL})
        Poke(block * 2048 + 7, 'z');
    UHardDisk::EraseFirstSectors(disk);
    EXPECT_EQ(Bytes(0, 50 * 2048), std::string(50 * 2048, '\0'));
    EXPECT_EQ(Bytes(50 * 2048 + 7, 1), "z");
}

TEST_F(HardDiskMarkerTest, TransfersEndOnRefusalsThatSayNothing) {
    // Each case installs one fault for the write command and states the result and the number of
    // commands the disk may see. Refusals without sense data are retried up to four attempts, a
    // disk that is not ready ends the transfer at once, and a single refusal of the third kind is
    // followed by a second attempt that succeeds. Giving up yields -36.
    struct Case {
        const char* name;
        const char* fault;
        short result;
        int attempts;
    };
    const Case cases[] = {
        {"four check conditions without sense", "sense 0x2A 700000000000000A00000000000000000000", -36, 4},
        {"not ready", "fail 0x2A sense 02/04/00", -36, 1},
        {"refused once, then written", "fail 0x2A sense 01/17/00 times 1", 0, 2},
        {"nothing refused", "", 0, 1},
    };
    DeviceRef disk = AttachDisk(4096, 512);
    ASSERT_NE(disk, 0u);
    CHardDiskRecorder recorder;
    recorder.SetTarget(disk, 512, 4096);
    std::vector<char> data(4 * 512, 'd');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The disk is shared by the cases, so a rule left from the previous one would spoil the
        // next.
        fDisk->Faults().Clear();
        std::string error;
        // The last case passes an empty rule, which is accepted and adds no fault.
        ASSERT_TRUE(fDisk->Faults().AddRule(c.fault, &error)) << error;
        int before = Writes();
        EXPECT_EQ(recorder.ReadWriteHardDisk(data.data(), 4, 8, 512, true), c.result);
        EXPECT_EQ(Writes() - before, c.attempts);
        // The fault rule is still in place here, so a result of 0 also shows that the disk was not
        // asked.
        EXPECT_EQ(recorder.ReadWriteHardDisk(data.data(), 0, 8, 512, true), 0);
        EXPECT_EQ(Writes() - before, c.attempts) << "no blocks, no command";
    }
}

} // namespace
