// Emulated recorders found by a device scan, with the application's bundle
// resources (drive list and descriptions) open, on a virtual clock. Each
// test can shape the drives (identity, MMC-3 or not, speeds) and the disc.
#pragma once

#include "base/Clock.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/IORegistry.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "resources/Resources.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/UDeviceList.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/URecorder.h"
#include "tests/support/FakeRegistryTree.h"
#include "tests/support/FixedRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

class EmulatedDriveTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fRefNum), 0);
        std::string pattern = (std::filesystem::temp_directory_path() / "kavor-drive-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
        SetCurrentClock(&fClock);
        URecorder::Reset();
    }

    void TearDown() override {
        delete gRecorder;
        gRecorder = nullptr;
        UDeviceList::Empty();
        URecorder::Reset();
        if (!fDrives.empty()) {
            IORegistrySetSource(std::make_shared<FixedRegistry>(std::vector<io_object_t>{}));
            UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        }
        SetCurrentClock(nullptr);
        if (fRefNum > 0)
            CloseResFile(fRefNum);
        std::filesystem::remove_all(fFolder);
    }

    // A drive as the emulator starts one; tests change it before AddDrive.
    MmcSimConfig Config(const std::string& vendor = "KAVOR", const std::string& product = "EMULATED MMC") {
        MmcSimConfig config;
        config.identity.vendor = vendor;
        config.identity.product = product;
        config.mediumPath = (fFolder / ("medium" + std::to_string(fConfigs.size()))).string();
        return config;
    }

    // The disc's layout, written before the drive starts.
    void WriteLayout(const MmcSimConfig& config, const std::string& layout) {
        std::ofstream(config.mediumPath + ".layout") << layout;
    }

    void AddDrive(const MmcSimConfig& config) {
        std::string error;
        std::shared_ptr<MmcSimDrive> drive = MmcSimDrive::Create(config, &error, &fClock);
        ASSERT_TRUE(drive) << error;
        fDrives.push_back(drive);
        fConfigs.push_back(config);
    }

    // Scans the drives added so far; their references in the order found.
    std::vector<DeviceRef> Scan() {
        std::vector<io_object_t> services;
        for (std::size_t i = 0; i < fDrives.size(); ++i) {
            IORegistryObject* service = MakeEmulatedRecorderService(fDrives[i], fConfigs[i].identity, int(i));
            // An emulated drive shows its own block storage; these tests
            // give each drive the storage they describe, or none.
            service->listChildren = nullptr;
            if (auto below = fBlockStorage.find(i); below != fBlockStorage.end())
                AttachFakeChildren(*service, below->second);
            services.push_back(service);
        }
        IORegistrySetSource(std::make_shared<FixedRegistry>(services));
        UDevices::Init(0, 0);
        std::vector<DeviceRef> found;
        UDevices::ScanAllBuses(&Found, &found, nullptr, 0);
        return found;
    }

    // One drive, scanned; its reference.
    DeviceRef StartDrive(const MmcSimConfig& config) {
        AddDrive(config);
        std::vector<DeviceRef> found = Scan();
        EXPECT_EQ(found.size(), fDrives.size());
        return found.empty() ? 0 : found.back();
    }

    // The recorder the factory makes for a drive, as the current recorder.
    CRecorder* CreateFor(DeviceRef device) {
        URecorder::Init();
        delete gRecorder;
        gRecorder = URecorder::CreateRecorder(device, nullptr);
        return gRecorder;
    }

    VirtualClock fClock;
    std::filesystem::path fFolder;
    short fRefNum = -1;
    std::vector<std::shared_ptr<MmcSimDrive>> fDrives;
    std::vector<MmcSimConfig> fConfigs;
    // What the registry shows below a drive (by its index), as the system
    // shows a block-storage driver below a real drive.
    std::map<std::size_t, std::vector<FakeRegistryNode>> fBlockStorage;

private:
    static unsigned char Found(DeviceRef device, tDeviceInquiryData*, void* refCon) {
        static_cast<std::vector<DeviceRef>*>(refCon)->push_back(device);
        return 0;
    }
};
