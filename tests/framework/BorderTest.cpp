// Pane borders: how far each kind reaches outside its pane (and that the
// drawing stays within it, read back from the pixels), how the flags, the
// shadow and the rounding change one another, borders read from 'PBrd'
// resources, and a shadowed border against its golden.
#include "src/framework/borders/CPaneBorder.h"

#include "carbon/HeadlessPresenter.h"
#include "src/foundation/core/LException.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/TempResourceFile.h"
#include "tests/support/GoldenPicture.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include "tests/support/TestPaths.h"

namespace {

// Tests borders on one pane rectangle, 60 wide and 30 high. The settings and resource tests need
// no window: they set up a CPaneBorder, let CalcBorderRect grow a copy of kPane in place and
// compare the result, or read the settings back. The drawing tests need a current port, which
// BorderDrawing supplies, and sample single pixels on both sides of an edge. Right and bottom lie
// just past the last pixel, so the pane covers columns 30 to 89 and rows 20 to 49, and the
// expected numbers rest on that.
constexpr Rect kPane{20, 30, 50, 90}; // top, left, bottom, right

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

std::string Show(const Rect& r) {
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

// One border and the rectangle it should reach. The flag bits are 1 left, 2 top, 4 right, 8
// bottom, 16 oval and 32 rounded rectangle, so 15 is a full frame. The margin is added to the
// pane's edges, so negative top and left values and positive bottom and right values move the
// border outwards.
struct ReachCase {
    const char* what;
    long flags;
    short penH, penV;
    Rect margin;
    bool shadow; // offset 2, 2, size 3 wide and 4 high
    Rect expected;
};

// The shadow comes last because SetShadow also turns the flags into a full frame; the one case
// with a shadow has flags 15 already.
CPaneBorder Make(const ReachCase& c) {
    CPaneBorder border(c.flags);
    border.SetPenSize(c.penH, c.penV);
    border.SetMargin(&c.margin);
    if (c.shadow) border.SetShadow(2, 2, 3, 4);
    return border;
}

// An edge is the pane's edge plus its margin, moved out by the pen where that side is drawn. In
// the first case the top is 20 - 1 - 2 = 17 and the right is 90 + 1 + 2 = 93. A shadow adds its
// size, not its offset, at the right and bottom: 90 + 1 + 3 = 94 and 50 + 1 + 4 = 55. A side that
// isn't drawn takes no pen, so the last case ignores its pen of 4.
const ReachCase kReach[] = {
    {"full frame, pen 2 x 2, margin out by 1", 15, 2, 2, {-1, -1, 1, 1}, false, {17, 27, 53, 93}},
    {"full frame with shadow reaches farther right and down", 15, 1, 1, {0, 0, 0, 0}, true, {19, 29, 55, 94}},
    {"left and bottom only, pen 3 wide 2 high", 1 | 8, 3, 2, {0, 0, 0, 0}, false, {20, 27, 52, 90}},
    {"top and right only, margin in by 2", 2 | 4, 1, 1, {2, 2, -2, -2}, false, {21, 32, 48, 89}},
    {"rounded rectangle", 32, 2, 1, {0, 0, 0, 0}, false, {19, 28, 51, 92}},
    {"oval", 16, 1, 1, {0, 0, 0, 0}, false, {19, 29, 51, 91}},
    {"no sides: the margin alone", 0, 4, 4, {-1, -2, 3, 4}, false, {19, 28, 53, 94}},
};

TEST(BorderReach, EachKindGrowsThePanesRectangleByItsMarginPenAndShadow) {
    for (const ReachCase& c : kReach) {
        // A fresh copy for each case, as CalcBorderRect overwrites the rectangle it is given.
        Rect r = kPane;
        Make(c).CalcBorderRect(&r);
        EXPECT_TRUE(SameRect(r, c.expected)) << c.what << ": " << Show(r);
    }
}

TEST(BorderSettings, ShadowRoundingAndFlagsOverrideOneAnother) {
    // Begins with the left side alone, so that the 15 read back below can come from nothing but
    // SetShadow.
    CPaneBorder border(1);
    border.SetShadow(1, 2, 3, 4);
    EXPECT_EQ(border.GetBorderFlags(), 15);
    EXPECT_TRUE(border.HasShadow());
    short hOffset, vOffset, hSize, vSize;
    border.GetShadow(&hOffset, &vOffset, &hSize, &vSize);
    EXPECT_EQ(hOffset, 1);
    EXPECT_EQ(vOffset, 2);
    EXPECT_EQ(hSize, 3);
    EXPECT_EQ(vSize, 4);

    border.SetBorderFlags(15); // a full frame keeps its shadow
    EXPECT_TRUE(border.HasShadow());
    // Leaving the full frame drops the shadow. The rectangle then grows by the right side's pen
    // alone, from 90 to 91, with nothing of the shadow's 3 x 4 left in it.
    border.SetBorderFlags(4);
    EXPECT_EQ(border.GetBorderFlags(), 4);
    EXPECT_FALSE(border.HasShadow());
    Rect r = kPane;
    border.CalcBorderRect(&r);
    EXPECT_TRUE(SameRect(r, Rect{20, 30, 50, 91})) << Show(r);

    // Setting a rounding replaces the flags: the right side's 4 gives way to 32 and isn't combined
    // with it.
    border.SetRounding(10, 6);
    EXPECT_EQ(border.GetBorderFlags(), 32);
    short width, height;
    border.GetRounding(&width, &height);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 6);
}

TEST(BorderSettings, StartsAsAOnePixelBlackBorderWithoutMargin) {
    CPaneBorder border;
    EXPECT_EQ(border.GetBorderFlags(), 0);
    short h, v;
    border.GetPenSize(&h, &v);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 1);
    Pattern pattern;
    border.GetPattern(&pattern);
    for (UInt8 row : pattern.pat) EXPECT_EQ(row, 0xFF);
    // With the initial pen and no margin, a full frame adds one pixel on each side: 20, 30, 50, 90
    // becomes 19, 29, 51, 91.
    border.IPaneBorder(15);
    Rect r = kPane;
    border.CalcBorderRect(&r);
    EXPECT_TRUE(SameRect(r, Rect{19, 29, 51, 91})) << Show(r);
}

