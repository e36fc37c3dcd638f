// Reads one frame of the protocol from a byte source: a line (text up to LF
// or NUL, at most 65535 bytes with its terminator) or a pack (0xFF, a type,
// the payload length less one as two big-endian bytes, the payload). The
// source throws when its bytes end, so a frame is either whole or not at all.
#pragma once

#include "base/MacTypes.h"

#include <string>

class CSizzlevoireFrameReader {
public:
    static constexpr long kLongestLine = 65535;
    static constexpr long kLongestPayload = 65536;
    static constexpr UInt8 kPackMark = 0xFF;
    static constexpr SInt32 kLineType = -1;

    class Source {
    public:
        virtual ~Source() = default;
        // All of size bytes, or an exception.
        virtual void ReadExactly(void* into, long size) = 0;
    };

    // A pack fills buffer (room for kLongestPayload bytes), type and length
    // and empties line; a line sets line (its bytes, not yet checked as
    // UTF-8), type -1 and length 0.
    static void ReadFrame(Source& source, std::string& line, UInt8* buffer, SInt32& type, long& length);
};
