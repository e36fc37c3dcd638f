// The main settings record of the preferences file ('PREF' 129): 174 bytes,
// big-endian, kept as its image so that the reserved ranges travel unchanged
// from the file to memory and back. Booleans are one byte, true when not 0.
#pragma once

#include "base/Endian.h"
#include "base/MacTypes.h"

// Holds the record as raw bytes and converts on each access: a caller names a field by its offset
// and picks the accessor of the matching width. Nothing checks that width or the offset, so a
// four-byte accessor on a two-byte field also reads or overwrites the bytes after it.
struct tPrefsRecord {
    static constexpr long kSize = 174;
    static constexpr SInt16 kCurrentVersion = 3;

    // Byte offsets into the image, not indexes. A field must end before the next one starts, and
    // the last one, at 170, has the four bytes up to kSize.
    enum : long {
        kVersion = 0,
        kMarkerSetting = 2,
        kDefaultPause = 4,
        kStartupAction = 8,
        kFadeSetting = 10,
        kFramesPerSecond = 12,
        kSoundOutSubType = 16,
        kPreviewEndSeconds = 20,
        kPreviewStartSeconds = 22,
        kDiskCacheVolume = 24,
        kDiskCacheLocation = 26,
        kRamCacheChoice = 28,
        kDefaultWriter = 32,
        kDiscTypeSeed = 36,
        kLeftVolume = 40,
        kRightVolume = 42,
        kPreferDAO = 139,
        kEnableBurnProof = 140,
        kDefaultFileSystemType = 144,
        kDitherAudio = 158,
        kShowTattooMenuItem = 159,
        kWriteCDText = 160,
        kXfadeRect = 162,
        kQuickFadeTime = 170,
    };

    UInt8 bytes[kSize] = {};

    // The signed forms reinterpret the unsigned value: the bytes FF FE read back as -2.
    SInt16 S16(long offset) const { return SInt16(ReadBE16(bytes + offset)); }
    void SetS16(long offset, SInt16 value) { WriteBE16(bytes + offset, UInt16(value)); }
    UInt16 U16(long offset) const { return ReadBE16(bytes + offset); }
    void SetU16(long offset, UInt16 value) { WriteBE16(bytes + offset, value); }
    SInt32 S32(long offset) const { return SInt32(ReadBE32(bytes + offset)); }
    void SetS32(long offset, SInt32 value) { WriteBE32(bytes + offset, UInt32(value)); }
    UInt32 U32(long offset) const { return ReadBE32(bytes + offset); }
    void SetU32(long offset, UInt32 value) { WriteBE32(bytes + offset, value); }
    bool Flag(long offset) const { return bytes[offset] != 0; }
    // Writes exactly 1 for true, so a byte read as true from another non-zero value is normalised
    // once it is set again.
    void SetFlag(long offset, bool value) { bytes[offset] = value ? 1 : 0; }
    UInt8 U8(long offset) const { return bytes[offset]; }
    void SetU8(long offset, UInt8 value) { bytes[offset] = value; }
};
