// One emulated recorder, found by a device scan and acquired for exclusive
// use, on a virtual clock so that waits for the drive take no real time.
#pragma once

#include "base/Clock.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/IORegistry.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "src/recording/devices/UDevices.h"
#include "tests/support/FixedRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class EmulatedRecorderTest : public testing::Test {
protected:
    void StartDrive(MmcSimMedium medium, const std::vector<std::string>& faults = {}) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavor-mmc-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
        SetCurrentClock(&fClock);

        MmcSimConfig config;
        config.mediumPath = (fFolder / "medium").string();
        config.medium = medium;
        config.faultRules = faults;
        std::string error;
        fDrive = MmcSimDrive::Create(config, &error, &fClock);
        ASSERT_TRUE(fDrive) << error;

        IORegistrySetSource(
            std::make_shared<FixedRegistry>(MakeEmulatedRecorderService(fDrive, config.identity, 0)));
        UDevices::Init(0, 0);
        UDevices::ScanAllBuses(&Found, &fDevice, nullptr, 0);
        ASSERT_NE(fDevice, 0u);
        ASSERT_EQ(UDevices::AcquireDevice(fDevice, true), 0);
        fAcquired = true;
        fDrive->ClearCommandLog();
    }

    void TearDown() override {
        if (fAcquired)
            UDevices::ReleaseDevice(fDevice, true);
        if (fDrive) {
            // An empty registry drops the device's slot at the next scan.
            IORegistrySetSource(std::make_shared<FixedRegistry>(nullptr));
            UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        }
        SetCurrentClock(nullptr);
        if (!fFolder.empty())
            std::filesystem::remove_all(fFolder);
    }

    // Every command block the drive received since the last call.
    std::vector<std::vector<UInt8>> TakeLog() {
        std::vector<std::vector<UInt8>> log = fDrive->CommandLog();
        fDrive->ClearCommandLog();
        return log;
    }

    VirtualClock fClock;
    std::filesystem::path fFolder;
    std::shared_ptr<MmcSimDrive> fDrive;
    DeviceRef fDevice = 0;
    bool fAcquired = false;

private:
    static unsigned char Found(DeviceRef device, tDeviceInquiryData*, void* refCon) {
        *static_cast<DeviceRef*>(refCon) = device;
        return 0;
    }
};
