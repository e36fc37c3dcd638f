/*
 * Builds the 96 P-W bytes of a block by merging two streams. The wrapped Q generator supplies one
 * P flag and 96 Q bits; during the lead-in the stored symbols supply the low six bits. Both
 * streams keep their own running position, so blocks have to be requested once each and in write
 * order, after the Q generator and the symbols are set up.
 */
#include "src/recording/cdtext/PWSubcodeGenerator.h"

#include "src/disc/CDisc.h"
#include "src/recording/cdtext/UCDText.h"

#include <algorithm>
#include <cstring>
#include <new>

void CopyFromSubcodeBuffer(const UInt8* source, long sourceLength, long& position, UInt8* destination,
                           long length) {
    if (sourceLength <= 0) {
        std::memset(destination, 0, size_t(std::max(length, 0L)));
        return;
    }
    for (long done = 0; done < length;) {
        // With 100 source bytes, position 90 and length 96, the first run copies 10 bytes, the
        // next 86, and position ends at 86.
        if (position >= sourceLength || position < 0) position = 0;
        long run = std::min(length - done, sourceLength - position);
        std::memcpy(destination + done, source + position, size_t(run));
        done += run;
        position += run;
    }
    if (position >= sourceLength) position = 0;
}

void PWSubcodeGenerator::Initialize(CDisc* disc) {
    fSymbols.reset();
    fCount = 0;
    fPosition = 0;
    if (!disc || !disc->GetWriteCDText()) return;
    fSymbols.reset(new UInt8[UCDText::kSymbolBufferSize]());
    fCount = UCDText::SubcodeSymbolsFromDisc(disc, fSymbols.get());
}

void PWSubcodeGenerator::SetSymbols(const UInt8* symbols, long count) {
    fSymbols.reset(new UInt8[size_t(std::max(count, 1L))]());
    std::memcpy(fSymbols.get(), symbols, size_t(std::max(count, 0L)));
    fCount = count;
    fPosition = 0;
}

void PWSubcodeGenerator::GetPWSubcode(SInt32 address, UInt8* block) {
    UInt8 q[PQSubcodeGenerator::kRecordSize];
    fQ.GetPQSubcode(address, q);
    CRCQSubChannelRecord(q);
    // Blocks from -150 on get zero symbols, and fPosition stays put.
    if (address < -150 && fSymbols && fCount > 0)
        CopyFromSubcodeBuffer(fSymbols.get(), fCount, fPosition, block, kBlockSize);
    else
        std::memset(block, 0, kBlockSize);
    const UInt8 p = (q[15] & 0x80) ? 0x80 : 0;
    for (int i = 0; i < kBlockSize; ++i) {
        // Bits go out highest first: block byte 10 takes bit 5 of q[1].
        UInt8 qBit = (q[i / 8] >> (7 - i % 8)) & 1;
        block[i] = UInt8((block[i] & 0x3F) | p | (qBit << 6));
    }
}

void PWSubcodeGenerator::AddPWSubcode(SInt32 address, const char* source, char* destination) {
    std::memmove(destination, source, 2352);
    GetPWSubcode(address, reinterpret_cast<UInt8*>(destination + 2352));
}
