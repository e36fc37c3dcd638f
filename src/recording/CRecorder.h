// The recorder as the disc model sees it: what a disc asks of the current
// recorder while it lays out, measures and hands over its tracks. The drive
// classes fill these answers in from the device they drive.
#pragma once

#include "base/MacTypes.h"

class CDisc;
class CProgressIndicator;

class CRecorder {
public:
    // Stands for "no particular disc" where a disc is expected.
    static CDisc* const kAnyDisc;

    // The recorders' shared preference for writing a disc at once.
    static Boolean cPreferDAO;

    CRecorder() = default;
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;
    virtual ~CRecorder();

    // The per-track overhead (sectors) and the least pause between data tracks
    // that the current recorder needs; 0 and 0 without a recorder or when it
    // writes the disc at once. minPause may be null.
    static void GetRecorderDataTrackSpacing(CDisc* disc, long* overhead, long* minPause);
    // The same for audio tracks: the least pause is the drive's track-at-once
    // audio pause, and the overhead only counts when that pause is 150.
    static void GetRecorderAudioTrackSpacing(CDisc* disc, long* overhead, long* minPause);

    // A drive-less recorder writes to files rather than to a medium.
    Boolean IsDriveless() const { return fDriveless; }

    virtual Boolean CanWriteDiscAtOnce(CDisc* disc) = 0;
    // Sectors the drive spends between two tracks written one at a time.
    virtual long GetTrackOverhead() = 0;
    virtual long GetMinimumTAOAudioPause() = 0;
    virtual Boolean WritesPostGap() = 0;
    virtual Boolean WritesWrongAudioFormat() = 0;
    virtual Boolean IsMMCATAPI() = 0;
    virtual long GetMinBlocksPerWriteCmd() = 0;

    // The media type from the drive's current features; a recorder that
    // knows none answers 0 (a CD).
    virtual short GetMediaType() { return 0; }
    virtual Boolean IsDVDMedia() { return false; }

    virtual Boolean HasHighQualityAudio(long* freeSectors, long long* freeBytes) = 0;
    virtual short GetFreeSpace(long* freeSectors) = 0;
    virtual Boolean IsNewDisc() = 0;
    virtual short ReportSenseData() = 0;

    // Writes the disc, pulling its sectors through the chunk pipeline: 0, a
    // positive write result (1 to 4) or a negative error.
    virtual short WriteDisc(CDisc* disc, unsigned char close, unsigned char discAtOnce,
                            CProgressIndicator* progress) = 0;
    virtual Boolean CanWriteDisc(CDisc*) { return true; }
    // What the drive can write in the current mode; a recorder that knows of
    // no such feature answers false.
    virtual Boolean CanAudioIndexing() { return false; }
    virtual Boolean CanWriteISRC() { return false; }
    virtual Boolean CanEditCopyProhibit() { return false; }
    virtual Boolean CanWriteUPC() { return false; }
    // Ejects the medium and waits for the unit.
    virtual short Eject() = 0;
    virtual Boolean HasBurnProof() { return fHasBurnProof; }
    virtual void EnableBurnProof(bool enable) { fBurnProofEnabled = enable; }
    virtual Boolean DiscIsRewritable() { return false; }
    // Erases the medium; a recorder that cannot answers -50.
    virtual short Blank(unsigned char /*kind*/, unsigned long /*flags*/) { return -50; }
    // 1 locks the medium in the drive, 0 unlocks it.
    virtual short MediumRemoval(short lock) = 0;
    virtual short SelectBlockSize(short size) = 0;
    virtual short GetNextWritableAddress(long* address, short /*writeMode*/) {
        *address = 0;
        return 0;
    }
    virtual short PrepareToVerify() { return 0; }
    // Reads count blocks of blockSize bytes from start; -50 from a recorder
    // that cannot read.
    virtual short ReadBlocks(long /*start*/, long /*count*/, char* /*buffer*/, short /*blockSize*/) { return -50; }
    Boolean CanRead() const { return fCanRead; }

    // The test-write mode of every recorder.
    static Boolean GetSimulationMode() { return cSimulationMode; }
    // Returns the previous mode.
    static Boolean SetSimulationMode(unsigned char simulate);

    virtual short WriteAudio(char* buffer, long count) = 0;
    virtual short WriteXA(char* buffer, long count) = 0;
    virtual short Write(char* buffer, long count, short sectorSize) = 0;

protected:
    Boolean fDriveless = false;
    Boolean fCanRead = true;
    Boolean fHasBurnProof = false;
    Boolean fBurnProofEnabled = false;

    static Boolean cSimulationMode;

private:
    static Boolean WritesDiscAtOnce(CDisc* disc);
};

// The current recorder, null when none is chosen.
extern CRecorder* gRecorder;
