// The view tree: which view takes a click, multiple clicks, the gopher on
// clicks and hiding, activation that remembers each pane's own state, the
// search by id, help tags, templates, and a director's remembered gopher.
#include "tests/framework/PaneFixture.h"

#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"

namespace {

using panes::PanesTest;
using panes::TestPane;

class ViewTree : public PanesTest {};

// A pane that takes no clicks of its own accord.
class ShieldPane : public TestPane {
public:
    using TestPane::TestPane;
};

// Can be the gopher, but the gopher in place refuses to resign.
class StubbornGopher : public CBureaucrat {
public:
    bool BecomeGopher(bool becoming) override { return becoming ? CBureaucrat::BecomeGopher(true) : false; }
};

TEST_F(ViewTree, TheLaterOfTwoOverlappingSubviewsTakesTheClick) {
    CWindow* w = Window();
    auto* first = new TestPane(w, 100, 100, 10, 10);
    auto* second = new TestPane(w, 100, 100, 50, 50);
    ClickAt(w, Point{60, 60});
    EXPECT_TRUE(first->clicks.empty());
    ASSERT_EQ(second->clicks.size(), 1u);
    // In the pane's own coordinates: the pane's top-left is (0, 0).
    EXPECT_EQ(second->clicks[0].h, 10);
    EXPECT_EQ(second->clicks[0].v, 10);
    ClickAt(w, Point{20, 20}, 100);
    EXPECT_EQ(first->clicks.size(), 1u);
}

TEST_F(ViewTree, AVisibleViewWantingNoClicksShieldsWhatLiesBelow) {
    struct CountingWindow : CWindow {
        void DoClick(Point, short, long) override { ++clicks; }
        int clicks = 0;
    };
    auto* w = Window<CountingWindow>();
    auto* below = new TestPane(w, 100, 100, 10, 10);
    auto* shield = new ShieldPane(w, 50, 50, 20, 20);
    shield->SetWantsClicks(false);
    ClickAt(w, Point{30, 30});
    EXPECT_TRUE(below->clicks.empty());
    EXPECT_TRUE(shield->clicks.empty());
    EXPECT_EQ(w->clicks, 1);
    // Hidden, it shields nothing.
    shield->Hide();
    ClickAt(w, Point{30, 30}, 100);
    EXPECT_EQ(below->clicks.size(), 1u);
}

TEST_F(ViewTree, ClicksInARowOnOneViewCountUpAndAnotherViewStartsAgain) {
    CWindow* w = Window();
    auto* a = new TestPane(w, 50, 50, 0, 0);
    auto* b = new TestPane(w, 50, 50, 100, 0);
    struct Case {
        TestPane* pane;
        UInt32 when;
        short clicks;
    };
    const Case cases[] = {
        {a, 0, 1}, {a, 10, 2}, {a, 20, 3}, // within the double-click time of the last mouse-up
        {b, 30, 1},                        // another view
        {a, 40, 1},
        {a, 41 + GetDblTime(), 1},         // too late
    };
    for (const Case& c : cases) {
        LongRect frame = c.pane->Frame();
        Point where{short(frame.top - c.pane->VOrigin() + 5), short(frame.left - c.pane->HOrigin() + 5)};
        ClickAt(w, where, c.when);
        EXPECT_EQ(gClicks, c.clicks) << "at " << c.when;
        EXPECT_EQ(gLastViewHit, c.pane);
    }
}

TEST_F(ViewTree, AViewWhoseBecomingTheGopherIsRefusedGetsNoClick) {
    CWindow* w = Window();
    auto* pane = new TestPane(w, 50, 50, 0, 0);
    pane->SetCanBeGopher(true);
    StubbornGopher stubborn;
    gGopher = &stubborn;
    ClickAt(w, Point{5, 5});
    EXPECT_TRUE(pane->clicks.empty());
    EXPECT_EQ(gGopher, &stubborn);

    gGopher = fRoot.get();
    ClickAt(w, Point{5, 5}, 100);
    EXPECT_EQ(pane->clicks.size(), 1u);
    EXPECT_EQ(gGopher, pane);
}

TEST_F(ViewTree, HidingTheGopherMakesItsSupervisorTheGopher) {
    CWindow* w = Window();
    auto* pane = new TestPane(w, 50, 50, 0, 0);
    pane->SetCanBeGopher(true);
    ASSERT_TRUE(pane->BecomeGopher(true));
    pane->Hide();
    EXPECT_EQ(gGopher, w);
}

TEST_F(ViewTree, APaneDeactivatedByItselfStaysInactiveWhenItsWindowComesBack) {
    CWindow* w = Window();
    auto* kept = new TestPane(w, 50, 50, 0, 0);
    auto* off = new TestPane(w, 50, 50, 60, 0);
    auto* inner = new TestPane(kept, 10, 10, 0, 0);
    off->Deactivate();
    w->Deactivate();
    EXPECT_FALSE(kept->IsActive());
    EXPECT_FALSE(inner->IsActive());
    w->Activate();
    EXPECT_TRUE(kept->IsActive());
    EXPECT_TRUE(inner->IsActive());
    EXPECT_FALSE(off->IsActive());
    EXPECT_FALSE(off->PeekActive());
}

TEST_F(ViewTree, FindViewByIDFindsTheViewItselfBeforeItsSubviews) {
    CWindow* w = Window();
    auto* outer = new TestPane(w, 50, 50, 0, 0);
    auto* inner = new TestPane(outer, 10, 10, 0, 0);
    auto* other = new TestPane(w, 10, 10, 60, 0);
    outer->SetID(7);
    inner->SetID(7);
    other->SetID(8);
    EXPECT_EQ(w->FindViewByID(7), outer);
    EXPECT_EQ(inner->FindViewByID(7), inner);
    EXPECT_EQ(w->FindViewByID(8), other);
    EXPECT_EQ(w->FindViewByID(9), nullptr);
}

TEST_F(ViewTree, HelpTagsComeFromTheDeepestViewWithTexts) {
    CWindow* w = Window();
    auto* outer = new TestPane(w, 100, 100, 10, 10);
    auto* plain = new TestPane(outer, 20, 20, 0, 0);
    auto* tagged = new TestPane(outer, 20, 20, 50, 50);
    outer->SetViewTooltips(TCFString("outer"), TCFString("outer, more"));
    tagged->SetViewTooltips(TCFString(""), TCFString("inner, more"));
    (void)plain;

    TCFString tip, more;
    Rect hot{0, 0, 0, 0};
    w->FindViewTooltips(Point{15, 15}, &hot, tip, more); // over the plain pane
    EXPECT_EQ(tip, TCFString("outer"));
    EXPECT_EQ(more, TCFString("outer, more"));
    EXPECT_EQ(panes::EdgesOf(hot), (panes::Edges{10, 10, 110, 110}));

    w->FindViewTooltips(Point{65, 65}, &hot, tip, more);
    EXPECT_TRUE(tip.IsEmpty());
    EXPECT_EQ(more, TCFString("inner, more"));
    EXPECT_EQ(panes::EdgesOf(hot), (panes::Edges{60, 60, 80, 80}));
}

// The view's three flags, then the pane's values, 16-bit big-endian.
TEST_F(ViewTree, APaneTemplateSetsFlagsGeometryAndSizing) {
    CWindow* w = Window();
    const unsigned char data[] = {0, 1, 0, 0, 0, 1,            // visible, inactive, wants clicks
                                  0, 40, 0, 30, 0, 20, 0, 10, // width, height, h, v
                                  0, 5, 0, 3, 0, 0, 0, 2};    // elastic, fixed bottom, no refresh, page clip
    CPane pane;
    pane.IViewTemp(w, w, reinterpret_cast<const char*>(data));
    EXPECT_TRUE(pane.IsVisible());
    EXPECT_FALSE(pane.PeekActive());
    EXPECT_TRUE(pane.GetWantsClicks());
    short width, height;
    pane.GetLengths(&width, &height);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(pane.GetHPlace(), 20);
    EXPECT_EQ(pane.GetVPlace(), 10);
    EXPECT_EQ(pane.GetHSizing(), sizELASTIC);
    EXPECT_EQ(pane.GetVSizing(), sizFIXEDBOTTOM);
    EXPECT_FALSE(pane.GetAutoRefresh());
    EXPECT_EQ(w->FindSubview(Point{15, 25}), &pane);
}

TEST_F(ViewTree, AViewFromAMissingResourceFailsAndStaysOutOfTheTree) {
    CWindow* w = Window();
    CPane pane;
    pane.SetID(3);
    try {
        pane.IViewRes('Pane', 32000, w, w);
        FAIL() << "no exception";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), resNotFound);
    }
    EXPECT_EQ(pane.GetID(), 0);
    EXPECT_EQ(pane.GetEnclosure(), nullptr);
    EXPECT_EQ(w->FindViewByID(0), w);
}

