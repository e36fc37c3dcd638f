// An emulated recorder on a medium file in a scratch folder, with a helper
// that sends one command through a channel of it.
#pragma once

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

    static std::vector<UInt8> KeyCodes(const SCSIResult& result) {
        return {UInt8(result.sense.bytes[2] & 0x0F), result.sense.bytes[12], result.sense.bytes[13]};
    }

    VirtualClock fClock;
};
