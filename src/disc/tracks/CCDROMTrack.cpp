/*
 * Sends the track's sectors through the recorder's general write, which is told their size.
 */
#include "src/disc/tracks/CCDROMTrack.h"

#include "src/recording/CRecorder.h"

CCDROMTrack::CCDROMTrack(CTrackData* content) : CTrack(kCDROM, content) {
    fSectorSize = 2048;
    fWriteMode = kModeData1;
}

OSErr CCDROMTrack::WriteSectors(char* buffer, long count) { return gRecorder->Write(buffer, count, fSectorSize); }
