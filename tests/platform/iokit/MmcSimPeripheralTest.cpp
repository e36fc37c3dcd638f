// The emulated disk and tape drive: what the disk's blocks are in its file,
// the tape's records and marks in its documented file, and the settings
// sections that make them.
#include "base/Endian.h"
#include "iokit/DeviceServices.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/mmcsim/MmcSimDisk.h"
#include "iokit/mmcsim/MmcSimSettings.h"
#include "iokit/mmcsim/MmcSimTape.h"
#include "tests/support/ScratchFolderTest.h"

#include <fstream>
#include <initializer_list>
#include <iterator>

namespace {

class MmcSimPeripheralTest : public ScratchFolderTest {
protected:
    MmcSimPeripheralTest() : ScratchFolderTest("kavor-mmcsim-peripheral") {}

    // The type is the SCSI peripheral device type, 0 for a disk and 1 for a tape, and also picks
    // the file name. A size left at 0 leaves the choice to the device: the disk test passes no
    // block size and gets 512-byte blocks.
    MmcSimConfig Config(int type, UInt32 capacity = 0, UInt32 blockSize = 0) {
        MmcSimConfig config;
        config.peripheralType = type;
        config.mediumPath = Path(type == 0 ? "disk.img" : "tape.bin");
        config.capacity = capacity;
        config.blockSize = blockSize;
        return config;
    }

    // Runs one command over a shared channel of its own, which closes on return, so whatever
    // carries over between two calls is kept by the device and not by the channel. Data moves one
    // way only: with both vectors given, the out vector is ignored. The vector's size is the
    // transfer length, so a caller must size a read buffer beforehand.
    static SCSIResult Send(SCSIDeviceBackend& device, std::initializer_list<UInt8> cdb,
                           std::vector<UInt8>* in = nullptr, std::vector<UInt8>* out = nullptr) {
        std::unique_ptr<SCSIChannel> channel;
        EXPECT_EQ(device.OpenChannel(false, channel), kIOReturnSuccess);
        SCSICommand command;
        std::copy(cdb.begin(), cdb.end(), command.cdb);
        command.cdbLength = UInt8(cdb.size());
        std::vector<UInt8>* data = in ? in : out;
        if (data) {
            command.buffer = data->data();
            command.length = data->size();
            command.direction =
                in ? kSCSIDataTransfer_FromTargetToInitiator : kSCSIDataTransfer_FromInitiatorToTarget;
        }
        SCSIResult result;
        EXPECT_EQ(channel->Execute(command, result), kIOReturnSuccess);
        return result;
    }

    // Takes key, code and qualifier from their places in fixed format sense. The mask drops the
    // flag bits that share byte 2 with the key.
    static std::vector<UInt8> Sense(const SCSIResult& result) {
        return {UInt8(result.sense.bytes[2] & 0x0F), result.sense.bytes[12], result.sense.bytes[13]};
    }

