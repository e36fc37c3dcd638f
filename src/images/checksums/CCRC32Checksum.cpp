/*
 * Keeps a running CRC-32 in the base class's fChecksum and offers the bare register steps as
 * static functions. The object inverts the register only when a result is asked for, so more bytes
 * may still follow.
 */
#include "src/images/checksums/CCRC32Checksum.h"

#include "base/Endian.h"
#include "src/images/checksums/CRCTables.h"

namespace {
constexpr CRCTable sCRC32Table = MakeCRCTable(0xEDB88320);
}

CCRC32Checksum::CCRC32Checksum(unsigned short bytesPerBlock) : CChecksum(bytesPerBlock) {
    fChecksum = 0xFFFFFFFF;
}

void CCRC32Checksum::ChecksumBytes(char* data, unsigned long length) {
    UpdateCRC32(fChecksum, data, long(length));
}

unsigned long CCRC32Checksum::GetChecksum() {
    // The mask drops the upper half that ~ sets where unsigned long has 64 bits. With no bytes fed
    // the result is 0.
    return ~fChecksum & 0xFFFFFFFF;
}

void CCRC32Checksum::GetHDIChecksum(HDIChecksumStruct& sum) {
    sum = HDIChecksumStruct();
    sum.type = kHDIChecksumCRC32;
    sum.bitCount = 32;
    WriteBE32(sum.data, UInt32(GetChecksum()));
}

void CCRC32Checksum::UpdateCRC32(unsigned long& crc, const void* data, long length) {
    crc = CRCUpdate(sCRC32Table, UInt32(crc), static_cast<const UInt8*>(data), length);
}

void CCRC32Checksum::UpdateCRC32WithConstant(unsigned long& crc, unsigned char value, unsigned long count) {
    crc = CRCUpdateConstant(sCRC32Table, UInt32(crc), value, count);
}

const UInt32* CCRC32Checksum::BuildCRC32Table() {
    return sCRC32Table.data();
}
