/*
 * Makes a track of the class that fits a type code and supplies the behaviour the track classes
 * share. Sector counts, descriptions, pauses and pregap settings are passed through to the content
 * object, which the track owns and deletes. Speed figures, the ISRC and the audio write mode live
 * in the track itself. WriteSectors here writes nothing and still reports success, so a subclass
 * has to override it to reach the recorder, as CXATrack does.
 */
#include "src/disc/tracks/CTrack.h"

#include "base/MacErrors.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/tracks/CCDITrack.h"
#include "src/disc/tracks/CCDROMTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/foundation/core/LException.h"
#include "src/recording/CRecorder.h"

#include <algorithm>
#include <cstring>

CTrack* CTrack::CreateTrack(short type, CTrackData* content) {
    switch (type) {
    case kCDDA:
        return new CCDDATrack(content);
    case kCDROM:
        return new CCDROMTrack(content);
    case kXA:
        return new CXATrack(content);
    case kCDI:
        return new CCDITrack(content);
    default:
        LException::Throw(paramErr);
    }
}

TCFString CTrack::TrackNameToFileName(const TCFString& name) {
    const TCFString colon(":"), dash("-");
    TCFString result = name;
    // Each pass searches the new string again and the loop ends once no colon is left: "a:b:c"
    // becomes "a-b:c", then "a-b-c". The replacement must not contain a colon, or the loop would
    // never end.
    for (CFRange found = result.Find(colon); found.location != kCFNotFound; found = result.Find(colon))
        result = result.Replace(found, dash);
    return result;
}

// Both types start equal, but a subclass may later change fTrackType, as CXATrack does for
// 2048-byte sectors, while fRealType keeps the type given here.
CTrack::CTrack(short type, CTrackData* content) : fContent(content), fTrackType(type), fRealType(type) {}

CTrack::~CTrack() { delete fContent; }

void CTrack::SetTrackData(CTrackData*) { LException::Throw(paramErr); }

long CTrack::GetNumSectors() { return fContent->GetNumSectors(); }

void CTrack::GetDescription(TCFString& name, TCFString& info, TCFString* extra) {
    fContent->GetDescription(name, info, extra);
}

TCFString CTrack::GetTrackName() {
    TCFString name, info;
    GetDescription(name, info, nullptr);
    return name;
}

OSErr CTrack::WriteSectors(char*, long) { return noErr; }

void CTrack::GetSpeedInfo(tSpeedInfo* info) {
    info->speed = fSpeed.speed;
    info->firstValue = fSpeed.firstValue;
    info->secondValue = fSpeed.secondValue;
}

void CTrack::SetSpeedInfo(tSpeedInfo* info) {
    fSpeed.speed = info->speed;
    fSpeed.firstValue = info->firstValue;
    fSpeed.secondValue = info->secondValue;
}

void CTrack::UpdateSpeedInfo(short speed, unsigned char ok) {
    tSpeedInfo info = ok ? tSpeedInfo{speed, 2147483647, 100} : tSpeedInfo{speed, -1, 0};
    SetSpeedInfo(&info);
}

// Raw sectors stream at 75 x 2352 bytes a second at single speed, cooked ones
// at 75 x 2048.
long CTrack::CalcRequiredThroughput(short speed) {
    short size = GetSectorSize();
    // A size of 0 counts as raw and gets the higher rate. At speed 4, 2048-byte sectors need
    // 614400 bytes a second and 2352-byte ones 705600.
    long rate = (size > 2056 || size == 0) ? 176400 : 153600;
    return rate * speed;
}

// SCSI drives other than MMC and ATAPI ones want bigger writes.
long CTrack::GetNumSectorsInBuffer() {
    // Both counts keep a buffer under 65536 bytes: 30 x 2048 is 61440 and 27 x 2352 is 63504.
    long sectors = GetSectorSize() <= 2048 ? 30 : 27;
    if (gRecorder && !gRecorder->IsMMCATAPI())
        sectors = std::max({sectors, gRecorder->GetMinBlocksPerWriteCmd(), 64L});
    return sectors;
}

long CTrack::GetTimeStamp() { return fContent->GetTimeStamp(); }
Boolean CTrack::DataHasChanged() { return fContent->DataHasChanged(); }
long CTrack::GetTrackPause() { return fContent->GetTrackPause(); }
void CTrack::SetTrackPause(long pause) { fContent->SetTrackPause(pause); }
void CTrack::SplitPauses(long before, long after) { fContent->SplitPauses(before, after); }
long CTrack::GetPauseBeforeTrack() { return fContent->GetPauseBeforeTrack(); }
long CTrack::GetPauseAfterTrack() { return fContent->GetPauseAfterTrack(); }
Boolean CTrack::SuppliesPostgapData() { return fContent->SuppliesPostgapData(); }

// An ISRC has 12 characters; anything beyond the room kept is cut.
void CTrack::SetISRC(const unsigned char* isrc) {
    // isrc[0] is the length byte: 12 is kept, while 20 is cut to 14, so the copy fits the 15-byte
    // field.
    long length = std::min<long>(isrc[0], kMaxISRCLength);
    fISRC[0] = static_cast<unsigned char>(length);
    std::memcpy(fISRC + 1, isrc + 1, size_t(length));
}

// Copies the length byte and the characters, so the caller needs room for up to 15 bytes.
void CTrack::GetISRC(unsigned char* isrc) { std::memcpy(isrc, fISRC, size_t(fISRC[0]) + 1); }

short CTrack::GetMarkers(short, unsigned long*) { return 0; }

Boolean CTrack::GetPreEmphasis() { return GetTrackType() == kCDDA && fWriteMode == kModeAudioPreEmphasis; }

void CTrack::SetPreEmphasis(unsigned char on) {
    // Other track types ignore the call, since it would overwrite their data write mode.
    if (GetTrackType() == kCDDA) fWriteMode = on ? kModeAudioPreEmphasis : kModeAudio;
}

void CTrack::SetOffsets(unsigned short a, unsigned short b) { fContent->SetOffsets(short(a), short(b)); }

Boolean CTrack::HasPregapData() { return fContent->HasPregapData(); }

void CTrack::SetAllowPregapData(unsigned char allow) { fContent->SetAllowPregapData(allow); }
