/*
 * Builds the linked lists that let a player move between menus, slides and movies, and writes them
 * out as the PSD and LOT files. Lists point to one another by id, often before the target exists,
 * so the id formulas must predict exactly the numbers that BuildAllLists hands out. The calls go
 * in order: build the lists, calculate their offsets, then make the PSD. The factory owns the
 * lists it keeps in its two vectors.
 */
#include "src/video/vcd/CVCDListFactory.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/disc/kinds/CVideoDisc.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/video/vcd/CVCDList.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt32 kNoObject = 'nilP';
constexpr long kBlock = 2048;
constexpr UInt16 kNoList = 0xFFFF;
// Neither type nor creator: four question marks.
constexpr UInt32 kUnknownType = 0x3F3F3F3F;

long RoundUp8(long n) { return (n + 7) / 8 * 8; }

// Places a list of size bytes at unit u (8 bytes each), moving it to the
// next 2048-byte block when it would cross or end on a block's boundary.
long Place(long u, long size) {
    // Works in bytes but returns units: a 16-byte list at unit 254 would end at byte 2048, so it
    // moves to unit 256.
    if ((8 * u + size) / kBlock != (8 * u) / kBlock) u = 256 * ((8 * u) / kBlock + 1);
    return u;
}

} // namespace

CVCDListFactory::CVCDListFactory(KavorMediaAssetList* assets, long menuLevel, bool blackFiller)
    : fAssets(assets), fMenuLevel(menuLevel), fBlackFiller(blackFiller) {
    if (!assets) LException::Throw(kNoObject);
    // With a black filler the count stops one short, so loops up to fAssetCount leave out the
    // highest-numbered asset.
    fAssetCount = assets->GetNumberOfAssets() - (blackFiller ? 1 : 0);
    // At menu level 1 a disc that opens with a video gets an extra play list with id 1, which
    // shifts the other ids up by one. The count is tested first so that an empty list is not asked
    // for asset 1.
    fSpecialFirst = menuLevel == 1 && fAssetCount >= 1 && Asset(1)->IsVideoAsset();
}

CVCDListFactory::~CVCDListFactory() {
    for (CVCDList* list : fSelectionLists) delete list;
    for (CVCDList* list : fPlayLists) delete list;
}

KavorMediaAsset* CVCDListFactory::Asset(long n) const { return fAssets->GetNthAsset(n); }

// Gives 0 for anything but a slideshow, so the id sums can run over all kinds of assets.
long CVCDListFactory::SlidesOf(long n) const {
    KavorMediaAsset* asset = Asset(n);
    return asset->IsSlideShowAsset() ? asset->GetNumberOfItems() : 0;
}

// Level 1 becomes 2 when the asset list holds nothing but movies, which is also true of an empty
// list. Any other level, or a disc that is not a video disc, keeps its level.
long CVCDListFactory::AdjustMenuLevel(CDisc* disc, long level) {
    auto* video = dynamic_cast<CVideoDisc*>(disc);
    KavorMediaAssetList* assets = video ? video->GetAssets() : nullptr;
    if (level == 1 && assets && assets->GetNumberOfMovieItems() == assets->GetNumberOfAssets()) return 2;
    return level;
}

// Up to 60 the byte is the seconds; above that it counts steps of ten seconds, rounded down. So 75
// gives 61 and 2000 gives 254, which is also the ceiling; a negative wait gives 255.
UInt8 CVCDListFactory::SecondsToOnDiskPauseTime(long s) {
    if (s < 0) return 255;
    if (s <= 60) return UInt8(s);
    if (s > 2000) return 254;
    return UInt8((s - 60) / 10 + 60);
}

// Both neighbour functions wrap round: of three assets, 1 follows 3 and 3 precedes 1. A single
// asset is its own neighbour.
long CVCDListFactory::NextAssetNumber(long a) const { return a + 1 > fAssetCount ? 1 : a + 1; }

