/*
 * Sends the track's sectors through the recorder's XA write, which gets no sector size.
 */
#include "src/disc/tracks/CCDITrack.h"

#include "src/recording/CRecorder.h"

CCDITrack::CCDITrack(CTrackData* content) : CTrack(kCDI, content) {
    fSectorSize = 2352;
    fWriteMode = kModeData2;
}

OSErr CCDITrack::WriteSectors(char* buffer, long count) { return gRecorder->WriteXA(buffer, count); }
