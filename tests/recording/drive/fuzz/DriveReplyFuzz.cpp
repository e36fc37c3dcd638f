// libFuzzer harness for the replies of a drive: an emulated recorder whose
// fault script replaces, garbles or cuts short the reply of one command, and
// the parser that reads it (table of contents and sessions, disc and track
// information, mode pages, features, write speeds, sense). Input: a selector
// byte, a way byte, an offset or length byte, then the bytes themselves.
// Every parser must refuse or bound what it gets; none may read beyond it.
#include "base/Clock.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/IORegistry.h"
#include "iokit/SenseFormat.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "src/recording/mmc/CMMCDrive.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"
#include "src/recording/mmc/UMMC3.h"
#include "src/recording/tSessionList.h"
#include "src/recording/tTrackList.h"
#include "tests/support/FixedRegistry.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Bench {
    VirtualClock clock;
    std::filesystem::path folder;
    std::shared_ptr<MmcSimDrive> drive;
    DeviceRef device = 0;
    std::unique_ptr<CMMCDrive> recorder;
};

Bench* gBench = nullptr;

// The scratch folder goes with the process.
void RemoveFolder() {
    if (gBench && !gBench->folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(gBench->folder, ignored);
    }
}

unsigned char Found(DeviceRef device, tDeviceInquiryData*, void* refCon) {
    *static_cast<DeviceRef*>(refCon) = device;
    return 0;
}

bool Start() {
    gBench = new Bench;
    std::string pattern = (std::filesystem::temp_directory_path() / "kavor-replyfuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    gBench->folder = pattern;
    std::atexit(RemoveFolder);
    SetCurrentClock(&gBench->clock);

    MmcSimConfig config;
    config.mediumPath = (gBench->folder / "medium").string();
    std::ofstream(config.mediumPath + ".layout") << "session 1 closed\n"
                                                    "track 1 0 1000 8 0 2 4 0\n"
                                                    "track 2 1227 600 0 1 2 0 0\n";
    std::string error;
    gBench->drive = MmcSimDrive::Create(config, &error, &gBench->clock);
    if (!gBench->drive) return false;
    IORegistrySetSource(
        std::make_shared<FixedRegistry>(MakeEmulatedRecorderService(gBench->drive, config.identity, 0)));
    UDevices::Init(0, 0);
    UDevices::ScanAllBuses(&Found, &gBench->device, nullptr, 0);
    if (gBench->device == 0 || UDevices::AcquireDevice(gBench->device, true) != 0) return false;
    gBench->clock.Advance(kMmcSimSpinUpNanos);
    gBench->recorder = std::make_unique<CMMCDrive>();
    gBench->recorder->Init(gBench->device, tWriterDescription());
    return true;
}

// The command whose reply each selector's parser reads.
constexpr UInt8 kOpcodes[] = {0x43, 0x43, 0x51, 0x52, 0x5A, 0x5A, 0x46, 0x46, 0xAC};

void Parse(UInt8 selector, DeviceRef device, CMMCDrive& recorder) {
    switch (selector) {
    case 0: {
        tTrackList tracks;
        recorder.ReadTOC(&tracks);
        break;
    }
    case 1: {
        tSessionList sessions;
        recorder.ReadSessions(&sessions);
        break;
    }
    case 2: {
        tDiscInformationBlock disc;
        UMMC::ReadDiscInformation(device, disc);
        break;
    }
    case 3: {
        tTrackInformationBlock track;
        UMMC::ReadTrackInformation(device, track, 1);
        break;
    }
    case 4: {
        tWriteParametersPage page;
        UMMC::GetWriteParametersPage(device, page);
        break;
    }
    case 5: {
        tCDCapabilitiesAndStatusPage page;
        UMMC::GetCapabilitiesAndStatusPage(device, page);
        break;
    }
    case 6: {
        tProfileList list;
        if (UMMC3::GetProfileList(device, list) == 0) UMMC3::HasProfile(list, 0x0009);
        break;
    }
    case 7:
        UMMC3::FeatureIsCurrent(device, 0x002D);
        break;
    default: {
        tWriteSpeedData speeds;
        if (UMMC3::GetWriteSpeeds(device, speeds) == 0) UMMC3::FindSpeedDescriptorIndex(speeds, 16, false);
        break;
    }
    }
}

// Sense as a drive or its bridge hands it over, in any form and length.
void ParseSense(const UInt8* bytes, size_t size, DeviceRef device, MmcSimFaults& faults) {
    SCSI_Sense_Data fixed;
    std::vector<UInt8> copy(bytes, bytes + size);
    SenseToFixedForm(copy.data(), copy.size(), fixed);
    MmcSimFault fault;
    fault.kind = MmcSimFault::kRawSense;
    fault.bytes = copy;
    fault.times = 1;
    faults.Add(fault);
    UDevices::TestUnitReady(device);
    short key = 0, asc = 0, ascq = 0;
    UDevices::GetSenseQ(device, &key, &asc, &ascq);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!gBench && !Start()) std::abort();
    if (size < 3) return 0;
    MmcSimFaults& faults = gBench->drive->Faults();
    faults.Clear();
    UInt8 selector = UInt8(data[0] % (sizeof kOpcodes + 1));
    UInt8 way = data[1] % 3;
    UInt8 amount = data[2];
    const UInt8* bytes = data + 3;
    size_t count = size - 3;
    if (selector == sizeof kOpcodes) {
        ParseSense(bytes, count, gBench->device, faults);
        return 0;
    }
    MmcSimFault fault;
    fault.opcode = kOpcodes[selector];
    fault.bytes.assign(bytes, bytes + count);
    if (way == 0) {
        // The whole reply, as the input has it.
        fault.kind = MmcSimFault::kReply;
        if (fault.bytes.empty()) return 0;
    } else {
        // The drive's own reply, garbled from an offset and perhaps cut short.
        fault.kind = MmcSimFault::kGarble;
        fault.offset = way == 1 ? amount : 0;
        if (way == 2) {
            MmcSimFault cut;
            cut.opcode = fault.opcode;
            cut.kind = MmcSimFault::kShort;
            cut.offset = amount;
            faults.Add(cut);
        }
    }
    faults.Add(fault);
    Parse(selector, gBench->device, *gBench->recorder);
    faults.Clear();
    return 0;
}
