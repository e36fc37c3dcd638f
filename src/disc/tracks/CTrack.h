// One track of a disc: its content, its track type, the size and write mode of
// the sectors it hands to the recorder, and the per-track settings the
// recorder needs. One subclass per track type decides how sectors are written.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class CTrackData;

struct tSpeedInfo {
    short speed;
    long firstValue;
    short secondValue;
};

class CTrack {
public:
    enum : short { kCDDA = 1, kCDROM = 2, kXA = 4, kCDI = 6 };
    enum : short { kModeData1 = 1, kModeData2 = 2, kModeAudio = 4, kModeAudioPreEmphasis = 5 };
    static constexpr long kMaxISRCLength = 14;

    // A new track of the class for the type code, owning content; -50 for an
    // unknown code (the content then stays the caller's).
    static CTrack* CreateTrack(short type, CTrackData* content);
    // The name with every ":" turned into "-", for use as a file name.
    static TCFString TrackNameToFileName(const TCFString& name);

    CTrack(short type, CTrackData* content);
    CTrack(const CTrack&) = delete;
    CTrack& operator=(const CTrack&) = delete;
    virtual ~CTrack();

    virtual CTrackData* GetTrackData() { return fContent; }
    virtual void SetTrackData(CTrackData* content);
    virtual short GetTrackType() { return fTrackType; }
    virtual short GetRealType() { return fRealType; }
    virtual short GetSectorSize() { return fSectorSize; }
    virtual long GetNumSectors();
    virtual void GetDescription(TCFString& name, TCFString& info, TCFString* extra);
    virtual TCFString GetTrackName();
    virtual OSErr WriteSectors(char* buffer, long count);
    virtual void GetSpeedInfo(tSpeedInfo* info);
    virtual void SetSpeedInfo(tSpeedInfo* info);
    virtual void UpdateSpeedInfo(short speed, unsigned char ok);
    virtual long CalcRequiredThroughput(short speed);
    virtual short GetWriteTrackMode() { return fWriteMode; }
    virtual long GetNumSectorsInBuffer();
    virtual long GetTimeStamp();
    virtual Boolean DataHasChanged();
    virtual long GetTrackPause();
    virtual void SetTrackPause(long pause);
    virtual void SplitPauses(long before, long after);
    virtual long GetPauseBeforeTrack();
    virtual long GetPauseAfterTrack();
    virtual Boolean SuppliesPostgapData();
    virtual void SetCopyProhibited(unsigned char prohibited) { fCopyProhibited = prohibited != 0; }
    virtual Boolean IsCopyProhibited() { return fCopyProhibited; }
    virtual void SetISRC(const unsigned char* isrc);
    virtual void GetISRC(unsigned char* isrc);
    virtual short GetMarkers(short kind, unsigned long* markers);
    virtual Boolean GetPreEmphasis();
    virtual void SetPreEmphasis(unsigned char on);
    virtual void SetOffsets(unsigned short a, unsigned short b);
    virtual Boolean HasPregapData();
    virtual void SetAllowPregapData(unsigned char allow);

protected:
    CTrackData* fContent;
    short fSectorSize = 0;
    short fTrackType;
    short fWriteMode = 0;

private:
    tSpeedInfo fSpeed = {0, 0, 0};
    Boolean fCopyProhibited = true;
    unsigned char fISRC[kMaxISRCLength + 1] = {0};
    short fRealType;
};
