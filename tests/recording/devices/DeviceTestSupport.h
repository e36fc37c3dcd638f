// The device layer over a fake registry: one registry for the whole test
// program (the layer sets up its notices once), emptied between tests, with
// emulated recorders and scripted devices to plug into it.
#pragma once

#include "iokit/DeviceServices.h"
#include "iokit/SenseFormat.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/devices/XDeviceSupport.h"
#include "tests/support/FakeRegistrySource.h"
#include "tests/support/ScratchFolderTest.h"

#include <condition_variable>
#include <functional>
#include <mutex>

// A device whose replies the test writes: each command gets `reply` (data,
// status, sense key/code) and is noted with its timeout. With `hold` set, a
// command waits until the test lets it go.
class ScriptedDevice : public SCSIDeviceBackend {
public:
    std::vector<UInt8> reply;
    SCSITaskStatus status = kSCSITaskStatus_GOOD;
    UInt8 senseKey = 0, asc = 0;

    IOReturn OpenChannel(bool, std::unique_ptr<SCSIChannel>& channel) override {
        channel = std::make_unique<Channel>(*this);
        return kIOReturnSuccess;
    }
    bool GetMediaSize(UInt64*, UInt32*) override { return false; }

    UInt32 LastTimeout() {
        std::lock_guard<std::mutex> hold(fLock);
        return fLastTimeout;
    }
    int Commands() {
        std::lock_guard<std::mutex> hold(fLock);
        return fCommands;
    }
    void Hold() {
        std::lock_guard<std::mutex> hold(fLock);
        fHeld = true;
    }
    // Waits (bounded) until a held command has arrived.
    bool WaitForHeldCommand() {
        std::unique_lock<std::mutex> hold(fLock);
        return fChanged.wait_for(hold, std::chrono::seconds(5), [this] { return fWaiting; });
    }
    void Let() {
        std::lock_guard<std::mutex> hold(fLock);
        fHeld = false;
        fChanged.notify_all();
    }

private:
    struct Channel : SCSIChannel {
        explicit Channel(ScriptedDevice& device) : fDevice(device) {}
        IOReturn Execute(const SCSICommand& command, SCSIResult& result) override {
            return fDevice.Run(command, result);
        }
        ScriptedDevice& fDevice;
    };

    IOReturn Run(const SCSICommand& command, SCSIResult& result) {
        std::unique_lock<std::mutex> hold(fLock);
        ++fCommands;
        fLastTimeout = command.timeoutMs;
        fWaiting = true;
        fChanged.notify_all();
        fChanged.wait(hold, [this] { return !fHeld; });
        fWaiting = false;
        result = SCSIResult();
        result.taskStatus = status;
        if (status == kSCSITaskStatus_CHECK_CONDITION) MakeFixedSense(senseKey, asc, 0, result.sense);
        if (command.direction == kSCSIDataTransfer_FromTargetToInitiator) {
            std::size_t count = std::min<std::size_t>(reply.size(), command.length);
            std::copy(reply.begin(), reply.begin() + count, static_cast<UInt8*>(command.buffer));
            result.realizedCount = count;
        }
        return kIOReturnSuccess;
    }

    std::mutex fLock;
    std::condition_variable fChanged;
    UInt32 fLastTimeout = 0;
    int fCommands = 0;
    bool fHeld = false;
    bool fWaiting = false;
};

FakeRegistrySource& TestRegistry();

class DeviceTest : public ScratchFolderTest {
protected:
    DeviceTest() : ScratchFolderTest("kavor-devices") {}
    void SetUp() override;
    void TearDown() override;

    // An emulated recorder plugged in as registry entry `index`.
    std::shared_ptr<MmcSimDrive> PlugDrive(int index, MmcSimMedium medium = MmcSimMedium::CDR,
                                           std::vector<std::string> faults = {});
    // A scripted device plugged in at "scripted:<index>" (peripheral type 5).
    std::shared_ptr<ScriptedDevice> PlugScripted(int index);
    // Scans and answers the references in slot order.
    std::vector<DeviceRef> Scan();

    VirtualClock fClock;
};
