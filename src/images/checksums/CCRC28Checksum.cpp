/*
 * Runs the shared CRC steps over a table built at compile time. Callers supply the start value and
 * carry the register from call to call, as nothing here sets or inverts it.
 */
#include "src/images/checksums/CCRC28Checksum.h"

#include "src/images/checksums/CRCTables.h"

namespace {
constexpr CRCTable sCRC28Table = MakeCRCTable(0x04C11DB7);
}

void CCRC28Checksum::UpdateCRC28(unsigned long& crc, const void* data, long length) {
    crc = CRCUpdate(sCRC28Table, UInt32(crc), static_cast<const UInt8*>(data), length);
}

void CCRC28Checksum::UpdateCRC28WithConstant(unsigned long& crc, unsigned char value, unsigned long count) {
    crc = CRCUpdateConstant(sCRC28Table, UInt32(crc), value, count);
}

const UInt32* CCRC28Checksum::BuildCRC28Table() {
    return sCRC28Table.data();
}
