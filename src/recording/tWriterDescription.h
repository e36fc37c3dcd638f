// The description of one recorder model ('KPLG' resource, 184 bytes,
// big-endian). The bytes are kept as stored; the fields the program reads
// are taken out through the accessors.
#pragma once

#include "base/Endian.h"
#include "base/MacTypes.h"

#include <cstring>

struct tWriterDescription {
    static constexpr long kSize = 184;

    UInt8 bytes[kSize] = {};

    void Clear() { std::memset(bytes, 0, sizeof bytes); }

    SInt32 Rank() const { return SInt32(ReadBE32(bytes + 8)); }
    // Length-prefixed strings of at most 31 characters.
    const UInt8* Name() const { return bytes + 12; }
    const UInt8* Identification() const { return bytes + 44; }
    // Four characters each; a first character of '0' or below means none.
    const UInt8* MinTAOFirmware() const { return bytes + 76; }
    const UInt8* MinDAOFirmware() const { return bytes + 80; }
    UInt16 SpeedMap() const { return ReadBE16(bytes + 88); }
    UInt16 MinBlocksPerWriteCmd() const { return ReadBE16(bytes + 90); }
    Boolean HasTray() const { return ReadBE16(bytes + 96) != 0; }
    SInt16 TransferModeChoice() const { return SInt16(ReadBE16(bytes + 98)); }
    SInt16 SyncFlag() const { return SInt16(ReadBE16(bytes + 100)); }
    Boolean HasBarcodeReader() const { return ReadBE16(bytes + 102) != 0; }
    SInt16 MinTAOAudioPause() const { return SInt16(ReadBE16(bytes + 106)); }
    UInt8 AudioFlags() const { return bytes[110]; }
    UInt8 FeatureFlags() const { return bytes[111]; }
    UInt32 BufferSizeKB() const { return ReadBE32(bytes + 112); }
    UInt8 ModeSelectFlags() const { return bytes[144]; }

    Boolean MinAudioPauseIsValid() const { return (AudioFlags() & 0x02) != 0; }
    // Bit 4 of the feature flags goes to the disc reader of a disc-at-once write.
    UInt8 DiscReaderFlag() const { return FeatureFlags() & 0x10; }
    Boolean ModeSelectPF() const { return (ModeSelectFlags() & 0x01) != 0; }
};
