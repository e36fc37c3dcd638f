// Reads CD-DA audio of one disc segment (a range of sectors of one source
// drive) as a stream of sample frames, 75 sectors per drive read. A read
// error makes the next attempt start 3 sectors earlier. In overlap mode each
// block re-reads the end of the one before and the seam is found by matching
// its last 32 frames (jitter correction). Also shortens a segment by the
// digital silence at its end and tests whether a drive reads audio.
//
// One thread at a time: the user sets a segment (or seeks) before reading.
#pragma once

#include "src/audio/extraction/CAudioReader.h"
#include "src/recording/devices/TDriver.h"

class CAudioExtractor : public CAudioReader {
public:
    static constexpr long kFramesPerSector = 588;
    static constexpr long kBytesPerFrame = 4;
    static constexpr long kSectorSize = kFramesPerSector * kBytesPerFrame;
    static constexpr long kSectorsPerBlock = 75;
    static constexpr long kFramesPerBlock = kSectorsPerBlock * kFramesPerSector;
    static constexpr long kTailFrames = 32;
    // A block that cannot be read or matched.
    static constexpr OSErr kUnreadableBlockErr = -17;

    CAudioExtractor();
    ~CAudioExtractor() override;
    CAudioExtractor(const CAudioExtractor&) = delete;
    CAudioExtractor& operator=(const CAudioExtractor&) = delete;

    void SeekTo(long frame) override;
    // frames must be a whole number of sectors (else -50); throws the read's status.
    void ReadSampleFrames(char* dest, long frames) override;

    // The range is start to end, end excluded. Frames left from an earlier
    // segment are always dropped.
    virtual void SetDiscSegment(TDriver& drive, long start, long end);
    virtual void GetDiscSegment(TDriver* drive, long* start, long* end);
    virtual void SetOverlapFlag(unsigned char on);
    virtual unsigned char GetOverlapFlag();
    // Moves the segment's end back over more than 20 sectors of silence;
    // true when it did. Four failed reads of one window in a row throw.
    virtual Boolean StripSilence();

    OSErr ReadAudio(long sectors, char* dest);
    // A sample is silent within -15..15.
    static bool IsSectorSilent(const char* sector);
    // lastLoud: the index of the last sector that is not silent, -1 when none.
    static bool IsSectorRangeSilent(const char* data, long count, long* lastLoud);
    // The first of positions frames at which count frames equal the pattern, -1 when none.
    static long FindFrames(const UInt32* pattern, unsigned short count, const UInt32* buffer,
                           unsigned long positions);
    // Up to 3 attempts at one sector; the last status, 0 when the drive reads audio.
    OSErr TestDrive(TDriver& drive, long sector);

    long GetOverlap() const { return fOverlap; }

protected:
    // The drive read of count sectors, samples big-endian.
    virtual OSErr ReadFromDrive(TDriver& drive, long sector, long count, char* buffer);

private:
    static constexpr long kSearchFrames = 17640;
    static constexpr long kBackOffStep = 3;
    static constexpr long kMaxBackOff = 20;

    OSErr ReadBlock(long* delivery);
    void CopyFrames(char*& dest, long from, long frames);
    long ReadSilenceWindow(long start);

    char* fBuffer;
    char fTail[kTailFrames * kBytesPerFrame];
    long fNextSector = -1;
    TDriver fDriver;
    long fStart = 0;
    long fEnd = 0;
    long fOverlap = 1;
    long fLeftover = 0;
    short fOverlapFlag = 0;
    short fTailValid = 0;
};
