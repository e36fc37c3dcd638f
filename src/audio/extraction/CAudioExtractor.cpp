/*
 * Turns drive reads of 75 sectors into a continuous run of sample frames. ReadAudio first hands
 * out what the last block left in fBuffer, then has ReadBlock fill the buffer again; in overlap
 * mode the saved tail of one block shows where the next one carries on. SetDiscSegment or SeekTo
 * must set the position before any read. StripSilence reads through the same buffer, so it
 * disturbs a stream in progress.
 */
#include "src/audio/extraction/CAudioExtractor.h"

#include "base/MacErrors.h"
#include "base/Endian.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr SInt16 kSilenceLimit = 15;
constexpr int kSilenceReadAttempts = 4;
constexpr int kTestAttempts = 3;
// A segment this short is left as it is.
constexpr long kMinStripSectors = 150;
// The window read stops this many sectors before the current end.
constexpr long kWindowLead = 85;
constexpr long kPastLastLoud = 10;
constexpr long kKeptSilence = 20;
} // namespace

CAudioExtractor::CAudioExtractor() : fBuffer(new char[kFramesPerBlock * kBytesPerFrame]) {
    std::memset(fTail, 0, sizeof fTail);
    TDriver none;
    // Inside a constructor this virtual call reaches this class's own version. It sets the next
    // sector to 0, so the -1 for "no segment yet" has to be stored after it.
    SetDiscSegment(none, 0, 0);
    fNextSector = -1;
    fOverlapFlag = 0;
}

CAudioExtractor::~CAudioExtractor() { delete[] fBuffer; }

// The drive reads in this class go through this one virtual method, so an override replaces the
// source for streaming, silence search and drive test alike.
OSErr CAudioExtractor::ReadFromDrive(TDriver& drive, long sector, long count, char* buffer) {
    return drive.ReadAudio(sector, count, buffer);
}

void CAudioExtractor::SetDiscSegment(TDriver& drive, long start, long end) {
    fDriver = drive;
    fStart = start;
    fEnd = end;
    fNextSector = start;
    fNumSampleFrames = (end - start) * kFramesPerSector;
    fOverlap = 1;
    fTailValid = 0;
    // What is left in the buffer belongs to the old segment, wherever the new one starts.
    fLeftover = 0;
}

void CAudioExtractor::GetDiscSegment(TDriver* drive, long* start, long* end) {
    if (drive) *drive = fDriver;
    if (start) *start = fStart;
    if (end) *end = fEnd;
}

void CAudioExtractor::SetOverlapFlag(unsigned char on) { fOverlapFlag = on ? 1 : 0; }

unsigned char CAudioExtractor::GetOverlapFlag() { return static_cast<unsigned char>(fOverlapFlag); }

// Rounds down to a sector: frame 1000 gives sector 1 of the segment, which begins at frame 588.
// The saved tail no longer precedes the new position, so it must not be matched.
void CAudioExtractor::SeekTo(long frame) {
    fNextSector = fStart + frame / kFramesPerSector;
    fLeftover = 0;
    fTailValid = 0;
}

void CAudioExtractor::ReadSampleFrames(char* dest, long frames) {
    if (frames % kFramesPerSector != 0) LException::Throw(paramErr);
    FailOSErr(ReadAudio(frames / kFramesPerSector, dest));
}

// Moves dest on past the copied frames, so that successive calls append to the caller's buffer.
void CAudioExtractor::CopyFrames(char*& dest, long from, long frames) {
    std::memcpy(dest, fBuffer + from * kBytesPerFrame, size_t(frames * kBytesPerFrame));
    dest += frames * kBytesPerFrame;
}

OSErr CAudioExtractor::ReadAudio(long sectors, char* dest) {
    long wanted = sectors * kFramesPerSector;
    // Leftover frames sit at the very end of the buffer, so their count alone gives their place.
    if (fLeftover > 0) {
        long count = std::min(fLeftover, wanted);
        CopyFrames(dest, kFramesPerBlock - fLeftover, count);
        fLeftover -= count;
        wanted -= count;
    }
    // Asking for 80 sectors (47040 frames) with nothing left over takes 44100 frames from a first
    // block that delivers from frame 0, then 2940 from the next. The tail is saved before the next
    // pass overwrites the buffer.
    while (wanted > 0) {
        long delivery = 0;
        OSErr status = ReadBlock(&delivery);
        if (status != noErr) return status;
        long available = kFramesPerBlock - delivery;
        long count = std::min(wanted, available);
        CopyFrames(dest, delivery, count);
        wanted -= count;
        std::memcpy(fTail, fBuffer + (kFramesPerBlock - kTailFrames) * kBytesPerFrame, sizeof fTail);
        fTailValid = fOverlapFlag;
        fLeftover = available - count;
    }
    return noErr;
}

