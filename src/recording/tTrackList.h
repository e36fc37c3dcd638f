// The tracks of the disc in a recorder as its READ TOC reply lists them: a
// signed 16-bit count of descriptors (the recorder turns the reply's length
// word into it), two unused bytes, then 8-byte descriptors: a reserved byte,
// ADR and control (control in the low four bits, bit 2 set for a data track),
// the track number (0xAA for the lead-out), a reserved byte and the start
// block, signed 32-bit. Big-endian, as the drive sends it; read in place.
#pragma once

#include "base/Endian.h"
#include "base/MacTypes.h"

#include <cstring>

struct tTrackList {
    static constexpr long kSize = 1588;
    static constexpr long kHeaderSize = 4;
    static constexpr long kDescriptorSize = 8;
    static constexpr short kCapacity = short((kSize - kHeaderSize) / kDescriptorSize);
    static constexpr UInt8 kLeadOut = 0xAA;
    static constexpr UInt8 kDataTrackBit = 0x04;

    UInt8 bytes[kSize];

    void Clear() { std::memset(bytes, 0, sizeof bytes); }

    SInt16 StoredCount() const { return SInt16(ReadBE16(bytes)); }
    void SetCount(SInt16 count) { WriteBE16(bytes, UInt16(count)); }
    // The stored count, limited to the descriptors the buffer holds.
    short Count() const {
        SInt16 count = StoredCount();
        return count < 0 ? 0 : count > kCapacity ? kCapacity : count;
    }

    UInt8 AdrControl(short i) const { return Descriptor(i)[1]; }
    UInt8 Control(short i) const { return AdrControl(i) & 0x0F; }
    UInt8 TrackNumber(short i) const { return Descriptor(i)[2]; }
    SInt32 Start(short i) const { return SInt32(ReadBE32(Descriptor(i) + 4)); }
    Boolean IsDataTrack(short i) const { return (Control(i) & kDataTrackBit) != 0; }

    void SetDescriptor(short i, UInt8 adrControl, UInt8 track, SInt32 start) {
        UInt8* d = Descriptor(i);
        d[0] = 0;
        d[1] = adrControl;
        d[2] = track;
        d[3] = 0;
        WriteBE32(d + 4, UInt32(start));
    }

private:
    const UInt8* Descriptor(short i) const { return bytes + kHeaderSize + kDescriptorSize * i; }
    UInt8* Descriptor(short i) { return bytes + kHeaderSize + kDescriptorSize * i; }
};
