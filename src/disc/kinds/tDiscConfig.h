// The disc record 'DISC' 1 of a document: the disc type and the kind of every
// track. 448 bytes on disk, big-endian.
#pragma once

#include "base/MacTypes.h"

struct tDiscConfig {
    static constexpr long kSize = 448;
    static constexpr short kMaxTracks = 99;
    static constexpr long kVersion = 1;

    enum : long {
        kVersionOffset = 0,
        kDiscTypeOffset = 4,
        kNumTracksOffset = 6,
        kSubtypeOffset = 8,
        kNumAudioTracksOffset = 10,
        kTrackTypesOffset = 12,
        kTrackDataTypesOffset = 210,
        kReservedOffset = 408,
    };

    long version;
    short discType;
    short numTracks;
    short discSubtype;
    short numAudioTracks;
    short trackTypes[kMaxTracks];     // real track type of track 1 first
    short trackDataTypes[kMaxTracks]; // content code of track 1 first

    void Clear();
    void Write(UInt8 out[kSize]) const;
    void Read(const UInt8 in[kSize]);
};
