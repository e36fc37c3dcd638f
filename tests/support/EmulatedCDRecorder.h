// A blank medium in a drive of the emulated recorder, found by the device
// scan, whose plain MMC recorder is the current one once the disc has spun
// up. Stop leaves no device behind for the next test. The drive runs on a
// virtual clock (the test's own, or else one the recorder installs until
// Stop, starting at the real date): the disc spins up as soon as the test asks
// for it and the drive's long operations take no real time.
#pragma once

#include "tests/foundation/threads/ThreadTestSupport.h"
#include "tests/support/FixedRegistry.h"

#include "base/Clock.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/IORegistry.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "src/recording/URecorder.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/CMMCDrive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class EmulatedCDRecorder {
public:
    // nextMedia: the blank media loaded in turn each time the tray closes
    // after an eject.
    CMMCDrive* Start(MmcSimMedium medium, const std::string& mediumPath, VirtualClock* clock = nullptr,
                     const std::vector<std::string>& nextMedia = {}) {
        if (!clock) {
            if (!fOwnClock) {
                fOwnClock = std::make_unique<VirtualClock>(SystemClock().WallNanos());
                SetCurrentClock(fOwnClock.get());
            }
            clock = fOwnClock.get();
        }
        MmcSimConfig config;
        config.medium = medium;
        config.mediumPath = mediumPath;
        config.nextMedia = nextMedia;
        std::string error;
        fSim = MmcSimDrive::Create(config, &error, clock);
        EXPECT_TRUE(fSim) << error;
        if (!fSim) return nullptr;
        IORegistrySetSource(
            std::make_shared<FixedRegistry>(MakeEmulatedRecorderService(fSim, config.identity, 0)));
        UDevices::Init(0, 0);
        std::vector<DeviceRef> found;
        UDevices::ScanAllBuses(&Found, &found, nullptr, 0);
        EXPECT_EQ(found.size(), 1u);
        if (found.empty()) return nullptr;
        // The plain MMC recorder, whatever family the drive list gives it.
        URecorder::Init();
        tDriveID id;
        EXPECT_TRUE(URecorder::GetDriveID(found[0], nullptr, id));
        id.family = URecorder::kMMCFamily;
        fDrive.reset(URecorder::CreateRecorder(found[0], id));
        auto* drive = dynamic_cast<CMMCDrive*>(fDrive.get());
        EXPECT_NE(drive, nullptr);
        if (!drive) return nullptr;
        gRecorder = drive;
        fClock = clock;
        EXPECT_TRUE(SpinUp()) << "the disc never spun up";
        return drive;
    }

    // Waits, moving the clock on, until the disc in the drive is ready.
    bool SpinUp() {
        auto* drive = dynamic_cast<CMMCDrive*>(fDrive.get());
        return drive && threadtest::WaitUntil([&] {
            fClock->Advance(kMmcSimSpinUpNanos);
            return drive->TestUnitReady() == 0;
        });
    }

    void Stop() {
        gRecorder = nullptr;
        fDrive.reset();
        IORegistrySetSource(std::make_shared<FixedRegistry>(nullptr));
        UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        URecorder::Reset();
        if (fOwnClock) {
            SetCurrentClock(nullptr);
            fOwnClock.reset();
            fClock = nullptr;
        }
    }

    ~EmulatedCDRecorder() {
        if (fOwnClock) SetCurrentClock(nullptr);
    }

    MmcSimDrive& Sim() { return *fSim; }

private:
    static unsigned char Found(DeviceRef device, tDeviceInquiryData*, void* refCon) {
        static_cast<std::vector<DeviceRef>*>(refCon)->push_back(device);
        return 0;
    }

    std::shared_ptr<MmcSimDrive> fSim;
    std::unique_ptr<CRecorder> fDrive;
    std::unique_ptr<VirtualClock> fOwnClock;
    VirtualClock* fClock = nullptr;
};