long CVCDListFactory::PreviousAssetNumber(long a) const { return a - 1 < 1 ? fAssetCount : a - 1; }

// Each asset has two menu lists in a row, plain then chosen, so asset 3 has ids 5 and 6. This
// mirrors the order of creation in BuildAllLists.
long CVCDListFactory::ListIDForMenuState(long a, bool chosen) const {
    return 2 * a - 1 + (chosen ? 1 : 0) + (fSpecialFirst ? 1 : 0);
}

// Gives the id of an asset's first slide or of its play list. Ids run through the menus, then all
// slides, then the movies. At level 0 with a movie, a show of three slides and another movie, the
// menus take 1 to 6, the slides 7 to 9 and the movies 10 and 11, so asset 1 gives 10 and asset 2
// gives 7.
long CVCDListFactory::ListIDForAssetDisplay(long a) const {
    long id = fSpecialFirst ? 1 : (fMenuLevel == 0 ? 2 * fAssetCount : 0);
    if (Asset(a)->IsSlideShowAsset()) {
        for (long b = 1; b < a; ++b) id += SlidesOf(b);
    } else {
        for (long b = 1; b <= fAssetCount; ++b) id += SlidesOf(b);
        for (long b = 1; b < a; ++b)
            if (Asset(b)->IsMovieAsset()) ++id;
    }
    return id + 1;
}

// Counts the movies up to and including this asset and adds 1, so the first movie is item 2; the
// disc's first track is the data track.
long CVCDListFactory::PlayItemIDForVideo(long a) const {
    long movies = 0;
    for (long b = 1; b <= a; ++b)
        if (Asset(b)->IsMovieAsset()) ++movies;
    return 1 + movies;
}

// The order of the three passes fixes the ids, and ListIDForAssetDisplay and ListIDForMenuState
// depend on it. Changing one means changing the others.
void CVCDListFactory::BuildAllLists() {
    // Id 1 is kept free for the special play list, which is only made when the PSD is written.
    if (fSpecialFirst) fNextListID = 2;
    if (fMenuLevel == 0)
        for (long a = 1; a <= fAssetCount; ++a) {
            MakeNewSelectionList(a, false);
            MakeNewSelectionList(a, true);
        }
    for (long a = 1; a <= fAssetCount; ++a) {
        KavorMediaAsset* asset = Asset(a);
        if (asset->IsMovieAsset()) continue;
        auto* show = dynamic_cast<KavorMediaAssetSlideshow*>(asset);
        // An asset that is neither a movie nor a slideshow stops the build.
        if (!show) LException::Throw(kNoObject);
        // Every selection list shows one picture, so the number of lists so far plus one is also
        // the number of the show's first picture among the segment items.
        AddSelectionListEntriesForSlideshow(a, long(fSelectionLists.size()) + 1, show->GetNumberOfItems(),
                                            show->GetSecondsBetweenSlides());
    }
    for (long a = 1; a <= fAssetCount; ++a)
        if (Asset(a)->IsMovieAsset()) MakeNewPlayList(a);
}

// The plain state moves to the neighbouring assets on previous and next, and goes to a chosen
// state by number, by default or on timeout. The chosen state offers no numbers; next, default and
// timeout all lead on to the asset itself.
void CVCDListFactory::MakeNewSelectionList(long a, bool chosen) {
    auto* list = new CVCDSelectionList;
    fSelectionLists.push_back(list);
    list->SetBaseOfSelectionNumber(1);
    list->SetListID(fNextListID++);
    list->SetPlayItem(SegmentPlayItemForMenu(a, chosen));
    if (!chosen) {
        list->SetPreviousListID(ListIDForMenuState(PreviousAssetNumber(a), false));
        list->SetNextListID(ListIDForMenuState(NextAssetNumber(a), false));
        list->SetReturnListID(0);
        list->SetDefaultListID(ListIDForMenuState(a, true));
        list->SetTimeoutListID(ListIDForMenuState(a, true));
        list->SetWaitTimeSeconds(kMenuWait);
        for (long b = 1; b <= fAssetCount; ++b) list->AddSelectionID(ListIDForMenuState(b, true));
    } else {
        const long display = ListIDForAssetDisplay(a);
        list->SetPreviousListID(0);
        list->SetReturnListID(0);
        list->SetNextListID(display);
        list->SetDefaultListID(display);
        list->SetTimeoutListID(display);
        list->SetWaitTimeSeconds(kChoiceWait);
    }
}

