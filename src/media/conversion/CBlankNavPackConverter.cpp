/*
 * Supplies a navigation pack for every position that asks for one: the base converter's if it has
 * one, otherwise an empty pack built here. MakeBlankNavPack lays out a whole 2048-byte sector, and
 * IsNavPack recognises that layout by its start codes.
 */
#include "src/media/conversion/CBlankNavPackConverter.h"

#include <cstring>

namespace {

// The DVD system header: rate bound, one audio and one video stream, and the
// buffer bounds of video (E0), MPEG audio (C0), private stream 1 (BD) and
// private stream 2 (BF).
const unsigned char kSystemHeader[] = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4, 0xE1, 0x00, 0xE1, 0xFF,
                                       0xB9, 0xE0, 0xE8, 0xB8, 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
constexpr long kPackHeaderSize = 14;
// The packet lengths fill the sector exactly: 14 + 24 bytes of headers, 6 + 980 for PCI ending at
// 1024, and 6 + 1018 for DSI ending at 2048.
constexpr long kPCISize = 980, kDSISize = 1018;

} // namespace

bool CBlankNavPackConverter::GetNV_PCK_Data(unsigned char* sector) {
    if (CMediaConverter::GetNV_PCK_Data(sector)) return true;
    MakeBlankNavPack(sector);
    return true;
}

void CBlankNavPackConverter::MakeBlankNavPack(unsigned char* sector) {
    std::memset(sector, 0, kSectorSize);
    unsigned char* p = sector;
    const unsigned char pack[kPackHeaderSize] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04,
                                                 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
    std::memcpy(p, pack, sizeof pack);
    p += sizeof pack;
    std::memcpy(p, kSystemHeader, sizeof kSystemHeader);
    p += sizeof kSystemHeader;
    const unsigned char pci[] = {0x00, 0x00, 0x01, 0xBF, UInt8(kPCISize >> 8), UInt8(kPCISize), 0x00};
    std::memcpy(p, pci, sizeof pci);
    // The seventh byte written, 0 for PCI and 1 for DSI, already belongs to the packet's 980
    // bytes, so the step is 6 plus the length and not the array's size.
    p += 6 + kPCISize;
    const unsigned char dsi[] = {0x00, 0x00, 0x01, 0xBF, UInt8(kDSISize >> 8), UInt8(kDSISize), 0x01};
    std::memcpy(p, dsi, sizeof dsi);
}

// Compares four bytes each at offsets 0, 14 and 38. The pack's clock is not looked at, so a pack
// still matches after its clock has been set.
bool CBlankNavPackConverter::IsNavPack(const unsigned char* sector) {
    static const unsigned char kPCIStart[] = {0x00, 0x00, 0x01, 0xBF};
    return std::memcmp(sector, "\x00\x00\x01\xBA", 4) == 0 &&
           std::memcmp(sector + kPackHeaderSize, kSystemHeader, 4) == 0 &&
           std::memcmp(sector + kPackHeaderSize + sizeof kSystemHeader, kPCIStart, 4) == 0;
}
