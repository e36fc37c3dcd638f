// A CD-ROM Mode 1 track of 2048-byte sectors.
#pragma once

#include "src/disc/tracks/CTrack.h"

class CCDROMTrack : public CTrack {
public:
    explicit CCDROMTrack(CTrackData* content);

    OSErr WriteSectors(char* buffer, long count) override;
};