// Reads the next block, backing off on failures; delivery is the first
// frame of the buffer that continues the stream.
OSErr CAudioExtractor::ReadBlock(long* delivery) {
    long backOff = fOverlapFlag ? fOverlap : 0;
    bool previousFailed = false;
    long start;
    for (;;) {
        // Clamping to the segment keeps a back-off from reading audio before its start. At the
        // end, start equals fEnd and count is 0: the drive is not asked and the block is all
        // zeros.
        start = std::min(std::max(fNextSector - backOff, fStart), fEnd);
        long count = std::min(kSectorsPerBlock, fEnd - start);
        if (count < kSectorsPerBlock)
            std::memset(fBuffer + std::max(count, 0L) * kSectorSize, 0,
                        size_t((kSectorsPerBlock - std::max(count, 0L)) * kSectorSize));
        OSErr status = count > 0 ? ReadFromDrive(fDriver, start, count, fBuffer) : OSErr(noErr);
        bool matched = status == noErr;
        *delivery = 0;
        // The tail stays valid with overlap off only right after the mode was switched off.
        if (matched && fTailValid && (fOverlapFlag || previousFailed)) {
            long at = FindFrames(reinterpret_cast<const UInt32*>(fTail), kTailFrames,
                                 reinterpret_cast<const UInt32*>(fBuffer), kSearchFrames);
            matched = at >= 0;
            if (matched) *delivery = at + kTailFrames;
        }
        if (matched) break;
        previousFailed = true;
        // From a back-off of 1 the attempts use 1, 4, 7, 10, 13, 16 and 19 sectors; 22 is over the
        // limit and ends the loop. A good read whose tail was not found reports
        // kUnreadableBlockErr.
        backOff += kBackOffStep;
        if (backOff > kMaxBackOff) return status != noErr ? status : kUnreadableBlockErr;
    }
    fNextSector = start + kSectorsPerBlock;
    if (fOverlapFlag) {
        // Adapts the overlap to how far the drive's position drifts. With overlap 1 and back-off
        // 4, a seam 4 sectors in gives (1+4-4+1)/2 = 1, while a seam 1 sector in gives (1+4-1+1)/2
        // = 2.
        long before = *delivery / kFramesPerSector;
        fOverlap = std::max(1L, (fOverlap + backOff - before + 1) / 2);
    }
    return noErr;
}

long CAudioExtractor::FindFrames(const UInt32* pattern, unsigned short count, const UInt32* buffer,
                                 unsigned long positions) {
    for (unsigned long at = 0; at < positions; ++at)
        if (std::memcmp(buffer + at, pattern, size_t(count) * sizeof(UInt32)) == 0) return long(at);
    return -1;
}

bool CAudioExtractor::IsSectorSilent(const char* sector) {
    const UInt8* bytes = reinterpret_cast<const UInt8*>(sector);
    for (long i = 0; i < kFramesPerSector * 2; ++i) {
        SInt16 sample = SInt16(ReadBE16(bytes + 2 * i));
        if (sample > kSilenceLimit || sample < -kSilenceLimit) return false;
    }
    return true;
}

// Goes through all sectors without stopping at a loud one, because the caller needs the last.
bool CAudioExtractor::IsSectorRangeSilent(const char* data, long count, long* lastLoud) {
    long last = -1;
    for (long i = 0; i < count; ++i)
        if (!IsSectorSilent(data + i * kSectorSize)) last = i;
    if (lastLoud) *lastLoud = last;
    return last < 0;
}

// Reads 75 sectors at start into the buffer, trying up to four times.
long CAudioExtractor::ReadSilenceWindow(long start) {
    OSErr status = noErr;
    for (int attempt = 0; attempt < kSilenceReadAttempts; ++attempt) {
        status = ReadFromDrive(fDriver, start, kSectorsPerBlock, fBuffer);
        if (status == noErr) return noErr;
    }
    LException::Throw(status);
}

// Drops buffered frames even when it returns false and leaves the next sector alone, so call it
// before reading starts or seek afterwards.
Boolean CAudioExtractor::StripSilence() {
    if (fEnd - fStart <= kMinStripSectors) return false;
    // The buffer is reused for the windows: nothing of the stream is left in it.
    fLeftover = 0;
    fTailValid = 0;
    long end = fEnd;
    bool allSilent = true;
    // Works backwards until a window holds sound. For sectors 0 to 1000 the first window starts at
    // 915; if it is silent, end becomes 915-1+10 = 924 and the next window starts at 839. Sound
    // last heard at its index 40 gives 839+40+10 = 889.
    while (allSilent && end - kWindowLead > fStart) {
        long window = end - kWindowLead;
        ReadSilenceWindow(window);
        long lastLoud;
        allSilent = IsSectorRangeSilent(fBuffer, kSectorsPerBlock, &lastLoud);
        end = std::min(end, window + lastLoud + kPastLastLoud);
    }
    if (fEnd <= end + kKeptSilence) return false;
    fEnd = end;
    fNumSampleFrames = (fEnd - fStart) * kFramesPerSector;
    return true;
}

// Uses its own one-sector buffer and the drive passed in, so a stream being read from the current
// segment keeps its state.
OSErr CAudioExtractor::TestDrive(TDriver& drive, long sector) {
    char block[kSectorSize];
    OSErr status = noErr;
    for (int attempt = 0; attempt < kTestAttempts; ++attempt) {
        status = ReadFromDrive(drive, sector, 1, block);
        if (status == noErr) break;
    }
    return status;
}
