/*
 * Tells a pack from a line by the first byte. A line is read byte by byte, so that nothing behind
 * its terminator is taken from the source.
 */
#include "src/network/protocol/CSizzlevoireFrameReader.h"

void CSizzlevoireFrameReader::ReadFrame(Source& source, std::string& line, UInt8* buffer, SInt32& type,
                                        long& length) {
    UInt8 first = 0;
    source.ReadExactly(&first, 1);
    line.clear();
    if (first == kPackMark) {
        UInt8 header[3];
        source.ReadExactly(header, sizeof header);
        type = header[0];
        // Size bytes 0x01 0x00 mean 257 payload bytes; 0xFF 0xFF gives 65536, the most that buffer
        // must hold.
        length = (long(header[1]) << 8 | header[2]) + 1;
        source.ReadExactly(buffer, length);
        return;
    }
    type = kLineType;
    length = 0;
    // The first byte is text whatever it is.
    line += char(first);
    while (long(line.size()) < kLongestLine) {
        char next = 0;
        source.ReadExactly(&next, 1);
        if (next == '\n' || next == '\0') return;
        line += next;
    }
}
