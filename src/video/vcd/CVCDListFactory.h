// Derives the play-sequence lists of a Video CD from its assets and writes
// the descriptor file PSD and the list-offset table LOT. With menu pictures
// (level 0) every asset has a menu list and a choice list; slide shows get
// one list per slide; every movie a play list.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/files/TFSSpec.h"

#include <memory>
#include <vector>

class CDisc;
class CVCDList;
class KavorMediaAsset;
class KavorMediaAssetList;

class CVCDListFactory {
public:
    static constexpr long kTableSize = 32768;
    static constexpr long kLOTSize = 65536;
    static constexpr long kMenuWait = 30, kChoiceWait = 2;

    CVCDListFactory(KavorMediaAssetList* assets, long menuLevel, bool blackFiller);
    ~CVCDListFactory();
    CVCDListFactory(const CVCDListFactory&) = delete;
    CVCDListFactory& operator=(const CVCDListFactory&) = delete;

    void BuildAllLists();
    void CalculateAllListOffsets();
    // The descriptor file's bytes, and the file replaced by them.
    std::vector<UInt8> MakePSD() const;
    std::vector<UInt8> MakeLOT() const;
    void BuildPSD(const TFSSpec& file) const;
    void BuildLOT(const TFSSpec& file) const;

    static long AdjustMenuLevel(CDisc* disc, long level);
    static UInt8 SecondsToOnDiskPauseTime(long seconds);
    UInt16 OffsetOf(long listID) const;

    long ListIDForMenuState(long asset, bool chosen) const;
    long ListIDForAssetDisplay(long asset) const;
    long SegmentPlayItemForMenu(long asset, bool chosen) const { return ListIDForMenuState(asset, chosen) + 999; }
    long PlayItemIDForVideo(long asset) const;
    long NextAssetNumber(long asset) const;
    long PreviousAssetNumber(long asset) const;
    long GetNextListID() const { return fNextListID; }
    bool HasSpecialFirstList() const { return fSpecialFirst; }
    const std::vector<CVCDList*>& SelectionLists() const { return fSelectionLists; }
    const std::vector<CVCDList*>& PlayLists() const { return fPlayLists; }

private:
    KavorMediaAsset* Asset(long n) const;
    long SlidesOf(long n) const;
    void MakeNewSelectionList(long asset, bool chosen);
    void MakeNewPlayList(long asset);
    CVCDList* MakeNewSpecialPlayList() const;
    void AddSelectionListEntriesForSlideshow(long asset, long first, long count, long seconds);
    void MakeNewSelectionListEntryForItem(long item, long back, long exit, long first, long last);
    static void ReplaceFile(const TFSSpec& file, const std::vector<UInt8>& bytes);

    UInt16 fNextListID = 1;
    long fAssetCount = 0;
    long fSlideWait = 0;
    std::vector<CVCDList*> fSelectionLists;
    std::vector<CVCDList*> fPlayLists;
    std::unique_ptr<UInt16[]> fOffsets;
    KavorMediaAssetList* fAssets = nullptr;
    long fMenuLevel = 0;
    bool fBlackFiller = false;
    bool fSpecialFirst = false;
};