// --- 'PBrd' resources

std::vector<UInt8> PBrd(UInt32 flags, short penV, short penH, short shadowOffV, short shadowOffH, short shadowV,
                        short shadowH, short roundV, short roundH, short patternID, Rect margin) {
    // Builds a 30-byte record: the flags in four bytes, then thirteen 16-bit fields, high byte
    // first whatever the machine's own order. The value 300 becomes 01 2C, and -1 becomes FF FF.
    // Vertical values stand before horizontal ones, the reverse of the order in CPaneBorder's
    // setters and getters.
    std::vector<UInt8> bytes;
    auto put16 = [&](short value) {
        bytes.push_back(UInt8(UInt16(value) >> 8));
        bytes.push_back(UInt8(value));
    };
    put16(short(flags >> 16));
    put16(short(flags));
    for (short value : {penV, penH, shadowOffV, shadowOffH, shadowV, shadowH, roundV, roundH, patternID,
                        margin.top, margin.left, margin.bottom, margin.right})
        put16(value);
    return bytes;
}

TEST(BorderResource, ReadsEveryFieldAndThePatternItNames) {
    TempResourceFile file;
    file.AddBytes('PAT ', 300, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});
    // Pen and shadow fields all have different values, so a swapped pair shows up. The record's
    // pen of 2, 3 must come back as width 3 and height 2.
    file.AddBytes('PBrd', 128, PBrd(15, 2, 3, 4, 5, 6, 7, 0, 0, 300, Rect{-1, -2, 3, 4}));
    CPaneBorder border;
    border.IResPaneBorder(128);
    EXPECT_EQ(border.GetBorderFlags(), 15);
    EXPECT_TRUE(border.HasShadow());
    short a, b, c, d;
    border.GetPenSize(&a, &b);
    EXPECT_EQ(a, 3); // width
    EXPECT_EQ(b, 2); // height
    border.GetShadow(&a, &b, &c, &d);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, 7);
    EXPECT_EQ(d, 6);
    Rect margin;
    border.GetMargin(&margin);
    EXPECT_TRUE(SameRect(margin, Rect{-1, -2, 3, 4})) << Show(margin);
    Pattern pattern;
    border.GetPattern(&pattern);
    // The first and last rows differ, so a pattern read out of place or in reverse is noticed.
    EXPECT_EQ(pattern.pat[0], 0xAA);
    EXPECT_EQ(pattern.pat[7], 0x55);
}

