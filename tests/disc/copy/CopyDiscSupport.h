// The fixture of the copy tests: the image recorder's (scratch folder,
// scripted user, resources), an emulated drive whose disc is laid out by the
// test and seen by the source-drive pool, and the progress dialog's panes.
#pragma once

#include "tests/images/recorder/RecorderTestSupport.h"
#include "tests/support/EmulatedCDRecorder.h"
#include "tests/support/FakeRegistrySource.h"

#include "base/Clock.h"
#include "diskarbitration/DiskArbTesting.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "src/audio/drives/CCDDriver.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/disc/kinds/CCopyDisc.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/ui/progress/CCaption.h"
#include "src/ui/progress/CProgressBar.h"

#include <cstring>

namespace copytest {

using namespace rectest;

inline CView* ProgressPanes(const char* name) {
    if (std::strcmp(name, "CProgressBar") == 0) return new CProgressBar;
    if (std::strcmp(name, "CCaption") == 0) return new CCaption;
    return nullptr;
}

// 2048-byte user data blocks at the medium file's 2352-byte stride.
inline std::string Mode1Medium(const std::string& data, long leadingBlocks = 0) {
    std::string medium(size_t(leadingBlocks) * 2352, '\0');
    for (size_t at = 0; at < data.size(); at += 2048) {
        std::string block(2352, '\0');
        std::memcpy(block.data(), data.data() + at, std::min<size_t>(2048, data.size() - at));
        medium += block;
    }
    return medium;
}

class CopyTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        SetCurrentClock(&fClock);
        DASetTestVolumeManager(&fVolumes);
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&ProgressPanes);
    }
    void TearDown() override {
        fRecorder.Stop();
        UCDDriverPool::DisposePool();
        IORegistrySetSource(std::make_shared<FakeRegistrySource>());
        UAddDITLItems::SetPaneFactory(fFactory);
        DASetTestVolumeManager(nullptr);
        SetCurrentClock(nullptr);
        RecorderTest::TearDown();
    }

    // The drive with its disc, found by the pool; its driver.
    TDriver LoadSource(const std::string& layout, const std::string& medium,
                       std::vector<std::string> faults = {}, MmcSimMedium kind = MmcSimMedium::CDR) {
        Write("medium.bin", medium);
        Write("medium.bin.layout", layout);
        MmcSimConfig config;
        config.mediumPath = Path("medium.bin");
        config.medium = kind;
        config.faultRules = std::move(faults);
        std::string error;
        fSim = MmcSimDrive::Create(config, &error, &fClock);
        EXPECT_TRUE(fSim) << error;
        if (!fSim) return TDriver();
        fClock.Advance(2 * kMmcSimSpinUpNanos);
        auto registry = std::make_shared<FakeRegistrySource>();
        registry->PlugEmulated(fSim, MmcSimIdentity{}, 0);
        IORegistrySetSource(registry);
        return PoolDriver();
    }

    // The drive the pool found, with the recorder's registry in place.
    TDriver PoolDriver() {
        UCDDriverPool::DisposePool();
        UCDDriverPool::InitPool(true);
        EXPECT_EQ(UCDDriverPool::NumDrivers(), 1);
        if (UCDDriverPool::NumDrivers() < 1) return TDriver();
        return UCDDriverPool::NthDriver(0)->GetDriver();
    }

    // The disc as the source's recorder: the same emulated drive records.
    TDriver LoadRecorderSource(const std::string& layout, const std::string& medium) {
        Write("medium.bin", medium);
        Write("medium.bin.layout", layout);
        if (!fRecorder.Start(MmcSimMedium::CDR, Path("medium.bin"), &fClock)) return TDriver();
        return PoolDriver();
    }

    static bool Have(const char* tool) {
        return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
    }

    VirtualClock fClock{SystemClock().WallNanos()};
    DAMemoryVolumeManager fVolumes;
    std::shared_ptr<MmcSimDrive> fSim;
    EmulatedCDRecorder fRecorder;
    UAddDITLItems::PaneFactory fFactory = nullptr;
};

} // namespace copytest
