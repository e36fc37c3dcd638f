/*
 * Converts a checksum record to and from its stored bytes: kind at 0, bit count at 4, value from
 * 8. The value is copied unswapped, being in file order already.
 */
#include "src/images/checksums/HDIChecksum.h"

#include "base/Endian.h"

#include <cstring>

void WriteHDIChecksum(void* out, const HDIChecksumStruct& sum) {
    auto* bytes = static_cast<UInt8*>(out);
    WriteBE32(bytes, sum.type);
    WriteBE32(bytes + 4, sum.bitCount);
    std::memcpy(bytes + 8, sum.data, sizeof sum.data);
}

void ReadHDIChecksum(const void* in, HDIChecksumStruct& sum) {
    auto* bytes = static_cast<const UInt8*>(in);
    sum.type = ReadBE32(bytes);
    sum.bitCount = ReadBE32(bytes + 4);
    std::memcpy(sum.data, bytes + 8, sizeof sum.data);
}