    // The tape file as a list: "M" for a mark, else the record's bytes.
    std::vector<std::string> TapeEntries() {
        std::ifstream in(Path("tape.bin"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> entries;
        // Each entry starts with a big-endian word, either the mark value or the length of the
        // record that follows. A tail under four bytes ends the walk, and a record cut off by the
        // end of the file comes out shorter than its length word. That makes the comparison in the
        // test fail instead of reading past the data.
        for (size_t at = 0; at + 4 <= bytes.size();) {
            UInt32 word = ReadBE32(reinterpret_cast<const UInt8*>(bytes.data() + at));
            at += 4;
            if (word == MmcSimTape::kFileMark) {
                entries.push_back("M");
                continue;
            }
            entries.push_back(bytes.substr(at, word));
            at += word;
        }
        return entries;
    }
};

TEST_F(MmcSimPeripheralTest, DiskBlocksAreTheFileAtTheirOffsets) {
    std::string error;
    auto disk = MmcSimDisk::Create(Config(0, 1000000), &error);
    ASSERT_TRUE(disk) << error;
    std::vector<UInt8> capacity(8);
    ASSERT_EQ(Send(*disk, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, &capacity).taskStatus, kSCSITaskStatus_GOOD);
    // READ CAPACITY answers with the last block's address, one less than the configured 1000000
    // blocks.
    EXPECT_EQ(ReadBE32(capacity.data()), 999999u);
    EXPECT_EQ(ReadBE32(capacity.data() + 4), 512u);

    std::vector<UInt8> data(1024, 0);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = UInt8(i * 13);
    // Blocks 999998 and 999999, the last two.
    EXPECT_EQ(Send(*disk, {0x2A, 0, 0x00, 0x0F, 0x42, 0x3E, 0, 0, 2, 0}, nullptr, &data).taskStatus,
              kSCSITaskStatus_GOOD);
    // The file is opened while the disk still exists, so the write must already be visible outside
    // the drive and not wait in a buffer.
    std::ifstream file(Path("disk.img"), std::ios::binary);
    file.seekg(999998LL * 512);
    std::vector<char> stored(1024);
    file.read(stored.data(), 1024);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), stored.begin(), [](UInt8 a, char b) { return a == UInt8(b); }));
    std::vector<UInt8> back(1024);
    EXPECT_EQ(Send(*disk, {0x28, 0, 0x00, 0x0F, 0x42, 0x3E, 0, 0, 2, 0}, &back).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(back, data);

    // This read starts at 999999 (0x0F423F), which exists, but its second block does not. The
    // whole command is refused, not shortened.
    SCSIResult beyond = Send(*disk, {0x28, 0, 0x00, 0x0F, 0x42, 0x3F, 0, 0, 2, 0}, &back);
    EXPECT_EQ(beyond.taskStatus, kSCSITaskStatus_CHECK_CONDITION);
    EXPECT_EQ(Sense(beyond), (std::vector<UInt8>{0x05, 0x21, 0x00}));
}

TEST_F(MmcSimPeripheralTest, TapeKeepsRecordsAndMarksInItsFile) {
    std::string error;
    auto tape = MmcSimTape::Create(Config(1), &error);
    ASSERT_TRUE(tape) << error;
    std::vector<UInt8> labels(160, 'L');
    // With the fixed bit set in byte 1 the length field counts blocks, here 2, and a new tape has
    // no block length to multiply it by.
    SCSIResult refused = Send(*tape, {0x0A, 1, 0, 0, 2, 0}, nullptr, &labels);
    EXPECT_EQ(Sense(refused), (std::vector<UInt8>{0x05, 0x24, 0x00})) << "fixed blocks need a block length";

    // A four-byte header announces an eight-byte block descriptor in its last byte. The descriptor
    // ends in the three-byte block length, 80.
    std::vector<UInt8> select{0, 0, 0x10, 8, 0, 0, 0, 0, 0, 0, 0, 80};
    ASSERT_EQ(Send(*tape, {0x15, 0x10, 0, 0, 12, 0}, nullptr, &select).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(tape->BlockLength(), 80u);
    EXPECT_EQ(Send(*tape, {0x0A, 1, 0, 0, 2, 0}, nullptr, &labels).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(Send(*tape, {0x10, 0, 0, 0, 1, 0}).taskStatus, kSCSITaskStatus_GOOD);
    std::vector<UInt8> record(5, 'R');
    // Without the fixed bit the same field counts bytes, so this is one record of five bytes even
    // though the block length is still 80.
    EXPECT_EQ(Send(*tape, {0x0A, 0, 0, 0, 5, 0}, nullptr, &record).taskStatus, kSCSITaskStatus_GOOD);
    // The 160 bytes became two records of 80, one for each block, and the refused write left no
    // trace.
    EXPECT_EQ(TapeEntries(), (std::vector<std::string>{std::string(80, 'L'), std::string(80, 'L'), "M", "RRRRR"}));

    // Rewound, the next write starts the tape afresh.
    EXPECT_EQ(Send(*tape, {0x01, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
    // Both marks stand alone afterwards: writing at the start discards all four entries behind it
    // as well.
    EXPECT_EQ(Send(*tape, {0x10, 0, 0, 0, 2, 0}).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(TapeEntries(), (std::vector<std::string>{"M", "M"}));
}

TEST_F(MmcSimPeripheralTest, TapeCompressionPageReadsAndSets) {
    std::string error;
    auto tape = MmcSimTape::Create(Config(1), &error);
    ASSERT_TRUE(tape) << error;
    for (bool tenByte : {false, true}) {
        SCOPED_TRACE(tenByte ? "ten-byte" : "six-byte");
        std::vector<UInt8> sense(64, 0);
        SCSIResult result = tenByte ? Send(*tape, {0x5A, 0, 0x0F, 0, 0, 0, 0, 0, 64, 0}, &sense)
                                    : Send(*tape, {0x1A, 0, 0x0F, 0, 64, 0}, &sense);
        ASSERT_EQ(result.taskStatus, kSCSITaskStatus_GOOD);
        // The page follows the header and any block descriptors, whose length is in bytes 6 and 7
        // of the ten-byte header but in byte 3 of the four-byte one.
        size_t page = tenByte ? 8 + ReadBE16(sense.data() + 6) : 4 + sense[3];
        EXPECT_EQ(sense[page], 0x0F);
        EXPECT_EQ(sense[page + 1], 14);
        EXPECT_TRUE(sense[page + 2] & 0x80) << "compression starts enabled";
    }
    std::vector<UInt8> select(4 + 16, 0);
    select[4] = 0x0F;
    select[5] = 14;
    // The enable bit is 0x80. Sending 0x40, the bit that says the drive can compress, with 0x80
    // clear turns compression off.
    select[6] = 0x40;
    ASSERT_EQ(Send(*tape, {0x15, 0x10, 0, 0, UInt8(select.size()), 0}, nullptr, &select).taskStatus,
              kSCSITaskStatus_GOOD);
    EXPECT_FALSE(tape->CompressionEnabled());
}

TEST_F(MmcSimPeripheralTest, SettingsSectionsMakeDisksAndTapesInTheRegistry) {
    WriteFile("mmcsim.conf", "[disk]\nmedium = disk.img\ncapacity = 4096\nblock size = 1024\n"
                             "[tape]\nmedium = tape.bin\nvendor = TAPES\n");
    std::vector<MmcSimConfig> configs;
    std::string error;
    ASSERT_TRUE(MmcSimReadSettingsFile(Path("mmcsim.conf"), &configs, &error)) << error;
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].peripheralType, 0);
    EXPECT_EQ(configs[0].blockSize, 1024u);
    EXPECT_EQ(configs[1].peripheralType, 1);

    EmulatedRecorders devices(Path("mmcsim.conf"));
    std::vector<io_object_t> services;
    devices.CopyServices(services);
    ASSERT_EQ(services.size(), 2u);
    SInt64 type = -1;
    std::string category;
    EXPECT_TRUE(IORegistryEntryGetNumberProperty(services[0], kIOPropertySCSIPeripheralDeviceType, type));
    EXPECT_EQ(type, 0);
    EXPECT_TRUE(IORegistryEntryGetStringProperty(services[0], kIOPropertySCSITaskDeviceCategory, category));
    EXPECT_TRUE(IORegistryEntryGetNumberProperty(services[1], kIOPropertySCSIPeripheralDeviceType, type));
    EXPECT_EQ(type, 1);
    UInt64 blocks = 0;
    UInt32 size = 0;
    // GetMediaSize gives the number of blocks, 4096, where READ CAPACITY would give the last
    // address, 4095.
    ASSERT_TRUE(IOServiceGetBackend(services[0])->GetMediaSize(&blocks, &size));
    EXPECT_EQ(blocks, 4096u);
    EXPECT_EQ(size, 1024u);
    // The copied services are references held by the caller, so each has to be released.
    for (io_object_t service : services)
        IOObjectRelease(service);

    std::vector<MmcSimConfig> bad;
    // A tape section without a medium file is refused.
    EXPECT_FALSE(MmcSimReadSettings("[tape]\nvendor = X\n", ".", &bad, &error));
    EXPECT_FALSE(MmcSimReadSettings("[tape]\nmedium = t\nblock size = 512\n", ".", &bad, &error))
        << "a block size is a disk's";
}

} // namespace
