/*
 * Draws a table in a window and compares the row backgrounds it shows with the expected ones. A
 * colour check renders the window, reads one pixel from the middle of each row and holds it
 * against a colour worked out by blending over white. Selection, shading settings and the window's
 * active state change between the checks, and two stored pictures cover the look of the whole
 * window.
 */
#include "TableViewFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/QuickDraw.h"
#include "WindowGolden.h"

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
// Grey 0.95 at 80 percent over white: 0.2 + 0.76 = 0.96.
constexpr Colour kStripe{0.2 + 0.95 * 0.8, 0.2 + 0.95 * 0.8, 0.2 + 0.95 * 0.8};
// The blue (0.3, 0.3, 1) at the given alpha over white: 0.45 makes red and green 0.685, 0.4 the
// lighter 0.72. They lie further apart than the 0.01 that ExpectRows allows.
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
        // Rendered first, or the pixels could still show the state before the last change.
        HIViewRender(HIViewGetRoot(fWindow));
        // Row 2 covers 15 to 30 and is read at 30 - 7 = 23.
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
    // Row 4 is even yet expected to match row 3, so a selected row shows no stripe beneath the
    // blue.
    ExpectRows({kWhite, kStripe, Selected(0.45), Selected(0.45), kWhite, kStripe}, "selected");
    Deactivate();
    ExpectRows({kWhite, kStripe, Selected(0.4), Selected(0.4), kWhite, kStripe}, "inactive");
}

// A cell's own setting only allows or forbids the stripe, which still falls on even rows alone, so
// row 5 stays white. Row 6 has no setting of its own and follows the table.
TEST_F(TableDrawing, ACellsOwnShadingSettingOverridesTheTables) {
    fTable->GetCell(2)->SetUseAlternateBackgroundShading(true);
    fTable->GetCell(4)->SetUseAlternateBackgroundShading(false);
    fTable->GetCell(5)->SetUseAlternateBackgroundShading(true);
    ExpectRows({kWhite, kStripe, kWhite, kWhite, kWhite, kStripe}, "table shading on");
    fTable->SetUseAlternateBackgroundShading(false);
    ExpectRows({kWhite, kStripe, kWhite, kWhite, kWhite, kWhite}, "table shading off");
}

TEST_F(TableDrawing, PicturesOfStripesAndActiveAndInactiveSelections) {
    if (!golden::HaveCompare()) GTEST_SKIP() << "ImageMagick is not installed";
    fTable->SelectCell(2, false, false);
    fTable->SelectCell(5, true, false);
    ExpectWindowLooksLike(fWindow, "table-view-active.png");
    Deactivate();
    ExpectWindowLooksLike(fWindow, "table-view-inactive.png");
}

} // namespace