// The region where the cursor stays as the window set it: the window's
// content less the panes that take the mouse; a pane's own region is its
// aperture.
TEST_F(ViewTree, TheCursorRegionLeavesOutThePanesThatTakeTheMouse) {
    CWindow* w = Window();
    auto* taking = new TestPane(w, 50, 50, 10, 10);
    auto* shield = new TestPane(w, 50, 50, 100, 10);
    shield->SetWantsClicks(false);
    auto* half = new TestPane(taking, 40, 40, 30, 0);
    Rect content;
    w->GetBounds(&content);
    auto global = [&](short h, short v) { return Point{short(content.top + v), short(content.left + h)}; };
    RgnHandle region = NewRgn();

    w->DispatchCursor(global(150, 150), region);
    EXPECT_TRUE(PtInRgn(global(150, 150), region));
    EXPECT_FALSE(PtInRgn(global(20, 20), region));
    EXPECT_TRUE(PtInRgn(global(110, 20), region)); // the shield leaves the cursor to the window
    Rect bounds;
    GetRegionBounds(region, &bounds);
    EXPECT_EQ(panes::EdgesOf(bounds), panes::EdgesOf(content));

    // Over the subpane that its enclosure clips: its aperture only.
    w->DispatchCursor(global(45, 20), region);
    GetRegionBounds(region, &bounds);
    EXPECT_EQ(panes::EdgesOf(bounds), (panes::Edges{content.top + 10, content.left + 40, content.top + 50,
                                                    content.left + 60}));
    (void)half;
    DisposeRgn(region);
}

