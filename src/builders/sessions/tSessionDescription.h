// The session a tree was imported from or is appended to: 64 bytes kept in
// the builder and copied into a track's saved configuration, big-endian,
// read and written field by field.
#pragma once

#include "base/Endian.h"
#include "base/MacTypes.h"

#include <cstring>

struct tSessionDescription {
    static constexpr long kSize = 64;
    static constexpr long kMaxNameLength = 31;
    enum : long {
        kNameOffset = 0,
        kSessionNumberOffset = 32,
        kJolietIndexOffset = 34,
        kStartOffset = 36,
        kDateOffset = 40,
        kSizeOffset = 44,
    };

    UInt8 name[32] = {};        // length-prefixed volume identifier
    SInt16 sessionNumber = 0;   // > 0 when the tree refers to a session
    SInt16 jolietIndex = 0;     // 1..9 after sector 16, 0 when none was used
    UInt32 start = 0;           // first sector of the session
    UInt32 date = 0;            // modification date, seconds since 1904
    UInt32 size = 0;            // volume space size

    void Read(const UInt8* bytes) {
        std::memcpy(name, bytes + kNameOffset, sizeof name);
        if (name[0] > kMaxNameLength) name[0] = kMaxNameLength;
        sessionNumber = SInt16(ReadBE16(bytes + kSessionNumberOffset));
        jolietIndex = SInt16(ReadBE16(bytes + kJolietIndexOffset));
        start = ReadBE32(bytes + kStartOffset);
        date = ReadBE32(bytes + kDateOffset);
        size = ReadBE32(bytes + kSizeOffset);
    }

    // The 16 bytes behind the fields are cleared.
    void Write(UInt8* bytes) const {
        std::memset(bytes, 0, kSize);
        std::memcpy(bytes + kNameOffset, name, sizeof name);
        WriteBE16(bytes + kSessionNumberOffset, UInt16(sessionNumber));
        WriteBE16(bytes + kJolietIndexOffset, UInt16(jolietIndex));
        WriteBE32(bytes + kStartOffset, start);
        WriteBE32(bytes + kDateOffset, date);
        WriteBE32(bytes + kSizeOffset, size);
    }
};
