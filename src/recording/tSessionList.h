// The sessions of the disc in a recorder, gathered from its full TOC: a
// signed 16-bit entry count, the last session number, the number of the open
// session (the next one that can still be written; 0 when there is none),
// then 8-byte entries: session number, a reserved byte, first track number (0
// for the open session), a reserved byte and the start block, signed 32-bit
// (for the open session its start plus 150). Big-endian, read in place.
#pragma once

#include "base/Endian.h"
#include "base/MacTypes.h"

#include <cstring>

struct tSessionList {
    static constexpr long kSize = 796;
    static constexpr long kHeaderSize = 4;
    static constexpr long kEntrySize = 8;
    static constexpr short kCapacity = short((kSize - kHeaderSize) / kEntrySize);

    UInt8 bytes[kSize];

    void Clear() { std::memset(bytes, 0, sizeof bytes); }

    SInt16 StoredCount() const { return SInt16(ReadBE16(bytes)); }
    void SetCount(SInt16 count) { WriteBE16(bytes, UInt16(count)); }
    // The stored count, limited to the entries the buffer holds.
    short Count() const {
        SInt16 count = StoredCount();
        return count < 0 ? 0 : count > kCapacity ? kCapacity : count;
    }
    UInt8 LastSession() const { return bytes[2]; }
    void SetLastSession(UInt8 session) { bytes[2] = session; }
    UInt8 OpenSession() const { return bytes[3]; }
    void SetOpenSession(UInt8 session) { bytes[3] = session; }

    UInt8 SessionNumber(short i) const { return Entry(i)[0]; }
    UInt8 FirstTrack(short i) const { return Entry(i)[2]; }
    SInt32 Start(short i) const { return SInt32(ReadBE32(Entry(i) + 4)); }

    void SetEntry(short i, UInt8 session, UInt8 firstTrack, SInt32 start) {
        UInt8* e = Entry(i);
        e[0] = session;
        e[1] = 0;
        e[2] = firstTrack;
        e[3] = 0;
        WriteBE32(e + 4, UInt32(start));
    }

private:
    const UInt8* Entry(short i) const { return bytes + kHeaderSize + kEntrySize * i; }
    UInt8* Entry(short i) { return bytes + kHeaderSize + kEntrySize * i; }
};
