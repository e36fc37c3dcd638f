// CD-Text of a disc's project: the group built from the disc, its pack data,
// the R-W sub-channel symbols the packs become, and the pack CRC.
#pragma once

#include "base/MacTypes.h"

#include <memory>

class CDisc;
class CDTextGroup;

class UCDText {
public:
    // Pack data of a disc never passes this: 512 packs.
    static constexpr long kPackBufferSize = 9216;
    // The symbols of a full pack buffer.
    static constexpr long kSymbolBufferSize = kPackBufferSize * 4 / 3;

    // Null unless the disc is an audio disc.
    static std::unique_ptr<CDTextGroup> CDTextGroupFromDisc(CDisc* disc);
    // Into a buffer of kPackBufferSize bytes; the byte count.
    static long PackDataFromDisc(CDisc* disc, void* buffer);
    // Every 3 bytes become 4 six-bit symbols, one a byte; returns length × 4 / 3.
    static long ConvertToSubcodeSymbols(const void* source, long length, void* destination);
    // Into kSymbolBufferSize bytes; the symbol count.
    static long SubcodeSymbolsFromDisc(CDisc* disc, void* destination);
    static UInt16 CalcPackCRC(const UInt8* pack);
    static void FillPackCRC(UInt8* pack);
};
