// One track of a bin image as its cue sheet describes it: a fixed 820-byte
// record, copied out whole, with texts in the description's encoding.
#pragma once

#include "base/MacTypes.h"

// Track flags, as the sheet's FLAGS line names them.
enum : UInt8 {
    kBinFlagPreEmphasis = 0x01,  // PRE
    kBinFlagCopyPermitted = 0x02, // DCP
    kBinFlagData = 0x04,          // DATA
    kBinFlagFourChannels = 0x08,  // 4CH
    kBinFlagSerialCopy = 0x80,    // SCMS
};

// Modes of a track; a record never filled keeps kBinModeNone.
enum : UInt8 {
    kBinModeAudio = 0,
    kBinModeMode1 = 1,
    kBinModeMode2 = 2,
    kBinModeNone = 255,
};

// Byte order of the image's 16-bit samples.
enum : UInt8 {
    kBinFileBinary = 0,   // least significant byte first
    kBinFileMotorola = 1, // most significant byte first
};

struct BinTrackInfo {
    UInt8 mode;
    UInt8 flags;
    UInt8 fileType;
    // 1 when the pregap's sectors lie in the image before INDEX 01.
    UInt8 pregapInImage;
    SInt32 sectorSize;
    // Sector positions in the image; -1 while not given.
    SInt32 index0;
    SInt32 index1;
    // From this track's INDEX 01 to the next one's (the last: the image's end).
    SInt32 numSectors;
    SInt32 pregap;
    SInt32 postgap;
    // Byte position of INDEX 01 in the image.
    SInt32 offset;
    SInt32 byteLength;
    char isrc[16];
    char title[256];
    char performer[256];
    char songwriter[256];
};

static_assert(sizeof(BinTrackInfo) == 820, "the track record keeps its size");
