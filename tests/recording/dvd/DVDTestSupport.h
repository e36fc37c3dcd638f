// A DVD writer on the emulated drive, made by the recorder factory for the
// drive family a test names, on a virtual clock that moves only when the
// drive is waited for; and the fixture that writes a disc of numbered
// sectors through the write pipeline, to the image recorder and to the
// writer, and compares the two.
#pragma once

#include "tests/pipeline/PipelineTestSupport.h"
#include "tests/support/FixedRegistry.h"
#include "tests/support/ScratchFolderTest.h"

#include "base/Clock.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/IORegistry.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/recording/URecorder.h"
#include "src/recording/devices/StAcquireDevice.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/CMMCDrive.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace dvdtest {

// 5 March 2004, 09:07:02 UTC, once the disc has spun up.
constexpr std::int64_t kStampNanos = 1078477622LL * 1000000000LL;
constexpr UInt32 kCapacity = 4096;

class DVDWriterTest : public pipetest::PipelineTest {
protected:
    void SetUp() override {
        pipetest::PipelineTest::SetUp();
        fFolder = std::filesystem::temp_directory_path() / ("kavor-dvd-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fFolder);
        SetCurrentClock(&fClock);
    }
    void TearDown() override {
        Stop();
        SetCurrentClock(nullptr);
        std::filesystem::remove_all(fFolder);
        pipetest::PipelineTest::TearDown();
    }

    MmcSimConfig Config(MmcSimMedium medium) {
        MmcSimConfig config;
        config.medium = medium;
        config.mediumPath = Path("medium");
        config.capacity = kCapacity;
        return config;
    }

    // The recorder of the family for the configured drive, now current.
    template <class Recorder = CMMCDrive>
    Recorder* Start(const MmcSimConfig& config, SInt32 family = URecorder::kMMC3Family) {
        std::string error;
        fSim = MmcSimDrive::Create(config, &error, &fClock);
        EXPECT_TRUE(fSim) << error;
        if (!fSim) return nullptr;
        IORegistrySetSource(std::make_shared<FixedRegistry>(MakeEmulatedRecorderService(fSim, config.identity, 0)));
        UDevices::Init(0, 0);
        std::vector<DeviceRef> found;
        UDevices::ScanAllBuses(&Found, &found, nullptr, 0);
        EXPECT_EQ(found.size(), 1u);
        if (found.empty()) return nullptr;
        URecorder::Init();
        tDriveID id;
        EXPECT_TRUE(URecorder::GetDriveID(found[0], nullptr, id));
        id.family = family;
        fDrive.reset(URecorder::CreateRecorder(found[0], id));
        auto* drive = dynamic_cast<Recorder*>(fDrive.get());
        EXPECT_NE(drive, nullptr);
        if (!drive) return nullptr;
        gRecorder = drive;
        fClock.Advance(kMmcSimSpinUpNanos);
        EXPECT_EQ(drive->TestUnitReady(), 0);
        fSim->ClearCommandLog();
        return drive;
    }

    void Stop() {
        if (!fDrive) return;
        gRecorder = &fRecorder;
        fDrive.reset();
        IORegistrySetSource(std::make_shared<FixedRegistry>(nullptr));
        UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        URecorder::Reset();
        fSim.reset();
    }

    std::string Path(const std::string& name) const { return (fFolder / name).string(); }

    // A disc of one data track of numbered 2048-byte sectors.
    std::unique_ptr<pipetest::PipelineDisc> MakeDisc(long sectors, CTrackData* content = nullptr) {
        auto disc = std::make_unique<pipetest::PipelineDisc>();
        if (content)
            disc->AddTrack(new CXATrack(content), 32000);
        else
            pipetest::AddSyntheticTrack(*disc, sectors);
        disc->SetForceCloseDisc(true);
        disc->PrepareToWrite();
        return disc;
    }

    short WriteTo(CRecorder* recorder, CDisc* disc) {
        gRecorder = recorder;
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        short result;
        if (recorder == &fRecorder) {
            result = CDiscWriteThread::WriteDisc(disc, options);
        } else {
            // Blocks go to the drive only while it is held exclusively.
            StAcquireDevice held(recorder->GetDeviceRef(), true);
            result = CDiscWriteThread::WriteDisc(disc, options);
        }
        EXPECT_TRUE(NoThreadLeft());
        static_cast<pipetest::PipelineDisc*>(disc)->DoneWriting();
        return result;
    }

    // What the image recorder writes for a disc of that many numbered sectors.
    std::string ImageOf(long sectors) {
        auto disc = MakeDisc(sectors);
        fRecorder.fSectors.clear();
        EXPECT_EQ(WriteTo(&fRecorder, disc.get()), 0);
        return fRecorder.Image(0, sectors);
    }

    // The written medium as the drive exports it, 2048 bytes a block.
    std::string Exported() {
        std::string error;
        EXPECT_TRUE(fSim->ExportISO(Path("disc.iso"), &error)) << error;
        std::ifstream in(Path("disc.iso"), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // The command blocks of one operation code the drive received.
    std::vector<std::vector<UInt8>> Sent(UInt8 opcode) {
        std::vector<std::vector<UInt8>> found;
        for (const auto& cdb : fSim->CommandLog())
            if (!cdb.empty() && cdb[0] == opcode) found.push_back(cdb);
        return found;
    }

    VirtualClock fClock{kStampNanos - kMmcSimSpinUpNanos};
    std::filesystem::path fFolder;
    std::shared_ptr<MmcSimDrive> fSim;
    std::unique_ptr<CRecorder> fDrive;

private:
    static unsigned char Found(DeviceRef device, tDeviceInquiryData*, void* refCon) {
        static_cast<std::vector<DeviceRef>*>(refCon)->push_back(device);
        return 0;
    }
};

// Where two byte strings first differ; their common length when one is a
// prefix of the other.
inline size_t FirstDifference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

} // namespace dvdtest
