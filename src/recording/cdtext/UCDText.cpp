/*
 * Collects a disc's CD-Text and shapes it for writing. One path copies titles and performers into
 * a CDTextGroup; the other fetches the disc's pack data and splits it into six-bit symbols. The
 * CRC functions work on a single pack, and neither path calls them.
 */
#include "src/recording/cdtext/UCDText.h"

#include "src/disc/CDisc.h"
#include "src/foundation/text/CRC16.h"
#include "src/recording/cdtext/CDTextGroup.h"

#include <algorithm>
#include <vector>

std::unique_ptr<CDTextGroup> UCDText::CDTextGroupFromDisc(CDisc* disc) {
    if (!disc || !disc->IsAudioDisc()) return nullptr;
    // Index 0 takes an entry too, so the highest track number is one below the table size.
    short tracks = std::min<short>(disc->GetNumTracks(), CDTextBlock::kTrackEntries - 1);
    auto group = std::make_unique<CDTextGroup>(tracks);
    for (short track = 0; track <= tracks; ++track) {
        group->SetPackString(track, CDTextBlock::kTitlePack, disc->GetCDTextInfo(track, 0));
        group->SetPackString(track, CDTextBlock::kPerformerPack, disc->GetCDTextInfo(track, 1));
    }
    return group;
}

long UCDText::PackDataFromDisc(CDisc* disc, void* buffer) {
    return disc ? std::clamp<long>(disc->GetCDTextPackData(buffer), 0, kPackBufferSize) : 0;
}

long UCDText::ConvertToSubcodeSymbols(const void* source, long length, void* destination) {
    const auto* in = static_cast<const UInt8*>(source);
    auto* out = static_cast<UInt8*>(destination);
    // Bytes FF 00 0F become symbols 3F 30 00 0F; one or two bytes left at the end are dropped.
    for (long i = 0; i + 3 <= length; i += 3, in += 3) {
        *out++ = UInt8(in[0] >> 2);
        *out++ = UInt8(((in[0] & 0x03) << 4) | (in[1] >> 4));
        *out++ = UInt8(((in[1] & 0x0F) << 2) | (in[2] >> 6));
        *out++ = UInt8(in[2] & 0x3F);
    }
    return length / 3 * 4;
}

long UCDText::SubcodeSymbolsFromDisc(CDisc* disc, void* destination) {
    std::vector<UInt8> packs(kPackBufferSize, 0);
    long length = PackDataFromDisc(disc, packs.data());
    return ConvertToSubcodeSymbols(packs.data(), length, destination);
}

UInt16 UCDText::CalcPackCRC(const UInt8* pack) { return UInt16(~CRC16(pack, 16, 0)); }

// The CRC covers bytes 0 to 15, so those must be final first; its high byte is stored first.
void UCDText::FillPackCRC(UInt8* pack) {
    UInt16 crc = CalcPackCRC(pack);
    pack[16] = UInt8(crc >> 8);
    pack[17] = UInt8(crc);
}
