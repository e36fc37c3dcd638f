// An emulated recorder on a medium file in a scratch folder, with a helper
// that sends one command through a channel of it.
#pragma once

#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "tests/support/ScratchFolderTest.h"

#include <initializer_list>
#include <vector>

class MmcSimTest : public ScratchFolderTest {
protected:
    MmcSimTest() : ScratchFolderTest("kavor-mmcsim") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        SetCurrentClock(&fClock);
    }
    void TearDown() override {
        SetCurrentClock(nullptr);
        ScratchFolderTest::TearDown();
    }

    std::shared_ptr<MmcSimDrive> MakeDrive(MmcSimMedium medium, std::vector<std::string> faults = {},
                                           const MmcSimCapabilities& capabilities = {}) {
        MmcSimConfig config;
        config.mediumPath = Path("medium.bin");
        config.medium = medium;
        config.capabilities = capabilities;
        config.faultRules = std::move(faults);
        std::string error;
        auto drive = MmcSimDrive::Create(config, &error, &fClock);
        EXPECT_TRUE(drive) << error;
        return drive;
    }

    // Runs a command; data in when `in` is given, out when `out` is.
    SCSIResult Send(MmcSimDrive& drive, std::initializer_list<UInt8> cdb, std::vector<UInt8>* in = nullptr,
                    std::vector<UInt8>* out = nullptr) {
        std::unique_ptr<SCSIChannel> channel;
        EXPECT_EQ(drive.OpenChannel(false, channel), kIOReturnSuccess);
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

    // A disc as the medium file's layout describes it.
    std::shared_ptr<MmcSimDrive> MakeDisc(MmcSimMedium medium, const std::string& layout,
                                          const MmcSimCapabilities& capabilities = {}) {
        WriteFile("medium.bin.layout", layout);
        return MakeDrive(medium, {}, capabilities);
    }

    // A reply of up to `size` bytes; empty when the command failed.
    std::vector<UInt8> Ask(MmcSimDrive& drive, std::initializer_list<UInt8> cdb, std::size_t size = 2048) {
        std::vector<UInt8> data(size, 0xEE);
        SCSIResult result = Send(drive, cdb, &data);
        if (result.taskStatus != kSCSITaskStatus_GOOD) return {};
        data.resize(result.realizedCount);
        return data;
    }

    // MODE SELECT(10) of a write parameters page: write type, track mode, data
    // block type, multi-session field, session format and the test write bit.
    SCSIResult SelectWritePage(MmcSimDrive& drive, UInt8 writeType, UInt8 trackMode, UInt8 blockType,
                               UInt8 multiSession = 3, UInt8 format = 0, bool testWrite = false) {
        std::vector<UInt8> select(8 + kMmcSimWriteParametersSize, 0);
        UInt8* page = select.data() + 8;
        MmcSimDefaultWriteParameters(page);
        page[2] = UInt8((testWrite ? 0x10 : 0) | writeType);
        page[3] = UInt8(multiSession << 6 | trackMode);
        page[4] = blockType;
        page[8] = format;
        return Send(drive, {0x55, 0x10, 0, 0, 0, 0, 0, 0, UInt8(select.size()), 0}, nullptr, &select);
    }

    // WRITE(10) of `count` blocks of `size` bytes, each filled with `fill`.
    SCSIResult WriteBlocks(MmcSimDrive& drive, UInt32 first, UInt16 count, UInt32 size, UInt8 fill = 0x5A) {
        std::vector<UInt8> data(std::size_t(count) * size, fill);
        return Send(drive,
                    {0x2A, 0, UInt8(first >> 24), UInt8(first >> 16), UInt8(first >> 8), UInt8(first), 0,
                     UInt8(count >> 8), UInt8(count), 0},
                    nullptr, &data);
    }

    // The next writable address of the invisible track.
    UInt32 NextWritable(MmcSimDrive& drive) {
        std::vector<UInt8> info = Ask(drive, {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 28, 0});
        EXPECT_EQ(info.size(), 28u);
        return info.size() == 28 ? ReadBE32(info.data() + 12) : 0;
    }

    static std::vector<UInt8> KeyCodes(const SCSIResult& result) {
        return {UInt8(result.sense.bytes[2] & 0x0F), result.sense.bytes[12], result.sense.bytes[13]};
    }

    VirtualClock fClock;
};
