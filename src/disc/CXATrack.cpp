#include "src/disc/CXATrack.h"

#include "src/disc/CTrackData.h"
#include "src/recording/CRecorder.h"

CXATrack::CXATrack(CTrackData* content) : CTrack(kXA, content) {
    CXATrack::GetSectorSize();
    CXATrack::GetTrackType();
    CXATrack::GetWriteTrackMode();
}

short CXATrack::GetSectorSize() {
    fSectorSize = fContent->GetSectorSize();
    return fSectorSize;
}

short CXATrack::GetTrackType() {
    fTrackType = GetSectorSize() == 2048 ? kCDROM : kXA;
    return fTrackType;
}

short CXATrack::GetWriteTrackMode() {
    fWriteMode = GetSectorSize() == 2048 ? kModeData1 : kModeData2;
    return fWriteMode;
}

OSErr CXATrack::WriteSectors(char* buffer, long count) {
    short size = fContent->GetSectorSize();
    if (size == 2352) return gRecorder->WriteXA(buffer, count);
    return gRecorder->Write(buffer, count, size);
}
