/*
 * Builds one path table record in the caller's buffer, with both numbers in the byte order of the
 * table it is for.
 */
#include "src/builders/iso/records/ISOPathTableRecord.h"

#include "base/Endian.h"

#include <cstring>

long MakePathTableRecord(UInt8* out, const unsigned char* identifier, UInt32 location, UInt16 parent,
                         bool littleEndian) {
    long length = identifier[0];
    out[0] = UInt8(length);
    out[1] = 0;
    if (littleEndian) {
        WriteLE32(out + 2, location);
        WriteLE16(out + 6, parent);
    } else {
        WriteBE32(out + 2, location);
        WriteBE16(out + 6, parent);
    }
    std::memcpy(out + 8, identifier + 1, size_t(length));
    long total = 8 + length;
    // A three-character identifier gives 8 + 3 = 11 bytes, padded to 12.
    if (length % 2 == 1) out[total++] = 0;
    return total;
}
