// The video disc in its editing state: its asset track, emptiness, the
// write limits by table, and the bytes of its document record.
#include "src/assets/model/KavorMediaAssetSinglePicture.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/assets/model/KavorMediaAssetVideo.h"
#include "src/disc/kinds/CDataMediaAssetList.h"
#include "src/disc/kinds/CVideoDisc.h"
#include "src/disc/UDisc.h"
#include "src/foundation/core/LException.h"

#include <memory>
#include <vector>
#include <gtest/gtest.h>

namespace {

// A count of 0 gives a show without slides, which the limits treat as a case of its own. The
// caller passes the new object on to a disc, and these tests do not delete it themselves.
KavorMediaAsset* SlideShow(long slides) {
    auto* show = new KavorMediaAssetSlideshow;
    for (long i = 0; i < slides; ++i) show->AddSlide(new KavorMediaAssetSinglePicture);
    return show;
}

TEST(VideoDisc, EditingState) {
    std::unique_ptr<CDisc> made(UDisc::NewDisc(CVideoDisc::kVideoDiscType));
    // This pointer only borrows the disc that the unique_ptr owns. The cast also proves that the
    // factory made the right kind for the type asked.
    auto* disc = dynamic_cast<CVideoDisc*>(made.get());
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->GetNumTracks(), 1);
    // Having assets and being empty go together here: a new disc already has its asset track, but
    // nothing in it. Emptiness ends with the first insertion below.
    EXPECT_TRUE(disc->HasAssets());
    EXPECT_TRUE(disc->IsEmpty());
    EXPECT_FALSE(disc->IsChanged());
    EXPECT_TRUE(disc->RequiresBlankMedia());
    EXPECT_FALSE(disc->CanWriteSession());
    disc->InsertAsset(new KavorMediaAssetSinglePicture, KavorMediaAssetList::kAppend);
    EXPECT_FALSE(disc->IsEmpty());
    // A subtype the disc does not take is refused by an exception, so callers cannot learn of it
    // from a return value.
    EXPECT_THROW(disc->SetDiscSubtype(13), LException);
    EXPECT_THROW(disc->SetDiscSubtype(9), LException);
}

TEST(VideoDisc, WriteLimits) {
    struct Case {
        long pictures;
        std::vector<long> shows;
        short item;
    };
    // Without preferences the disc is a Video CD, which adds the sum limit.
    const std::vector<Case> cases = {
        {98, {}, 0},  {99, {}, 3},          {0, {99}, 0},         {0, {100}, 4},
        {0, {99, 99}, 0}, {0, std::vector<long>(19, 99), 0}, {0, std::vector<long>(20, 99), 5}, {97, {99}, 0},
        // A slide show without slides is named before anything is made.
        {0, {0}, 15}, {1, {3, 0}, 15}, {0, {1}, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a new disc, so no assets carry over from the case before.
        CVideoDisc disc;
        for (long i = 0; i < c.pictures; ++i) disc.InsertAsset(new KavorMediaAssetSinglePicture, KavorMediaAssetList::kAppend);
        for (long slides : c.shows) disc.InsertAsset(SlideShow(slides), KavorMediaAssetList::kAppend);
        TCFString param;
        EXPECT_EQ(disc.CheckLimits(param), c.item) << c.pictures << " pictures, " << c.shows.size() << " shows";
    }
}

TEST(VideoDisc, RecordBytes) {
    CDataMediaAssetList content;
    auto* movie = new KavorMediaAssetVideo;
    movie->SetStartTime90000(1);
    // Positions in the asset list start at 1, as the lookups with GetNthAsset(1) below show.
    content.AssetList().InsertAsset(movie, 1);
    const std::vector<UInt8> bytes = content.SaveRecord();
    const std::vector<UInt8> head = {0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0};
    ASSERT_GT(bytes.size(), 110u);
    EXPECT_EQ(std::vector<UInt8>(bytes.begin(), bytes.begin() + 14), head);
    // The two times begin at byte 94, behind the 14 bytes compared above and two stretches of 50
    // and 30 bytes that are not compared here. They take 8 bytes each with the high half second,
    // so a start of 1 reads 0, 0, 0, 1 and then four zeros.
    const size_t times = 14 + 50 + 30;
    const std::vector<UInt8> startEnd = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<UInt8>(bytes.begin() + long(times), bytes.begin() + long(times) + 16), startEnd);
    // Three empty descriptions: four zero bytes and a flag each.
    EXPECT_EQ(std::vector<UInt8>(bytes.begin() + long(times) + 16, bytes.begin() + long(times) + 31),
              std::vector<UInt8>(15, 0));

    CDataMediaAssetList back;
    EXPECT_TRUE(back.OpenRecord(bytes).empty());
    ASSERT_EQ(back.AssetList().GetNumberOfAssets(), 1);
    EXPECT_EQ(back.AssetList().GetNthAsset(1)->GetStartTime90000(), 1);
    // Filling the list from a record must not count as a change, or a document just opened would
    // ask to be saved. The edit on the next line shows that changes are noticed from then on.
    EXPECT_FALSE(back.WasChanged());
    back.AssetList().GetNthAsset(1)->SetAssetDescription(1, TCFString("x"));
    EXPECT_TRUE(back.WasChanged());

    CDataMediaAssetList empty;
    const std::vector<UInt8> none = empty.SaveRecord();
    // A list without assets still writes a record of 28 bytes, and the comparison covers its whole
    // length.
    EXPECT_EQ(none, (std::vector<UInt8>{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

} // namespace
