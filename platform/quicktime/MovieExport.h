// The sound description an exporter is told to write: the 36-byte record of
// the sample description, its fields big-endian.
#pragma once

#include "base/MacTypes.h"
#include "quicktime/Components.h"

struct SoundDescription {
    SInt32 descSize;
    OSType dataFormat;
    SInt32 resvd1;
    SInt16 resvd2;
    SInt16 dataRefIndex;
    SInt16 version;
    SInt16 revlevel;
    SInt32 vendor;
    SInt16 numChannels;
    SInt16 sampleSize;
    SInt16 compressionID;
    SInt16 packetSize;
    UInt32 sampleRate; // 16.16 fixed point
};
static_assert(sizeof(SoundDescription) == 36);

using SampleDescriptionHandle = Handle;

// Accepts 'twos' with 16-bit samples and 'fl32' with 32-bit samples, 1 or 2
// channels, any whole rate; anything else is paramErr.
OSErr MovieExportSetSampleDescription(ComponentInstance exporter, SampleDescriptionHandle description,
                                      OSType mediaType);