void CVCDListFactory::AddSelectionListEntriesForSlideshow(long a, long first, long count, long seconds) {
    // The wait reaches the entry maker through this field, so the old value is put back after the
    // loop.
    const long saved = fSlideWait;
    fSlideWait = seconds;
    long back, exit;
    // At level 1 there is no menu to return to: back is the show's own first slide and exit the
    // next asset's display. Otherwise both lead to plain menu lists, this asset's and the next
    // one's.
    if (fMenuLevel == 1) {
        back = ListIDForAssetDisplay(a);
        exit = ListIDForAssetDisplay(NextAssetNumber(a));
    } else {
        back = 2 * a - 1;
        exit = ListIDForMenuState(NextAssetNumber(a), false);
    }
    const long last = first + count - 1;
    for (long i = first; i <= last; ++i) MakeNewSelectionListEntryForItem(i, back, exit, first, last);
    fSlideWait = saved;
}

void CVCDListFactory::MakeNewSelectionListEntryForItem(long item, long back, long exit, long first, long last) {
    auto* list = new CVCDSelectionList;
    fSelectionLists.push_back(list);
    list->SetBaseOfSelectionNumber(0);
    const long id = fNextListID++;
    list->SetListID(id);
    // Slides get consecutive ids, so id - 1 and id + 1 are the neighbours inside the show; only
    // its two ends use back and exit.
    list->SetPreviousListID(item == first ? back : id - 1);
    list->SetNextListID(item == last ? exit : id + 1);
    list->SetReturnListID(back);
    list->SetDefaultListID(back);
    // Timing out does the same as the next key, which makes the show run by itself.
    list->SetTimeoutListID(list->NextListID());
    list->SetWaitTimeSeconds(fSlideWait);
    // Segment items are numbered from 1000: after six menu pictures the first slide is item 7 and
    // play item 1006.
    list->SetPlayItem(item + 999);
}

void CVCDListFactory::MakeNewPlayList(long a) {
    auto* list = new CVCDPlayList;
    fPlayLists.push_back(list);
    list->SetListID(fNextListID++);
    if (fMenuLevel == 0) {
        list->SetPreviousListID(ListIDForMenuState(PreviousAssetNumber(a), false));
        list->SetNextListID(ListIDForMenuState(NextAssetNumber(a), false));
        list->SetReturnListID(ListIDForMenuState(a, false));
    } else {
        list->SetPreviousListID(ListIDForAssetDisplay(PreviousAssetNumber(a)));
        list->SetNextListID(ListIDForAssetDisplay(NextAssetNumber(a)));
        // Without a menu the return key leads to this same list.
        list->SetReturnListID(ListIDForAssetDisplay(a));
    }
    list->SetWaitTimeSeconds(0);
    list->SetPauseTimeSeconds(0);
    list->AddPlayItemID(PlayItemIDForVideo(a));
}

// Plays the first movie like its ordinary list, but under id 1. Next skips to asset 2, or to the
// ordinary list when there is only one asset. The caller owns the result.
CVCDList* CVCDListFactory::MakeNewSpecialPlayList() const {
    auto* list = new CVCDPlayList;
    list->SetListID(1);
    list->SetPreviousListID(ListIDForAssetDisplay(fAssetCount));
    list->SetNextListID(ListIDForAssetDisplay(fAssetCount >= 2 ? 2 : 1));
    list->SetReturnListID(ListIDForAssetDisplay(1));
    list->SetWaitTimeSeconds(0);
    list->SetPauseTimeSeconds(0);
    list->AddPlayItemID(PlayItemIDForVideo(1));
    return list;
}