// The director remembers the last pane of its window that became the
// gopher; a pane going away must not leave it a pointer to follow later.
TEST_F(ViewTree, ADeletedPaneIsNoLongerItsDirectorsGopher) {
    CWindow* w = Window();
    CDirector* director = w->GetDirector();
    auto* pane = new TestPane(w, 50, 50, 0, 0);
    pane->SetCanBeGopher(true);
    ClickAt(w, Point{5, 5});
    ASSERT_EQ(gGopher, pane);
    ASSERT_EQ(director->GetGopher(), pane);

    // The gopher's place goes up to the window, which the director then
    // remembers instead.
    delete pane;
    EXPECT_EQ(gGopher, w);
    EXPECT_EQ(director->GetGopher(), w);
    w->Deactivate();
    w->Activate();
    EXPECT_EQ(gGopher, w);
}

// A pane the director remembers but that is not the gopher any more.
TEST_F(ViewTree, ADeletedPaneThatWasTheGopherBeforeIsForgottenToo) {
    CWindow* w = Window();
    CDirector* director = w->GetDirector();
    auto* pane = new TestPane(w, 50, 50, 0, 0);
    pane->SetCanBeGopher(true);
    ClickAt(w, Point{5, 5});
    w->Deactivate(); // the gopher goes up; the director keeps the pane
    ASSERT_NE(gGopher, pane);
    ASSERT_EQ(director->GetGopher(), pane);

    delete pane;
    EXPECT_EQ(director->GetGopher(), director);
    w->Activate();
    EXPECT_EQ(gGopher, director);
}

TEST_F(ViewTree, DeletingAViewDetachesItAndForgetsItAsTheLastHit) {
    CWindow* w = Window();
    auto* outer = new TestPane(w, 50, 50, 0, 0);
    new TestPane(outer, 10, 10, 0, 0);
    ClickAt(w, Point{30, 30});
    ASSERT_EQ(gLastViewHit, outer);
    delete outer;
    EXPECT_EQ(gLastViewHit, nullptr);
    EXPECT_EQ(w->FindSubview(Point{30, 30}), nullptr);
}

} // namespace
