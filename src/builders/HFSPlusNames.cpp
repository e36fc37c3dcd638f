// The platform runs the Roman script only, so every Mac name is Mac Roman
// (text encoding 0) and converts through the built-in Mac Roman table, then
// decomposes by the built-in HFS Plus decomposition table.
#include "src/builders/HFSPlusNames.h"

#include "base/Endian.h"
#include "src/foundation/UUnicodeComposition.h"
#include "text/FastUnicodeCompare.h"
#include "text/TextEncodings.h"

#include <algorithm>
#include <cstring>
#include <string>

bool InitHFSPlusNameTransformer() {
    return InitUnicodeTransformer();
}

void UniStrCopy(const unsigned char* name, HFSUniStr255& uniName, unsigned long& encoding) {
    std::u16string text;
    MacRomanToUTF16(name + 1, name[0], text);
    std::vector<UniChar> decomposed =
        DecomposeUnicode(reinterpret_cast<const UniChar*>(text.data()), text.size());
    size_t length = std::min<size_t>(decomposed.size(), 255);
    uniName.length = UInt16(length);
    std::copy_n(decomposed.begin(), length, uniName.unicode);
    encoding = kTextEncodingMacRoman;
}

SInt32 UniStrCmp(const HFSUniStr255& a, const HFSUniStr255& b) {
    return FastUnicodeCompare(a.unicode, a.length, b.unicode, b.length);
}

void HFSPlusMakeExtent(UInt32 start, UInt32 count, UInt32 blockSize, UInt8* fork) {
    std::memset(fork, 0, kHFSPlusForkSize);
    WriteBE64(fork + kHFSPlusForkLogicalSize, UInt64(count) * blockSize);
    WriteBE32(fork + kHFSPlusForkClumpSize, blockSize);
    WriteBE32(fork + kHFSPlusForkTotalBlocks, count);
    WriteBE32(fork + kHFSPlusForkExtents, start);
    WriteBE32(fork + kHFSPlusForkExtents + 4, count);
}
