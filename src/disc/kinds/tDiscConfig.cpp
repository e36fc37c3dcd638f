/*
 * Converts the disc record between its fields in memory and a fixed big-endian layout. Both
 * directions go by the same offsets, so padding and the width of long don't affect the stored
 * form, and a layout change must be made in both.
 */
#include "src/disc/kinds/tDiscConfig.h"

#include "base/Endian.h"

#include <cstring>

void tDiscConfig::Clear() { std::memset(this, 0, sizeof *this); }

void tDiscConfig::Write(UInt8 out[kSize]) const {
    // Leaves the reserved bytes from 408 on as zeros.
    std::memset(out, 0, kSize);
    WriteBE32(out + kVersionOffset, UInt32(version));
    WriteBE16(out + kDiscTypeOffset, UInt16(discType));
    WriteBE16(out + kNumTracksOffset, UInt16(numTracks));
    WriteBE16(out + kSubtypeOffset, UInt16(discSubtype));
    WriteBE16(out + kNumAudioTracksOffset, UInt16(numAudioTracks));
    // All 99 slots are written whatever numTracks says; the last type sits at 12 + 2 * 98 = 208,
    // just before the data types at 210.
    for (short i = 0; i < kMaxTracks; ++i) {
        WriteBE16(out + kTrackTypesOffset + 2 * i, UInt16(trackTypes[i]));
        WriteBE16(out + kTrackDataTypesOffset + 2 * i, UInt16(trackDataTypes[i]));
    }
}

void tDiscConfig::Read(const UInt8 in[kSize]) {
    // Passing through SInt32 keeps the sign where long has 64 bits.
    version = long(SInt32(ReadBE32(in + kVersionOffset)));
    discType = short(ReadBE16(in + kDiscTypeOffset));
    numTracks = short(ReadBE16(in + kNumTracksOffset));
    discSubtype = short(ReadBE16(in + kSubtypeOffset));
    numAudioTracks = short(ReadBE16(in + kNumAudioTracksOffset));
    for (short i = 0; i < kMaxTracks; ++i) {
        trackTypes[i] = short(ReadBE16(in + kTrackTypesOffset + 2 * i));
        trackDataTypes[i] = short(ReadBE16(in + kTrackDataTypesOffset + 2 * i));
    }
}
