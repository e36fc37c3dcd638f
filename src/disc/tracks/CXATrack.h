// A CD-ROM XA track, whose sector size, reported type and write mode follow
// its content: 2048-byte sectors make it a Mode 1 track in all but name.
#pragma once

#include "src/disc/tracks/CTrack.h"

class CXATrack : public CTrack {
public:
    explicit CXATrack(CTrackData* content);

    short GetTrackType() override;
    short GetSectorSize() override;
    OSErr WriteSectors(char* buffer, long count) override;
    short GetWriteTrackMode() override;
};
