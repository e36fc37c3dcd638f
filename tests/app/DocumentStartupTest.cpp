/*
 * Checks what a newly started document shows, which help tag its play button gives and how its
 * progress strip is laid out. Each test starts a document through the fixture and then compares
 * view frames, which are measured relative to a placeholder view or to the window's size. The
 * strip is made on request and deleted by the test that asked for it.
 */
#include "src/app/controllers/CZ5DataPane.h"
#include "src/app/controllers/CZ5UIControllerData.h"
#include "src/disc/CDisc.h"
#include "src/ui/progress/CThermometerPane.h"
#include "tests/support/DocumentFixture.h"

namespace {

TEST_F(DocumentTest, StartsOnTheDataDiscWithItsControllerAndButtons) {
    CRiduDORURDoc& document = StartWithDocument();
    EXPECT_EQ(document.GetDiscType(), 13);
    ASSERT_NE(document.GetDisc(), nullptr);
    EXPECT_EQ(document.GetDisc()->GetDiscType(), 13);
    EXPECT_NE(dynamic_cast<CZ5UIControllerData*>(document.GetCurrentController()), nullptr);
    EXPECT_NE(dynamic_cast<CZ5DataPane*>(document.GetCurrentContentPane()), nullptr);
    // The placeholder fixes where the buttons go: '6NuD' and '6NuF' share its origin, and '6Add'
    // stands 60 to the right at the same height.
    HIRect placeholder = FrameOf('66PH');
    for (OSType id : {'6NuD', '6NuF'}) {
        HIRect frame = FrameOf(id);
        EXPECT_EQ(frame.origin.x, placeholder.origin.x) << id;
        EXPECT_EQ(frame.origin.y, placeholder.origin.y) << id;
    }
    EXPECT_EQ(FrameOf('6Add').origin.x, placeholder.origin.x + 60);
    EXPECT_EQ(FrameOf('6Add').origin.y, placeholder.origin.y);
    EXPECT_EQ(document.GetKavor6Control('Z6Tb').GetValue(), 1);
}

} // namespace

namespace {

// The play button names what a click does; a view without a tag of the
// document's keeps what it had.
TEST_F(DocumentTest, ThePlayButtonsHelpTagSaysItPlays) {
    CRiduDORURDoc& document = StartWithDocument();
    struct {
        OSType view;
        const char* tip;
    } const kCases[] = {{'6Ply', "Play"}, {'6Rec', "kept"}};
    for (const auto& c : kCases) {
        document.SetKavor6ControlVisible(c.view, true);
        HIRect frame = FrameOf(c.view);
        // Point takes the vertical coordinate first, so the middle of the view's height comes
        // before that of its width.
        Point where{SInt16(frame.origin.y + frame.size.height / 2), SInt16(frame.origin.x + frame.size.width / 2)};
        Rect hot{0, 0, 0, 0};
        // The tip starts with a text of its own, so a view that sets no tag can be told from one
        // that does.
        TCFString tip("kept"), longTip;
        document.FindWindowTooltipsSelf(document.GetWindow(), where, &hot, tip, longTip);
        EXPECT_EQ(tip, TCFString(c.tip));
        if (c.view == '6Ply') {
            EXPECT_EQ(longTip, TCFString(8107, 2));
            EXPECT_EQ(hot.left, SInt16(frame.origin.x));
            EXPECT_EQ(hot.bottom - hot.top, SInt16(frame.size.height));
        }
    }
}

// The progress strip sits in the bottom area and grows with the window,
// leaving the gauge and the write button their room.
TEST_F(DocumentTest, TheProgressStripGrowsWithTheWindow) {
    CRiduDORURDoc& document = StartWithDocument();
    CThermometerPane* strip = document.CreateZ5ThermometerPane();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(document.GetProgressArea()->IsVisible());
    EXPECT_TRUE(document.GetKavor6Control('6Ab2').IsVisible());
    EXPECT_EQ(strip->GetAttachedView(), document.GetKavor6Control('6Ab2').Get());
    // The strip leaves 210 of the width free: 390 wide at 600, 590 at 800, with left, top and
    // height unchanged.
    for (short width : {600, 800}) {
        document.GetWindow()->ChangeSize(width, 500);
        LongRect frame;
        strip->GetFrame(&frame);
        strip->FrameToEnclR(&frame);
        EXPECT_EQ(frame.left, 40) << width;
        EXPECT_EQ(frame.top, 12) << width;
        EXPECT_EQ(frame.bottom - frame.top, 33) << width;
        EXPECT_EQ(frame.right - frame.left, width - 210) << width;
    }
    delete strip;
}

} // namespace
