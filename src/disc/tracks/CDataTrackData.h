// The content of a data track read sector by sector from a CD in a source
// drive, for a copy of that disc. Raw (2352-byte) sectors have the error
// detection code of every Mode 2 Form 1 sector checked; a sector that fails
// is repaired from the drive's own corrected 2048-byte read.
#pragma once

#include "src/disc/tracks/CTrackData.h"
#include "src/recording/devices/DeviceTypes.h"
#include "src/recording/devices/TDriver.h"

class CDataTrackData : public CTrackData {
public:
    CDataTrackData();
    ~CDataTrackData() override;

    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
    long GetNumSectors() override { return fSectorCount; }
    short GetSectorSize() override { return fSectorSize; }
    void GetDescription(TCFString& name, TCFString& info, TCFString* extra) override;
    void PrepareToWrite(CProgressIndicator*) override { CTrackData::PrepareToWrite(nullptr); }
    void DoneWriting() override;
    OSErr ReadFirstSectors(char* buffer, long count) override;
    OSErr ReadSectors(char* buffer, long count) override;
    Boolean SuppliesPostgapData() override { return true; }

    // Takes the sectors of that track of the CD in the drive; a track that
    // is missing or holds audio leaves the content with no sectors.
    virtual void UseTrack(TDriver& drive, short track);

    short GetTrackNumber() const { return fTrackNumber; }
    long GetStartSector() const { return fStartSector; }

    OSErr Read2KSectors(char* buffer, long sector, long count);
    OSErr ReadXASectors(char* buffer, long sector, long count);
    // 0 when the sector's code holds; otherwise the drive's corrected user
    // data replaces the sector's and its error codes are made again.
    OSErr CheckEDC(long sector, char* data);

private:
    static constexpr short kStrings = 222, kTrackItem = 3;

    TDriver fDrive;
    short fTrackNumber = 0;
    DeviceRef fDevice = 0;
    Boolean fDeviceAccess = false;
    short fSectorSize = 2048;
    long fStartSector = 0;
    long fSectorCount = 0;
    long fNextSector = 0;
    Boolean fQuiescenceBefore = false;
    // Reading changed the drive's quiescence, to be put back when done.
    bool fQuiescenceChanged = false;
};
