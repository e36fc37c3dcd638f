// The play-sequence lists of Video CDs built from asset lists, the offsets
// they take in PSD, and the descriptor bytes.
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetMPEG.h"
#include "src/assets/model/KavorMediaAssetSinglePicture.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/assets/model/KavorMediaAssetVideo.h"
#include "src/foundation/core/LException.h"
#include "src/video/vcd/CVCDList.h"
#include "src/video/vcd/CVCDListFactory.h"

#include <gtest/gtest.h>

namespace {

// The show gets as many newly made empty pictures as asked for, and the same number of seconds
// applies between all its slides.
KavorMediaAssetSlideshow* Slideshow(long slides, long seconds) {
    auto* show = new KavorMediaAssetSlideshow;
    for (long i = 0; i < slides; ++i) show->AddSlide(new KavorMediaAssetSinglePicture);
    show->SetSecondsBetweenSlides(seconds);
    return show;
}

// Each test declares its Assets before the factory that points at the list, so the factory is
// destroyed first and does not outlive what it refers to.
struct Assets {
    KavorMediaAssetList list;
    // Asset numbers start at 1. Disposing of the first one until the count is zero relies on the
    // rest moving down a place each time.
    ~Assets() {
        while (list.GetNumberOfAssets() > 0) list.DisposeAsset(1);
    }
    void Add(KavorMediaAsset* asset) { list.InsertAsset(asset, KavorMediaAssetList::kAppend); }
};

// PSD and LOT store numbers high byte first: the bytes 0x80, 0x05 read as 0x8005. The index is not
// checked, so at + 1 must lie inside the vector.
UInt16 BE16(const std::vector<UInt8>& b, size_t at) { return UInt16(b[at] << 8 | b[at + 1]); }

} // namespace

// The numbering is the point here: the selection lists take IDs first and the play lists follow
// from 5. Menu A is list 1 and menu B is list 3, while the choices on menu A lead to lists 2 and
// 4.
TEST(VCDListsTest, TwoMoviesWithMenuPictures) {
    Assets a;
    a.Add(new KavorMediaAssetMPEG);
    a.Add(new KavorMediaAssetMPEG);
    CVCDListFactory f(&a.list, 0, false);
    f.BuildAllLists();
    f.CalculateAllListOffsets();
    // The counts are asserted, not just expected, because the fixed indexes below would otherwise
    // run past the end of the vectors.
    ASSERT_EQ(f.SelectionLists().size(), 4u);
    ASSERT_EQ(f.PlayLists().size(), 2u);
    auto* menuA = static_cast<CVCDSelectionList*>(f.SelectionLists()[0]);
    EXPECT_EQ(menuA->ListID(), 1);
    EXPECT_FALSE(menuA->RejectedInLOT());
    EXPECT_EQ(menuA->SelectionID(0), 2);
    EXPECT_EQ(menuA->SelectionID(1), 4);
    EXPECT_EQ(menuA->PlayItem(), 1000);
    EXPECT_EQ(f.OffsetOf(1), 0);
    // ID 0 stands for no list and yields 0xFFFF, the value that marks an absent link.
    EXPECT_EQ(f.OffsetOf(0), 0xFFFF);
    const CVCDList* playA = f.PlayLists()[0];
    EXPECT_EQ(playA->ListID(), 5);
    EXPECT_EQ(playA->NextListID(), 3) << "after A the player shows B's menu";
    EXPECT_EQ(playA->ReturnListID(), 1);
    EXPECT_EQ(static_cast<const CVCDPlayList*>(playA)->PlayItemID(0), 2);
    EXPECT_TRUE(playA->RejectedInLOT());
    const std::vector<UInt8> psd = f.MakePSD();
    EXPECT_EQ(psd[0], 0x18);
    EXPECT_EQ(BE16(psd, 4), 1) << "list 1 is in the LOT";
    EXPECT_EQ(psd[16], 30);
    EXPECT_EQ(psd[17], 0x81);
    EXPECT_EQ(psd[psd.size() - 8], 0x1F);
    // Offsets count units of 8 bytes, so they are multiplied by 8 to get a byte position in the
    // PSD.
    const size_t play = 8 * f.OffsetOf(5);
    EXPECT_EQ(psd[play], 0x10);
    // List 5 is rejected in the LOT, which sets the top bit of its ID: 0x8000 + 5 = 0x8005. List 1
    // above is not rejected and keeps a plain 1.
    EXPECT_EQ(BE16(psd, play + 2), 0x8005);
    EXPECT_EQ(BE16(psd, play + 6), f.OffsetOf(3));
    // The LOT has a fixed size of 32768 two-byte entries, and the entry of list n sits at byte 2n.
    // Bytes 2 and 3 therefore give list 1 its offset 0, and bytes 4 and 5 show 0xFFFF for list 2.
    const std::vector<UInt8> lot = f.MakeLOT();
    ASSERT_EQ(lot.size(), 65536u);
    EXPECT_EQ(BE16(lot, 0), 0);
    EXPECT_EQ(BE16(lot, 2), 0);
    EXPECT_EQ(BE16(lot, 4), 0xFFFF);
}

