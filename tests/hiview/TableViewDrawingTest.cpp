#include "TableViewFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/QuickDraw.h"
#include "tests/support/GoldenPicture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

struct Colour {
    double red, green, blue;
};

// Over the scrolling area's white.
constexpr Colour kWhite{1, 1, 1};
constexpr Colour kStripe{0.2 + 0.95 * 0.8, 0.2 + 0.95 * 0.8, 0.2 + 0.95 * 0.8};
constexpr Colour Selected(double alpha) { return Colour{1 - alpha + 0.3 * alpha, 1 - alpha + 0.3 * alpha, 1}; }

// Six rows of 15 points, all in view.
class TableDrawing : public TableViewTest {
protected:
    void SetUp() override {
        TableViewTest::SetUp();
        Fill(std::vector<CGFloat>(6, 15));
    }

    // The colour in the middle of a row, as the window shows it.
    Colour RowColour(SInt32 row) {
        HIViewRender(HIViewGetRoot(fWindow));
        HIPoint p = CGPointMake(40, 15 * row - 7);
        HIViewConvertPoint(&p, fTable->GetCHIView(), nullptr);
        RGBColor c = GetPortPixel(GetWindowPort(fWindow), SInt16(p.x), SInt16(p.y));
        return Colour{c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0};
    }
    void ExpectRows(const std::vector<Colour>& expected, const char* what) {
        for (size_t i = 0; i < expected.size(); ++i) {
            Colour got = RowColour(SInt32(i + 1));
            const Colour& want = expected[i];
            EXPECT_TRUE(std::fabs(got.red - want.red) < 0.01 && std::fabs(got.green - want.green) < 0.01 &&
                        std::fabs(got.blue - want.blue) < 0.01)
                << what << ", row " << i + 1 << ": " << got.red << " " << got.green << " " << got.blue;
        }
    }
    // What the standard window handler does when another window comes to
    // the front.
    void Deactivate() { DeactivateControl(HIViewGetRoot(fWindow)); }
};

TEST_F(TableDrawing, EvenRowsAreStripedAndSelectedRowsBlueLighterWhenInactive) {
    ExpectRows({kWhite, kStripe, kWhite, kStripe, kWhite, kStripe}, "plain");
    fTable->SelectCell(3, false, false);
    fTable->SelectCell(4, true, false);
    ExpectRows({kWhite, kStripe, Selected(0.45), Selected(0.45), kWhite, kStripe}, "selected");
    Deactivate();
    ExpectRows({kWhite, kStripe, Selected(0.4), Selected(0.4), kWhite, kStripe}, "inactive");
}

TEST_F(TableDrawing, ACellsOwnShadingSettingOverridesTheTables) {
    fTable->GetCell(2)->SetUseAlternateBackgroundShading(true);
    fTable->GetCell(4)->SetUseAlternateBackgroundShading(false);
    fTable->GetCell(5)->SetUseAlternateBackgroundShading(true);
    ExpectRows({kWhite, kStripe, kWhite, kWhite, kWhite, kStripe}, "table shading on");
    fTable->SetUseAlternateBackgroundShading(false);
    ExpectRows({kWhite, kStripe, kWhite, kWhite, kWhite, kWhite}, "table shading off");
}

// The window's picture against its golden; KAVOR_KEEP_PICTURES keeps a copy
// in /tmp.
void ExpectLooksLike(WindowRef window, const char* name) {
    HIViewRender(HIViewGetRoot(window));
    std::filesystem::path picture =
        std::filesystem::temp_directory_path() / ("kavor-" + std::to_string(getpid()) + name);
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window, picture.c_str()), noErr);
    if (getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(picture, std::filesystem::path("/tmp") / name,
                                   std::filesystem::copy_options::overwrite_existing);
    std::string goldenPath = std::string(KAVOR_SOURCE_DIR "/tests/hiview/golden/") + name;
    ASSERT_TRUE(std::filesystem::exists(goldenPath)) << goldenPath;
    golden::Comparison result = golden::Compare(goldenPath, picture, "2%");
    std::filesystem::remove(picture);
    EXPECT_EQ(result.status, 0) << name << ": " << result.differingPixels;
}

TEST_F(TableDrawing, PicturesOfStripesAndActiveAndInactiveSelections) {
    if (!golden::HaveCompare()) GTEST_SKIP() << "ImageMagick is not installed";
    fTable->SelectCell(2, false, false);
    fTable->SelectCell(5, true, false);
    ExpectLooksLike(fWindow, "table-view-active.png");
    Deactivate();
    ExpectLooksLike(fWindow, "table-view-inactive.png");
}

} // namespace
