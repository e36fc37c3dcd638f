// Blocks on their way to the drive: the block write with its tries, empty
// sectors, the cache flush, the pacing by the drive's free buffer and the
// closing of a session.
#include "src/recording/CRecorder.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/disc/tracks/CTrack.h"
#include "src/images/sectors/USector.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"
#include "src/recording/devices/XDeviceSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr short kCheckCondition = 2;
constexpr long kFlushTimeout = 432000; // two hours
constexpr long kCloseSessionTimeout = 32000;
constexpr UInt32 kCloseSessionTicks = 300;
constexpr int kCloseSessionTries = 2;
constexpr short kNotReady = 0x04;
// A drive with nothing left in its cache may call a flush out of sequence.
constexpr short kSequenceError = 0x2C;
constexpr short kAudioTrackType = 1;

void SleepMilliseconds(long milliseconds) {
    CurrentClock().Sleep(std::int64_t(milliseconds) * 1000000);
}
} // namespace

short CRecorder::Write(char* buffer, long count, short blockSize) {
    if (count == 0) return 0;
    unsigned char cdb[6] = {0x0A};
    cdb[1] = UInt8((fNextWriteAddress >> 16) & 0x1F);
    cdb[2] = UInt8(fNextWriteAddress >> 8);
    cdb[3] = UInt8(fNextWriteAddress);
    cdb[4] = UInt8(count);
    // An address of 0 means this recorder does not count blocks.
    return SendWrite(cdb, sizeof cdb, buffer, count, blockSize, fNextWriteAddress != 0);
}

short CRecorder::SendWrite(unsigned char* cdb, unsigned char cdbLength, char* buffer, long count, short blockSize,
                           bool advance) {
    tDeviceTransferOptions options;
    options.blockCount = SInt32(count);
    options.blockSize = blockSize;
    options.direction = kDeviceWrite;
    options.transferMode = fTransferMode;
    options.syncMode = fSyncMode;
    options.buffer = buffer;
    return SendWrite(cdb, cdbLength, options, count, advance);
}

short CRecorder::SendWrite(unsigned char* cdb, unsigned char cdbLength, tDeviceTransferOptions& options,
                           long count, bool advance) {
    if (fBufferPacing) WaitForFreeBuffer(count, short(options.blockSize));
    bool usb = UDevices::GetDeviceBusType(fDevice) == 2 || UDevices::GetDeviceBusType(fDevice) == kBusUSB;
    int tries = 0;
    int restarts = 0;
    for (;;) {
        short status = UDevices::TransferBlocks(fDevice, &options, cdb, cdbLength);
        if (status == 0 || WriteFailureCountsAsWritten()) {
            if (status != 0) {
                short result = HandleWriteError(status);
                if (result != 0) return result;
            }
            if (advance) fNextWriteAddress += SInt32(count);
            return 0;
        }
        short result = HandleWriteError(status);
        if (result != 0) return result;
        if (fSenseASC == kNotReady) {
            // The drive is still busy with what came before: give it a moment
            // and start counting again, but not for ever.
            if (++restarts > kMaxNotReadyRestarts) return UMMC::kTimedOutErr;
            if (!usb) SleepMilliseconds(50);
            tries = 0;
            continue;
        }
        // Four refusals the user was not told of are a failure all the same.
        if (++tries >= kWriteTries) return paramErr;
    }
}

short CRecorder::RecordEmptySectors(CTrack* track, long sectors) {
    short size = track->GetSectorSize();
    long per = std::clamp<long>(GetMinBlocksPerWriteCmd(), 16, 32);
    if (sectors <= 0) return 0;

    long filled = std::min(per + 2, sectors);
    if (long(size) * filled > kSectorBufferSize) return paramErr;
    // The empty sectors have a buffer of their own: the drive converts raw
    // and XA sectors into its sector buffer, which would otherwise be both the
    // source and the target, and the next write would send what was left.
    std::vector<char> empty(size_t(size) * size_t(filled), 0);
    if (size == 2352 && track->GetTrackType() != kAudioTrackType) {
        USector::CreateEmptyForm2Sectors(empty.data(), filled, 0x2000);
    } else if (size == 2056) {
        for (long i = 0; i < filled; ++i) {
            auto* sector = reinterpret_cast<UInt8*>(empty.data() + i * size);
            WriteBE32(sector, 2048);
            WriteBE32(sector + 4, 2048);
        }
    }

    short result = 0;
    while (sectors > 0) {
        long count = std::min(sectors, per);
        long rest = sectors - count;
        // Never a single sector on its own at the end.
        if (rest == 1) {
            count = sectors;
            rest = 0;
        }
        result = track->WriteSectors(empty.data(), count);
        if (result != 0 || fCancelled) break;
        fDataWritten = true;
        sectors = rest;
    }
    return result;
}

short CRecorder::FlushCache() {
    unsigned char cdb[10] = {0x35};
    short status = UDevices::SendCmd(fDevice, cdb, sizeof cdb, kFlushTimeout, fSyncMode);
    if (status != kCheckCondition) return status;
    GetSenseData();
    if (fSenseASC == kSequenceError) return kCheckCondition;
    // A write error here means blocks the drive took never reached the disc.
    return ReportSenseData();
}

Boolean CRecorder::FlushFailed(short status) {
    return status != 0 && status != kCheckCondition;
}

// ---- buffer pacing

void CRecorder::InvalidateBufferEstimate() {
    fBufferEstimateValid = false;
    fBufferEstimate = 0x7FFFFFFF;
}

short CRecorder::ReadBufferCapacity(long* bufferLength, long* blankLength) {
    return UMMC::ReadBufferCapacity(fDevice, bufferLength, blankLength);
}

short CRecorder::WaitForFreeBuffer(long blocks, short blockSize) {
    if (fBufferEstimateValid && fBufferEstimate >= blocks) {
        fBufferEstimate -= SInt32(blocks);
        return 0;
    }
    if (blockSize <= 0) return paramErr;
    for (int round = 0; round < 2 && !fCancelled; ++round) {
        long bufferLength = 0, blankLength = 0;
        short status = ReadBufferCapacity(&bufferLength, &blankLength);
        if (status != 0) return status;
        long free = blankLength / blockSize;
        // Free space that grows shows that the drive is taking data; only then
        // is the count worth keeping.
        if (free > fBufferEstimate) fBufferEstimateValid = true;
        fBufferEstimate = SInt32(free);
        if (!fBufferEstimateValid) return 0;
        fBufferEstimate = SInt32(free - blocks);
        if (free >= blocks) return 0;
        SleepMilliseconds(20);
    }
    return 0;
}

// ---- closing

short CRecorder::SendCloseSessionCommand() {
    unsigned char cdb[10] = {0x5B, 0x00, 0x02};
    short status = UDevices::SendCmd(fDevice, cdb, sizeof cdb, kCloseSessionTimeout, fSyncMode);
    if (status == kCheckCondition) GetSenseData();
    return status;
}

short CRecorder::CloseSession() {
    UInt32 started = TickCount();
    short result = 0;
    for (int attempt = 1; attempt <= kCloseSessionTries; ++attempt) {
        if (attempt > 1 && TickCount() - started >= kCloseSessionTicks) break;
        result = SendCloseSessionCommand();
        if (result == 0) break;
        if (result != kCheckCondition) continue;
        if (cSimulationMode) return 0;
        if (attempt == 1) {
            // Some drives only close the session once the last track is.
            if (UMMC::CloseTrack(fDevice, 0xFF, false) == kCheckCondition) GetSenseData();
        }
        result = ReportSenseData();
    }
    return result;
}
