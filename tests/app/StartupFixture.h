// The application object made as the program makes it: the bundle's
// resources open, the headless model empty, a virtual clock, and the
// preference folders in a private temporary home. Tests hold keys before
// start-up as a launch would, and may set up emulated recorders.
#pragma once

#include "src/audio/drives/UCDDriverPool.h"

#include "base/Clock.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/events/Events.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/IORegistry.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "resources/Resources.h"
#include "src/app/CRiduDORURApp.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/foundation/system/CPreferences.h"
#include "src/recording/CRecorder.h"
#include "src/recording/URecorder.h"
#include "src/recording/devices/UDeviceList.h"
#include "src/recording/devices/UDevices.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/support/FixedRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

class StartupTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "kavor-start-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fHome = pattern;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const char* was = std::getenv(name);
            fSavedEnvironment.push_back({name, was ? std::string(was) : std::string(), was != nullptr});
        }
        setenv("HOME", fHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fHome / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (fHome / "run").c_str(), 1);
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionPolicy(&fRefusing);
        gServerMode = false;
        URecorder::Reset();
        // Each case reads the preferences of its own home.
        delete gPrefs;
        gPrefs = nullptr;
    }

    void TearDown() override {
        fApplication.reset();
        // The drive pool outlives a test; its drives and their clock do not.
        UCDDriverPool::DisposePool();
        KeyboardReleaseAllKeys();
        delete gRecorder;
        gRecorder = nullptr;
        UDeviceList::Empty();
        URecorder::Reset();
        if (!fDrives.empty()) {
            IORegistrySetSource(std::make_shared<FixedRegistry>(std::vector<io_object_t>{}));
            UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        }
        gServerMode = false;
        delete gPrefs;
        gPrefs = nullptr;
        CApplication::cMaxSleepTime = 600;
        SetInteractionPolicy(nullptr);
        if (fResources > 0) CloseResFile(fResources);
        for (const SavedVariable& saved : fSavedEnvironment) {
            if (saved.present)
                setenv(saved.name, saved.value.c_str(), 1);
            else
                unsetenv(saved.name);
        }
        std::filesystem::remove_all(fHome);
        ModelTest::TearDown();
    }

    // Starts the program with the keys held, and lets them go after, as the
    // launch does.
    CRiduDORURApp& Start(std::initializer_list<UInt16> heldKeys = {}) {
        fApplication.reset();
        for (UInt16 key : heldKeys)
            KeyboardSetKeyDown(key, true);
        fApplication = std::make_unique<CRiduDORURApp>();
        fApplication->IRiduDORURApp();
        KeyboardReleaseAllKeys();
        // This version has run its setup assistant in this home, as on every
        // start but the first: the first document comes without it.
        gPrefs->SetLastSetupAssistantRunVersion(GetAppVersionNumber());
        return *fApplication;
    }

    // One emulated recorder in the device registry; its reference.
    DeviceRef AddEmulatedRecorder() {
        std::vector<DeviceRef> found = AddEmulatedRecorders({"EMULATED MMC"});
        return found.empty() ? 0 : found.front();
    }

    // Emulated recorders of those product names, scanned in that order at
    // registry places from firstPlace on (each keeps its medium file by its
    // name); their device references in the same order, empty on failure.
    std::vector<DeviceRef> AddEmulatedRecorders(const std::vector<std::string>& products, int firstPlace = 0) {
        std::vector<io_object_t> services;
        for (const std::string& product : products) {
            MmcSimConfig config;
            config.identity.vendor = "KAVOR";
            config.identity.product = product;
            config.mediumPath = (fHome / ("medium" + product)).string();
            std::string error;
            std::shared_ptr<MmcSimDrive> drive = MmcSimDrive::Create(config, &error, &fClock);
            EXPECT_TRUE(drive) << error;
            if (!drive) return {};
            fDrives.push_back(drive);
            services.push_back(MakeEmulatedRecorderService(drive, config.identity, firstPlace + int(services.size())));
        }
        IORegistrySetSource(std::make_shared<FixedRegistry>(services));
        UDevices::Init(0, 0);
        std::vector<DeviceRef> found;
        UDevices::ScanAllBuses(&Found, &found, nullptr, 0);
        EXPECT_EQ(found.size(), products.size());
        return found.size() == products.size() ? found : std::vector<DeviceRef>{};
    }

    std::filesystem::path fHome;
    short fResources = -1;
    RefusingPolicy fRefusing;
    std::unique_ptr<CRiduDORURApp> fApplication;
    std::vector<std::shared_ptr<MmcSimDrive>> fDrives;

private:
    struct SavedVariable {
        const char* name;
        std::string value;
        bool present;
    };
    static unsigned char Found(DeviceRef device, tDeviceInquiryData*, void* refCon) {
        static_cast<std::vector<DeviceRef>*>(refCon)->push_back(device);
        return 0;
    }
    std::vector<SavedVariable> fSavedEnvironment;
};
