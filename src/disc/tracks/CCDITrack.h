// A CD-i track: raw 2352-byte Mode 2 sectors.
#pragma once

#include "src/disc/tracks/CTrack.h"

class CCDITrack : public CTrack {
public:
    explicit CCDITrack(CTrackData* content);

    OSErr WriteSectors(char* buffer, long count) override;
};
