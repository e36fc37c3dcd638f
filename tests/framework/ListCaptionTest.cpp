// List captions: the pairs of a 'STR#' read into captions placed from the
// left or the right edge, the baseline that centres the text, the template's
// fields, failures that leave no captions, both captions drawn on one
// baseline over a placard that dims while inactive, and its golden.
#include "src/framework/borders/CListCaption.h"

#include "carbon/drawing/Appearance.h"
#include "src/foundation/core/LException.h"
#include "tests/framework/BorderFixture.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include <cstring>

namespace {

std::string Text(const CListCaption::Caption& caption) {
    return std::string(reinterpret_cast<const char*>(caption.text + 1), caption.text[0]);
}

class ListCaption : public BorderWindowTest {
protected:
    void SetUp() override {
        BorderWindowTest::SetUp();
        fResources = std::make_unique<TempResourceFile>();
        fResources->AddStringList(400, {"4", "Name", "-60", "Size"});
        fWindow->Show();
        fWindow->PokeActive(true);
    }
    void TearDown() override {
        fResources.reset();
        BorderWindowTest::TearDown();
    }

    // A caption 180 wide at (10, 20) in the window.
    CListCaption* Caption(short height, short strID = 400) {
        auto* caption = new CListCaption;
        caption->IListCaption(fWindow, fWindow, 180, height, 10, 20, sizFIXEDSTICKY, sizFIXEDSTICKY, strID,
                              kThemeLabelFont);
        return caption;
    }

    void Draw(CListCaption* caption) {
        CView::ForceNextPrepare();
        caption->Prepare();
        Rect area{-32000, -32000, 32000, 32000};
        caption->Draw(&area);
        // The pixels are read in window coordinates.
        CView::ForceNextPrepare();
        fWindow->Prepare();
    }

    // The lowest row with dark ink between columns left and right.
    short LowestInk(short left, short right, short top, short bottom) const {
        short lowest = -1;
        for (short v = top; v < bottom; ++v)
            for (short h = left; h < right; ++h)
                if (Pixel(h, v).red < 0x6000) lowest = v;
        return lowest;
    }
    short LeftmostInk(short left, short right, short top, short bottom) const {
        for (short h = left; h < right; ++h)
            for (short v = top; v < bottom; ++v)
                if (Pixel(h, v).red < 0x6000) return h;
        return -1;
    }

    std::unique_ptr<TempResourceFile> fResources;
};

TEST_F(ListCaption, ReadsPairsOfPositionAndTextAndCentresTheBaseline) {
    CListCaption* caption = Caption(16);
    ASSERT_EQ(caption->GetCaptionCount(), 2);
    EXPECT_EQ(caption->GetCaption(1).position, 4);
    EXPECT_EQ(Text(caption->GetCaption(1)), "Name");
    EXPECT_EQ(caption->GetCaption(2).position, -60);
    EXPECT_EQ(Text(caption->GetCaption(2)), "Size");
    EXPECT_EQ(caption->GetBaselineOffset(), 12);
}

TEST_F(ListCaption, TheBaselineOffsetTruncatesTowardZero) {
    struct Case {
        short height, size, offset;
    };
    const Case cases[] = {{16, 10, 12}, {15, 10, 11}, {20, 12, 15}, {9, 10, 9}, {7, 10, 8}};
    CListCaption* caption = nullptr;
    for (const Case& c : cases) {
        caption = Caption(c.height);
        EXPECT_EQ(caption->CalcVertOffset(c.size), c.offset) << c.height << " high, size " << c.size;
        delete caption;
    }
}

TEST_F(ListCaption, ATemplateGivesFontSizeColoursAndTheList) {
    const short fields[] = {1, 1, 0, 180, 20, 10, 40, 4, 4, 1, 1, 400, 1, 12, 0, 0, 6, 7};
    char data[sizeof fields] = {};
    for (size_t i = 0; i < std::size(fields); ++i) {
        data[2 * i] = char(UInt16(fields[i]) >> 8);
        data[2 * i + 1] = char(fields[i]);
    }
    auto* caption = new CListCaption;
    caption->IViewTemp(fWindow, fWindow, data);
    EXPECT_EQ(caption->GetCaptionCount(), 2);
    EXPECT_EQ(caption->GetBaselineOffset(), 15); // size 12 in 20 pixels
}

TEST_F(ListCaption, AMissingListRaisesAndLeavesNoCaptions) {
    auto* caption = new CListCaption;
    EXPECT_THROW(caption->IListCaption(fWindow, fWindow, 180, 16, 10, 20, sizFIXEDSTICKY, sizFIXEDSTICKY, 401,
                                       kThemeLabelFont),
                 LException);
    EXPECT_EQ(caption->GetCaptionCount(), 0);

    CListCaption* good = Caption(16);
    EXPECT_THROW(good->ReadArray(402), LException);
    EXPECT_EQ(good->GetCaptionCount(), 0); // the old captions are gone too
}

TEST_F(ListCaption, BothCaptionsShareOneBaselineFromTheirEdges) {
    CListCaption* caption = Caption(16); // window 10..190 wide, 20..36 high
    Draw(caption);
    // Inside the bar's frame and bevel (rows 20 to 35, columns 10 to 189).
    short name = LowestInk(12, 50, 22, 34), size = LowestInk(122, 170, 22, 34);
    EXPECT_GT(name, 21);
    EXPECT_EQ(name, size);
    EXPECT_LE(name, 20 + 12);
    EXPECT_GE(name, 20 + 12 - 2);
    short nameLeft = LeftmostInk(12, 60, 22, 34), sizeLeft = LeftmostInk(122, 170, 22, 34);
    EXPECT_GE(nameLeft, 14);
    EXPECT_LE(nameLeft, 16);
    EXPECT_GE(sizeLeft, 130);
    EXPECT_LE(sizeLeft, 132);
}

TEST_F(ListCaption, ThePlacardDimsWhileThePaneIsInactive) {
    fWindow->SetHasAppearanceBackground(true);
    CListCaption* caption = Caption(16);
    Rect r{20, 10, 36, 190};
    Draw(caption);
    std::vector<UInt32> active = Pixels(r);
    caption->PokeActive(false);
    Erase();
    Draw(caption);
    EXPECT_NE(Pixels(r), active);
}

// Without a theme font (-1) the captions are drawn in the pane's own font and
// size, and the port's face is plain again afterwards.
TEST_F(ListCaption, WithoutAThemeFontTheCaptionsUseTheirOwnFont) {
    auto* caption = new CListCaption;
    caption->IListCaption(fWindow, fWindow, 180, 16, 10, 20, sizFIXEDSTICKY, sizFIXEDSTICKY, 400, 0xFFFF);
    Draw(caption);
    short name = LowestInk(12, 50, 22, 34), size = LowestInk(122, 170, 22, 34);
    EXPECT_GE(name, 20 + 12 - 2);
    EXPECT_EQ(name, size);
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    EXPECT_EQ(GetPortTextFace(port), normal);
    EXPECT_EQ(GetPortTextSize(port), 10);
}

TEST_F(ListCaption, ACaptionPlacardLooksAsTheGoldenShows) {
    fWindow->SetHasAppearanceBackground(true);
    CListCaption* caption = Caption(16);
    Draw(caption);
    ExpectGolden("caption-placard");
}

} // namespace
