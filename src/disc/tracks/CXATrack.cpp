#include "src/disc/tracks/CXATrack.h"

#include "src/disc/tracks/CTrackData.h"
#include "src/recording/CRecorder.h"

CXATrack::CXATrack(CTrackData* content) : CTrack(kXA, content) {
    CXATrack::GetSectorSize();
    CXATrack::GetTrackType();
    CXATrack::GetWriteTrackMode();
}

// The track follows its content's sector size (the user may change it until
// the write); the fields are stored only when they change, because the
// writer and the track reader ask at the same time during a write.
short CXATrack::GetSectorSize() {
    short size = fContent->GetSectorSize();
    if (fSectorSize != size) fSectorSize = size;
    return size;
}

short CXATrack::GetTrackType() {
    short type = GetSectorSize() == 2048 ? kCDROM : kXA;
    if (fTrackType != type) fTrackType = type;
    return type;
}

short CXATrack::GetWriteTrackMode() {
    short mode = GetSectorSize() == 2048 ? kModeData1 : kModeData2;
    if (fWriteMode != mode) fWriteMode = mode;
    return mode;
}

OSErr CXATrack::WriteSectors(char* buffer, long count) {
    short size = fContent->GetSectorSize();
    if (size == 2352) return gRecorder->WriteXA(buffer, count);
    return gRecorder->Write(buffer, count, size);
}
