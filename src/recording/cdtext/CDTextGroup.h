// All CD-Text of a disc: a single-byte block (slot 0) and a double-byte
// block (slot 1), either absent. A string that Mac Roman cannot hold goes to
// the double-byte block.
#pragma once

#include "src/recording/cdtext/CDTextBlock.h"

#include <memory>

class CDTextGroup {
public:
    // One single-byte block.
    explicit CDTextGroup(short tracks);
    // Parses pack data; malformed input gives a group with no blocks.
    CDTextGroup(const void* buffer, long length);
    virtual ~CDTextGroup() = default;

    virtual short GetBlockCount() const;
    virtual TCFString GetTitle(short track) const { return GetPackString(track, CDTextBlock::kTitlePack); }
    virtual void SetTitle(short track, const TCFString& text) { SetPackString(track, CDTextBlock::kTitlePack, text); }
    virtual TCFString GetArtist(short track) const { return GetPackString(track, CDTextBlock::kPerformerPack); }
    virtual void SetArtist(short track, const TCFString& text) {
        SetPackString(track, CDTextBlock::kPerformerPack, text);
    }
    virtual TCFString GetPackString(short track, UInt8 type) const;
    virtual void SetPackString(short track, UInt8 type, const TCFString& text);
    // Writes both blocks' packs (at most 2 × CDTextBlock::kBlockBytes) and
    // returns their byte count.
    virtual long BuildCDTextGroup(void* buffer);
    virtual Boolean ParseCDTextGroup(const void* buffer, long length);
    virtual short GetNumTracks() const { return fNumTracks; }

    CDTextBlock* Block(int slot) const { return fBlocks[slot].get(); }

private:
    CDTextBlock* GetBlock(bool doubleByte);
    void ConsolidateLanguageBlocks();

    short fNumTracks = 0;
    std::unique_ptr<CDTextBlock> fBlocks[2];
};