void CVCDListFactory::CalculateAllListOffsets() {
    fOffsets = std::make_unique<UInt16[]>(kTableSize);
    // Offsets count units of 8 bytes. The special list is not in the loop below; its entry stays
    // at this 0, which is where MakePSD writes it.
    std::fill(fOffsets.get(), fOffsets.get() + kTableSize, UInt16(0));
    // Two units hold the special list's 16 bytes: 14 fixed ones and a single play item.
    long u = fSpecialFirst ? 2 : 0;
    // Play lists go last because MakePSD takes the last of them as the end of the data.
    for (const auto* group : {&fSelectionLists, &fPlayLists})
        for (CVCDList* list : *group) {
            const long size = list->SizeOnDisk();
            u = Place(u, size);
            const long id = list->ListID();
            if (id < 0 || id >= kTableSize) LException::Throw(paramErr);
            fOffsets[size_t(id)] = UInt16(u);
            u += (size + 7) / 8;
        }
}

// Throws until CalculateAllListOffsets has run. Id 0, meaning no target, becomes 0xFFFF, since
// offset 0 is a real place.
UInt16 CVCDListFactory::OffsetOf(long listID) const {
    if (!fOffsets || listID < 0 || listID >= kTableSize) LException::Throw(paramErr);
    return listID == 0 ? kNoList : fOffsets[size_t(listID)];
}

std::vector<UInt8> CVCDListFactory::MakePSD() const {
    const CVCDList* last = !fPlayLists.empty() ? fPlayLists.back()
                           : !fSelectionLists.empty() ? fSelectionLists.back()
                                                      : nullptr;
    if (!last) LException::Throw(-1);
    // The last list's end, rounded up to a unit, plus one unit for the end mark. A 16-byte list at
    // unit 10 gives 80 + 16 + 8 = 104 bytes, with the mark at byte 96.
    const long size = 8 * long(OffsetOf(last->ListID())) + RoundUp8(last->SizeOnDisk()) + 8;
    std::vector<UInt8> psd(size_t(size), 0);
    if (fSpecialFirst) {
        std::unique_ptr<CVCDList> special(MakeNewSpecialPlayList());
        special->DumpToBuffer(psd.data(), *this);
    }
    for (const auto* group : {&fSelectionLists, &fPlayLists})
        for (const CVCDList* list : *group) list->DumpToBuffer(psd.data() + 8 * OffsetOf(list->ListID()), *this);
    psd[size_t(size - 8)] = 0x1F;
    return psd;
}

// Only list 1 is entered, at offset 0; the rest stays 0xFF, which matches the 0x8000 flag that the
// other lists carry in their ids.
std::vector<UInt8> CVCDListFactory::MakeLOT() const {
    std::vector<UInt8> lot(kLOTSize, 0xFF);
    WriteBE16(lot.data(), 0);
    WriteBE16(lot.data() + 2, 0);
    return lot;
}

void CVCDListFactory::ReplaceFile(const TFSSpec& file, const std::vector<UInt8>& bytes) {
    if (file.Exists()) UFSSpec::Delete(file, true);
    UFSSpec::CreateFile(file, kUnknownType, kUnknownType);
    CBigFile out(file, false);
    out.Open(fsRdWrPerm);
    out.Write(const_cast<UInt8*>(bytes.data()), long(bytes.size()), Int64(0));
    out.Close();
}

// Needs the lists built and their offsets calculated, whereas BuildLOT depends on neither.
void CVCDListFactory::BuildPSD(const TFSSpec& file) const { ReplaceFile(file, MakePSD()); }

void CVCDListFactory::BuildLOT(const TFSSpec& file) const { ReplaceFile(file, MakeLOT()); }
