// The channel through which an ISO builder saves its tree and reads it back:
// the bytes of the saved stream, and the mapping of the volume references the
// tree used when it was saved to the volumes that hold those items now.
#pragma once

#include "base/MacTypes.h"

class CISOSaver {
public:
    // The volume that stands now for one the stream names; 1000 marks a
    // volume that is not there.
    static constexpr short kOfflineVolume = 1000;

    virtual ~CISOSaver();
    // The base maps every volume to itself.
    virtual short MapVRefNum(short saved);
    // The base reads and writes nothing. Readers raise when the stream ends
    // before count bytes.
    virtual void ReadData(void* data, long count);
    virtual void WriteData(void* data, long count);
};