TEST(BorderResource, ZeroShadowSizesLeaveAFullFrameWithoutShadowAndRoundingNeedsItsFlag) {
    TempResourceFile file;
    // Has a shadow offset but no shadow size, and a rounding of 8 x 8 without flag 32. Neither may
    // take effect.
    file.AddBytes('PBrd', 129, PBrd(15, 1, 1, 2, 2, 0, 0, 8, 8, 0, Rect{}));
    file.AddBytes('PBrd', 130, PBrd(32, 1, 1, 0, 0, 0, 0, 6, 12, 0, Rect{}));
    CPaneBorder frame;
    frame.IResPaneBorder(129);
    EXPECT_EQ(frame.GetBorderFlags(), 15);
    EXPECT_FALSE(frame.HasShadow());
    short w, h;
    frame.GetRounding(&w, &h);
    EXPECT_EQ(w, 16); // untouched without flag 32
    CPaneBorder rounded;
    rounded.IResPaneBorder(130);
    EXPECT_EQ(rounded.GetBorderFlags(), 32);
    rounded.GetRounding(&w, &h);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 6);
}

TEST(BorderResource, AMissingBorderOrPatternRaisesTheResourceFailure) {
    TempResourceFile file;
    // This record exists but names pattern 999, which the file lacks. So the two failures come
    // from different lookups: 132 finds no border, 131 finds no pattern.
    file.AddBytes('PBrd', 131, PBrd(15, 1, 1, 0, 0, 0, 0, 0, 0, 999, Rect{}));
    CPaneBorder border;
    try {
        border.IResPaneBorder(132);
        ADD_FAILURE() << "no 'PBrd' 132";
    } catch (const LException& e) {
        // -192 is the Resource Manager's resNotFound.
        EXPECT_EQ(e.GetErrorCode(), -192);
    }
    EXPECT_THROW(border.IResPaneBorder(131), LException);
}

TEST(BorderResource, AShortRecordReadsItsMissingFieldsAsZero) {
    TempResourceFile file;
    std::vector<UInt8> bytes = PBrd(15, 2, 2, 0, 0, 0, 0, 0, 0, 0, Rect{5, 5, 5, 5});
    // Keeps the flags and the two pen fields, and cuts off everything from the shadow offset on.
    // The margin of 5 is lost with it, so the top is 20 - 2 = 18; had the margin been read, it
    // would be 23.
    bytes.resize(8);
    file.AddBytes('PBrd', 133, bytes);
    CPaneBorder border;
    border.IResPaneBorder(133);
    Rect r = kPane;
    border.CalcBorderRect(&r);
    EXPECT_TRUE(SameRect(r, Rect{18, 28, 52, 92})) << Show(r);
}

// --- Drawing, read back from a window's pixels

class BorderDrawing : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        fWindow = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 180, 220});
        GetPort(&fSavedPort);
        SetPort(GetWindowPort(fWindow));
        // The window's whole content, 80 high and 120 wide.
        Rect all{0, 0, 80, 120};
        EraseRect(&all);
    }
    void TearDown() override {
        SetPort(fSavedPort);
        ModelTest::TearDown();
    }

    bool Black(short h, short v) const {
        RGBColor c = GetPortPixel(GetWindowPort(fWindow), h, v);
        // Each component must lie below about a quarter of full strength, so a pixel half blended
        // with white doesn't count as black.
        return c.red < 0x4000 && c.green < 0x4000 && c.blue < 0x4000;
    }

    WindowRef fWindow = nullptr;
    GrafPtr fSavedPort = nullptr;
};

