/*
 * Builds and patches raw sectors in the caller's buffers and keeps no state of its own. An empty
 * sector gets its sync and subheader here, while its address comes from PatchHeader, which takes
 * one BCD word a sector from NextHeader and leaves the caller's header at the sector after the
 * last. WriteErrorCodes belongs at the end, since its codes are computed from the bytes already in
 * place.
 */
#include "src/images/sectors/USector.h"

#include "base/Endian.h"
#include "src/disc/chunks/GenEDC.h"
#include "src/foundation/text/MSF.h"
#include "src/images/sectors/SectorParity.h"

#include <cstring>

namespace {

constexpr unsigned char kForm2Bit = 0x20;
constexpr long kSubmodeOffset = 18;
constexpr long kModeOffset = 15;

unsigned char* Bytes(char* p) {
    return reinterpret_cast<unsigned char*>(p);
}

} // namespace

void USector::WriteSync(char* sector) {
    sector[0] = 0;
    std::memset(sector + 1, 0xFF, 10);
    sector[11] = 0;
}

void USector::WriteSubheader(char* sector, long subheader) {
    WriteBE32(sector + kSubheaderOffset, UInt32(subheader));
    WriteBE32(sector + kSubheaderOffset + 4, UInt32(subheader));
}

void USector::CreateEmptyForm2Sectors(char* sectors, long count, long subheader) {
    for (long i = 0; i < count; ++i) {
        char* sector = sectors + i * kRawSize;
        std::memset(sector, 0, kRawSize);
        WriteSync(sector);
        WriteSubheader(sector, subheader);
    }
}

void USector::PatchFileNumber(char* sectors, long count, unsigned char file) {
    for (long i = 0; i < count; ++i) {
        char* sector = sectors + i * kRawSize;
        sector[kSubheaderOffset] = static_cast<char>(file);
        sector[kSubheaderOffset + 4] = static_cast<char>(file);
    }
}

void USector::PatchHeader(char* sectors, long count, tHeader& header) {
    for (long i = 0; i < count; ++i)
        WriteBE32(sectors + i * kRawSize + kSyncSize, NextHeader(header));
}

UInt32 USector::NextHeader(tHeader& header) {
    UInt32 value = UInt32(Decimal2BCD(header.minute)) << 24 | UInt32(Decimal2BCD(header.second)) << 16 |
                   UInt32(Decimal2BCD(header.frame)) << 8 | header.mode;
    // Carries as a disc address does, at 75 frames a second: 00:59:74 returns 0x005974 above the
    // mode byte and leaves the header at 01:00:00.
    if (++header.frame > 74) {
        header.frame = 0;
        if (++header.second > 59) {
            header.second = 0;
            ++header.minute;
        }
    }
    return value;
}

void USector::WriteErrorCodes(char* sector) {
    if (static_cast<unsigned char>(sector[kModeOffset]) != 2) return;
    if (static_cast<unsigned char>(sector[kSubmodeOffset]) & kForm2Bit) return;
    // The EDC comes before the parity, because P and Q also cover the EDC's own bytes from 2072
    // on.
    GenEDC(Bytes(sector) + kSubheaderOffset, kForm1EDCOffset - kSubheaderOffset);
    SectorParity::Write(Bytes(sector), true);
}
