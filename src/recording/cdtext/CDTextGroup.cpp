/*
 * Spreads a disc's CD-Text over up to two language blocks, joins them into one run of packs and
 * splits such a run again. Setting a string picks its block by whether Mac Roman can hold it and
 * clears it in the other block; getting one asks slot 0, then slot 1. Building changes the group,
 * since it first fills gaps in the double-byte block, then writes the blocks in turn and patches
 * their size packs with values known only once all are built.
 */
#include "src/recording/cdtext/CDTextGroup.h"

#include "src/recording/cdtext/UCDText.h"
#include "text/TextEncodings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kPackSize = CDTextBlock::kPackSize;
constexpr long kMaxMacRomanBytes = 255;

bool FitsSingleByteBlock(const TCFString& text) {
    std::vector<unsigned short> units(size_t(text.Length()));
    if (!units.empty()) text.Unicode(long(units.size()), units.data());
    std::string bytes;
    return UTF16ToMacRoman(units.data(), units.size(), bytes) && long(bytes.size()) <= kMaxMacRomanBytes;
}

} // namespace

CDTextGroup::CDTextGroup(short tracks) : fNumTracks(tracks) {
    fBlocks[0] = std::make_unique<CDTextBlock>(tracks, CDTextBlock::kISOLatin1);
}

CDTextGroup::CDTextGroup(const void* buffer, long length) { ParseCDTextGroup(buffer, length); }

short CDTextGroup::GetBlockCount() const { return short((fBlocks[0] ? 1 : 0) + (fBlocks[1] ? 1 : 0)); }

// A missing block is created with fNumTracks tracks. The move hands over the block object itself
// and frees slot 0 for a single-byte block.
CDTextBlock* CDTextGroup::GetBlock(bool doubleByte) {
    // A parsed disc may carry its double-byte block first.
    if (fBlocks[0] && fBlocks[0]->IsDoubleByte() && !fBlocks[1]) fBlocks[1] = std::move(fBlocks[0]);
    std::unique_ptr<CDTextBlock>& slot = fBlocks[doubleByte ? 1 : 0];
    if (!slot)
        slot = std::make_unique<CDTextBlock>(fNumTracks, doubleByte ? CDTextBlock::kMSJIS : CDTextBlock::kISOLatin1);
    return slot.get();
}

TCFString CDTextGroup::GetPackString(short track, UInt8 type) const {
    for (const auto& block : fBlocks) {
        if (!block) continue;
        TCFString text = block->GetPackString(track, type);
        if (!text.IsEmpty()) return text;
    }
    return TCFString();
}

void CDTextGroup::SetPackString(short track, UInt8 type, const TCFString& text) {
    bool doubleByte = !FitsSingleByteBlock(text);
    GetBlock(doubleByte)->SetPackString(track, type, text);
    // Without this, an old string in slot 0 would hide the new one in slot 1, since GetPackString
    // returns the first that is not empty.
    if (CDTextBlock* other = fBlocks[doubleByte ? 0 : 1].get()) other->SetPackString(track, type, TCFString());
}

// Lets the double-byte block stand alone, keeping strings it already has. Nothing is copied the
// other way, so a string found only there goes out as a space in the single-byte block.
void CDTextGroup::ConsolidateLanguageBlocks() {
    CDTextBlock* single = fBlocks[0].get();
    CDTextBlock* doubleByte = fBlocks[1].get();
    if (!single || !doubleByte) return;
    for (short track = 0; track < CDTextBlock::kTrackEntries; ++track) {
        if (!single->HasAnyInfo(track)) continue;
        for (UInt8 type : {CDTextBlock::kTitlePack, CDTextBlock::kPerformerPack})
            if (single->HasInfo(track, type) && !doubleByte->HasInfo(track, type))
                doubleByte->SetPackString(track, type, single->GetPackString(track, type));
    }
}

long CDTextGroup::BuildCDTextGroup(void* buffer) {
    ConsolidateLanguageBlocks();
    auto* out = static_cast<UInt8*>(buffer);
    struct Built {
        CDTextBlock* block;
        long start, bytes;
    };
    std::vector<Built> built;
    long total = 0;
    for (const auto& block : fBlocks) {
        if (!block) continue;
        // Numbers follow the order of writing, so a double-byte block on its own becomes block 0.
        long bytes = block->BuildCDTextBlock(out + total, UInt8(built.size()));
        if (bytes <= 0) continue;
        built.push_back({block.get(), total, bytes});
        total += bytes;
    }
    // Each block's size information tells every block's last sequence
    // number and language.
    UInt8 summary[16] = {};
    for (size_t i = 0; i < built.size(); ++i) {
        summary[i] = built[i].block->SizeInfo()[20 + i];
        summary[8 + i] = built[i].block->SizeInfo()[28 + i];
    }
    for (const Built& entry : built) {
        UInt8* sizePacks = out + entry.start + entry.bytes - 3 * kPackSize;
        // The second size pack holds size bytes 12 to 23, so bytes 20 to 23 lie at offset 8 after
        // the 4-byte header; bytes 24 to 35 fill the third. The first pack does not change and
        // keeps its checksum.
        std::memcpy(sizePacks + kPackSize + 4 + 8, summary, 4);
        std::memcpy(sizePacks + 2 * kPackSize + 4, summary + 4, 12);
        UCDText::FillPackCRC(sizePacks + kPackSize);
        UCDText::FillPackCRC(sizePacks + 2 * kPackSize);
    }
    return total;
}

Boolean CDTextGroup::ParseCDTextGroup(const void* buffer, long length) {
    fBlocks[0].reset();
    fBlocks[1].reset();
    fNumTracks = 0;
    if (!buffer || length < kPackSize) return false;
    const auto* in = static_cast<const UInt8*>(buffer);
    const long packs = length / kPackSize;

    UInt8 sizeInfo[CDTextBlock::kSizeInfoBytes] = {};
    int found = 0;
    for (long i = 0; i < packs && found < 3; ++i)
        if (in[i * kPackSize] == CDTextBlock::kSizePack)
            std::memcpy(sizeInfo + 12 * found++, in + i * kPackSize + 4, 12);
    if (found < 3) return false;

    for (int number = 0; number < 2; ++number) {
        long last = sizeInfo[20 + number];
        if (last == 0) continue;
        // Sequence numbers restart in each block. With last numbers 12 and 9, block 0 takes packs
        // 0 to 12, and block 1 starts at pack 13 and takes 10.
        long first = number == 0 ? 0 : long(sizeInfo[20]) + 1;
        if (first >= packs) continue;
        long count = std::min(last + 1, packs - first);
        auto block = std::make_unique<CDTextBlock>(in + first * kPackSize, count * kPackSize);
        // A block that failed to parse was reset, which leaves both track numbers 0.
        if (block->LastTrackNumber() == 0 && block->FirstTrackNumber() == 0) continue;
        fBlocks[number] = std::move(block);
    }
    for (const auto& block : fBlocks)
        if (block) {
            fNumTracks = block->GetNumTracks();
            break;
        }
    return GetBlockCount() > 0;
}