TEST_F(BorderDrawing, AFullFrameDrawsExactlyWhereItsRectangleSaysItReaches) {
    CPaneBorder border(15);
    border.SetPenSize(2, 2);
    Rect margin{-1, -1, 1, 1};
    border.SetMargin(&margin);
    Rect pane = kPane;
    border.DrawBorder(&pane);
    // Three pixels out on every side; the pen's two, then the margin's one.
    EXPECT_TRUE(Black(60, 17));
    EXPECT_TRUE(Black(60, 18));
    EXPECT_FALSE(Black(60, 16));
    // Row 19 is the gap the margin leaves between the pen's rows 17 and 18 and the pane's first
    // row, 20.
    EXPECT_FALSE(Black(60, 19));
    EXPECT_TRUE(Black(27, 35));
    EXPECT_FALSE(Black(26, 35));
    EXPECT_TRUE(Black(92, 35));
    // The border's right edge is 93 and not part of it, so column 92 is the last one drawn.
    EXPECT_FALSE(Black(93, 35));
    EXPECT_TRUE(Black(60, 52));
    EXPECT_FALSE(Black(60, 53));
    EXPECT_FALSE(Black(60, 35)); // inside the pane
}

TEST_F(BorderDrawing, SidesDrawOnlyTheirOwnLines) {
    CPaneBorder border(1 | 8);
    border.SetPenSize(2, 1);
    Rect pane = kPane;
    border.DrawBorder(&pane);
    EXPECT_TRUE(Black(28, 35));  // left, two wide
    EXPECT_TRUE(Black(29, 35));
    EXPECT_TRUE(Black(60, 50));  // bottom, one high
    EXPECT_FALSE(Black(60, 19)); // no top
    EXPECT_FALSE(Black(90, 35)); // no right
}

TEST_F(BorderDrawing, AShadowedBorderLooksAsTheGoldenShows) {
    CPaneBorder border(15);
    border.SetShadow(4, 4, 3, 3);
    Rect pane = kPane;
    border.DrawBorder(&pane);
    // The outer corner is the pane's 90, 50 plus the pen's 1 and the shadow's 3, giving the edges
    // 94 and 54, so 93, 53 is the last black pixel.
    EXPECT_TRUE(Black(93, 53)); // the shadow's bottom right corner
    EXPECT_FALSE(Black(94, 54));
    // The frame's outer left edge is 29, and the offset of 4 puts the shadow's start at 33.
    EXPECT_TRUE(Black(33, 52)); // the shadow starts at its offset
    EXPECT_FALSE(Black(32, 52));

    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-border-" + std::to_string(getpid()) + ".png");
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(fWindow, dump.c_str()), noErr);
    // Copied before the check for ImageMagick, so the picture is kept even where the comparison is
    // skipped.
    if (getenv("KAVOR_KEEP_PICTURES")) // for a look when the golden is renewed
        std::filesystem::copy_file(dump, "/tmp/shadowed-border.png", std::filesystem::copy_options::overwrite_existing);
    if (!golden::HaveCompare()) {
        std::filesystem::remove(dump);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    std::string goldenPath = kavortest::SourceDir() + "/tests/framework/golden/shadowed-border.png";
    ASSERT_TRUE(std::filesystem::exists(goldenPath));
    golden::Comparison result = golden::Compare(goldenPath, dump, "2%");
    std::filesystem::remove(dump);
    // No differing pixel is allowed here, unlike in the fixture's ExpectGolden, which accepts up
    // to four.
    EXPECT_EQ(result.differingPixels, "0");
}

} // namespace
