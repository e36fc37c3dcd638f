// Blanking rewritable DVDs on an MMC-3 recorder. A DVD+RW is blanked by
// formatting it (fully: once to the end and once more; quickly: once, with
// its start zeroed), a DVD-RAM by zeroing the whole disc or its start; CDs
// and DVD-RW are blanked as by every MMC recorder.
#include "src/recording/mmc/CMMC3Drive.h"

#include "src/recording/devices/UDevices.h"

#include <cstring>

namespace {

constexpr OSErr kCheckCondition = 2;
constexpr short kReadTries = 4;
constexpr long kZeroRun = 16;
constexpr long kZeroRuns = 17;
constexpr long kZeroedBytes = 32768;

} // namespace

short CMMC3Drive::Blank(unsigned char type, unsigned long address) {
    short medium = GetMediaType();
    if (fDVDPlusRWWriter && medium == kMediaDVDPlusR) return BlankDVDPlusRW(type);
    if (fDVDMinusRWriter && medium == kMediaDVDRAM) return BlankDVDRAM(type);
    return CMMCDrive::Blank(type, address);
}

short CMMC3Drive::BlankDVDPlusRW(unsigned char type) {
    ResetSimulationMode();
    MediumRemoval(1);
    short result;
    if (type == 0) {
        result = DVDPlusRWFormat(true, false);
        if (result == 0) result = DVDPlusRWFormat(false, false);
    } else {
        result = DVDPlusRWFormat(false, true);
    }
    if (result == kCheckCondition)
        result = ReportSenseData();
    else if (result != 0)
        ReportSCSIError(result);
    DVDPlusRWStopBackgroundFormat();
    MediumRemoval(0);
    return result;
}

short CMMC3Drive::BlankDVDRAM(unsigned char type) {
    ResetSimulationMode();
    MediumRemoval(1);
    short result = DVDRAMBlank(type == 0);
    if (type != 0 && result == 0) result = DVDRAMBlank(false);
    if (result == kCheckCondition)
        result = ReportSenseData();
    else if (result != 0)
        ReportSCSIError(result);
    MediumRemoval(0);
    return result;
}

short CMMC3Drive::ZeroDiscStart() {
    std::memset(fSectorBuffer, 0, kZeroedBytes);
    for (long run = 0; run < kZeroRuns; ++run) {
        short result = UDevices::ReadWriteBlocks(fDevice, fSectorBuffer, run * kZeroRun, kZeroRun, 2048,
                                                 kDeviceWrite, fTransferMode, kReadTries);
        if (result != 0) return result;
    }
    return 0;
}

short CMMC3Drive::DVDRAMBlank(Boolean wholeDisc) {
    std::memset(fSectorBuffer, 0, kZeroedBytes);
    if (!wholeDisc) return ZeroDiscStart();
    long capacity = 0;
    short result = DVDRAMGetCapacity(&capacity);
    for (long first = 0; result == 0 && first < capacity; first += kZeroRun) {
        long count = std::min(kZeroRun, capacity - first);
        result = UDevices::ReadWriteBlocks(fDevice, fSectorBuffer, first, count, 2048, kDeviceWrite, fTransferMode,
                                           kReadTries);
    }
    return result;
}