TEST(VCDListsTest, WithoutMenuAVideoFirstGetsTheSpecialListAndSlidesWrapAround) {
    Assets a;
    a.Add(new KavorMediaAssetVideo);
    a.Add(Slideshow(2, 7));
    CVCDListFactory f(&a.list, 1, false);
    EXPECT_TRUE(f.HasSpecialFirstList());
    f.BuildAllLists();
    f.CalculateAllListOffsets();
    ASSERT_EQ(f.SelectionLists().size(), 2u);
    const CVCDList* firstSlide = f.SelectionLists()[0];
    const CVCDList* lastSlide = f.SelectionLists()[1];
    EXPECT_EQ(firstSlide->ListID(), 2);
    EXPECT_EQ(firstSlide->WaitTimeSeconds(), 7);
    EXPECT_EQ(lastSlide->NextListID(), f.ListIDForAssetDisplay(1)) << "the last slide goes on to the next asset";
    EXPECT_EQ(f.PlayLists()[0]->ListID(), 4);
    // Two units of 8 bytes are 16 bytes, so list 2 begins at byte 16 and the special list, with ID
    // 1, opens the PSD.
    EXPECT_EQ(f.OffsetOf(2), 2) << "the special list takes units 0 and 1";
    const std::vector<UInt8> psd = f.MakePSD();
    EXPECT_EQ(psd[0], 0x10);
    EXPECT_EQ(BE16(psd, 2), 1);
}

TEST(VCDListsTest, TheBlackFillerGetsNoListAndMovesWrapAroundTheOthers) {
    Assets a;
    a.Add(Slideshow(1, 5));
    a.Add(Slideshow(1, 5));
    a.Add(new KavorMediaAssetMPEG);
    // With the last argument true, the third asset counts as the filler. It is the sole movie, so
    // no play list remains, and the neighbours of assets 1 and 2 are each other.
    CVCDListFactory f(&a.list, 1, true);
    f.BuildAllLists();
    EXPECT_EQ(f.PlayLists().size(), 0u);
    EXPECT_EQ(f.NextAssetNumber(2), 1);
    EXPECT_EQ(f.PreviousAssetNumber(1), 2);
}

TEST(VCDListsTest, AListEndingOnABlockBoundaryMovesToTheNextBlock) {
    Assets a;
    // Menu lists of 20 + 2n bytes: with 92 assets a menu list is 204 bytes.
    for (int i = 0; i < 92; ++i) a.Add(new KavorMediaAssetMPEG);
    CVCDListFactory f(&a.list, 0, false);
    f.BuildAllLists();
    f.CalculateAllListOffsets();
    for (const auto* group : {&f.SelectionLists(), &f.PlayLists()})
        for (const CVCDList* list : *group) {
            const long start = 8 * f.OffsetOf(list->ListID());
            // The end is compared without subtracting one, so a list that exactly fills its block
            // fails too: 200 bytes at 1848 would end at 2048, which already belongs to block 1.
            EXPECT_EQ(start / 2048, (start + list->SizeOnDisk()) / 2048) << list->ListID();
        }
}

TEST(VCDListsTest, WaitCodes) {
    // Up to 60 the code equals the seconds; above that it rises by one for each full ten seconds,
    // so 75 gives 60 + 15 / 10 = 61 and 2000 gives 60 + 194 = 254. A negative wait maps to 255.
    const std::pair<long, int> cases[] = {{-1, 255}, {0, 0}, {60, 60}, {61, 60}, {75, 61}, {2000, 254}, {2001, 254}};
    for (const auto& [seconds, code] : cases) EXPECT_EQ(CVCDListFactory::SecondsToOnDiskPauseTime(seconds), code) << seconds;
}

TEST(VCDListsTest, ListIDsAndOffsetsOutOfRangeAreRefused) {
    Assets a;
    a.Add(new KavorMediaAssetMPEG);
    CVCDListFactory f(&a.list, 0, false);
    EXPECT_THROW(f.OffsetOf(1), LException) << "before the offsets exist";
    CVCDPlayList list;
    // An ID has 15 bits, since the top bit carries the rejected mark; 40000 is above 32767 and
    // would collide with it.
    list.SetListID(40000);
    EXPECT_THROW(list.OnDiskListID(), LException);
    Assets none;
    CVCDListFactory empty(&none.list, 1, false);
    // Building and placing lists for no assets must pass without an exception; the refusal is
    // expected only when the PSD is made.
    empty.BuildAllLists();
    empty.CalculateAllListOffsets();
    EXPECT_THROW(empty.MakePSD(), LException);
}

TEST(VCDListsTest, AnAssetThatIsNeitherMovieNorSlideShowIsRefused) {
    Assets a;
    a.Add(new KavorMediaAssetSinglePicture);
    CVCDListFactory f(&a.list, 1, false);
    EXPECT_THROW(f.BuildAllLists(), LException);
}
