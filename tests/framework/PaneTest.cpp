// Panes: origin and place, apertures clipped by the enclosures, following the
// enclosure's resizing and scrolling, fitting and centring, the QuickDraw
// range, the port set up for drawing (long coordinates too), what a pane asks
// to redraw, and a tree of panes drawn with a disabled one greyed.
#include "tests/framework/PaneFixture.h"
#include "tests/support/GoldenPicture.h"

#include "carbon/HeadlessPresenter.h"
#include "src/framework/core/CMouseTask.h"
#include "src/framework/borders/CPaneBorder.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include "tests/support/TestPaths.h"

namespace {

using panes::Edges;
using panes::EdgesOf;
using panes::PanesTest;
using panes::TestPane;

// Checks pane geometry, redraw requests, port set-up, mouse tracking and drawing through the
// window each pane sits in. The tests build panes inside a framework window, act on one, then
// compare edges in top, left, bottom, right order: InWindow gives the frame in window coordinates,
// ApertureOf the visible part in the pane's own frame coordinates, UpdateOf the bounds of what
// waits to be redrawn. Update requests pile up in the window, so a redraw test calls ValidateAll
// before the step it measures. Points and rectangles are written vertical first, while pane
// constructors take horizontal first.
class Pane : public PanesTest {
protected:
    // Where the pane's frame lies in the window.
    static Edges InWindow(CPane* pane) {
        LongRect frame;
        pane->GetFrame(&frame);
        Rect r;
        pane->FrameToWindR(&frame, &r);
        return EdgesOf(r);
    }
    static Edges ApertureOf(CPane* pane) {
        LongRect aperture;
        pane->GetAperture(&aperture);
        return EdgesOf(aperture);
    }
    static Edges UpdateOf(CWindow* window) {
        RgnHandle update = NewRgn();
        GetWindowRegion(window->GetMacWindow(), kWindowUpdateRgn, update);
        Rect r;
        GetRegionBounds(update, &r);
        DisposeRgn(update);
        Rect content;
        window->GetBounds(&content);
        // The region is global, so it is moved to window coordinates. An empty one stays unmoved
        // so that "nothing to redraw" reads as four zeros; shifted, it would read {-50, -100, -50,
        // -100} for a window with its content at (100, 50).
        if (!EmptyRect(&r)) OffsetRect(&r, short(-content.left), short(-content.top));
        return EdgesOf(r);
    }
    static void ValidateAll(CWindow* window) {
        // The whole range of a short, so it covers the content whatever the window's size.
        Rect all{-32768, -32768, 32767, 32767};
        ValidWindowRect(window->GetMacWindow(), &all);
    }
};

// Notes the change rectangles its enclosure passes down.
class Follower : public TestPane {
public:
    using TestPane::TestPane;
    // Notes the delta before handing it on, so the list holds what the enclosure passed, and the
    // pane still adjusts as usual.
    void AdjustToEnclosure(const Rect* delta) override {
        changes.push_back(EdgesOf(*delta));
        TestPane::AdjustToEnclosure(delta);
    }
    std::vector<Edges> changes;
};

TEST_F(Pane, APanePlacedInAWindowHasTheNegatedPlaceAsOrigin) {
    CWindow* w = Window();
    auto* outer = new TestPane(w, 100, 100, 20, 30);
    auto* inner = new TestPane(outer, 10, 10, 5, 5);
    long h, v;
    outer->GetOrigin(&h, &v);
    EXPECT_EQ(h, -20);
    EXPECT_EQ(v, -30);
    LongPt zero{0, 0};
    Point at;
    // Frame zero of the inner pane goes through both places: 20 + 5 = 25 across and 30 + 5 = 35
    // down. WindToFrame must take the same point back to zero.
    inner->FrameToWind(&zero, &at);
    EXPECT_EQ(at.h, 25);
    EXPECT_EQ(at.v, 35);
    LongPt back;
    inner->WindToFrame(Point{35, 25}, &back);
    EXPECT_EQ(back.h, 0);
    EXPECT_EQ(back.v, 0);
    EXPECT_EQ(inner->GetHPlace(), 5);
    // Moving the enclosure moves what it holds.
    outer->Place(40, 30, false);
    EXPECT_EQ(InWindow(inner), (Edges{35, 45, 45, 55}));
    EXPECT_EQ(inner->GetHPlace(), 5);
}

TEST_F(Pane, ASubpaneHalfOutsideItsEnclosureIsClippedForHitsToo) {
    CWindow* w = Window();
    auto* outer = new TestPane(w, 100, 100, 0, 0);
    auto* half = new TestPane(outer, 40, 40, 80, 10);
    // The subpane spans 80 to 120 across in an enclosure 100 wide, so 20 of its 40 columns show.
    // The aperture is in the subpane's own frame, hence 0 to 20 and not 80 to 100.
    EXPECT_EQ(ApertureOf(half), (Edges{0, 0, 40, 20}));
    EXPECT_TRUE(half->Contains(Point{20, 90}));
    // Column 110 lies inside the subpane's frame but past the enclosure's edge at 100, so neither
    // Contains nor a real click may reach it.
    EXPECT_FALSE(half->Contains(Point{20, 110}));
    ClickAt(w, Point{20, 110});
    EXPECT_TRUE(half->clicks.empty());
    // Grown, the enclosure shows the whole subpane again.
    Rect wider{0, 0, 0, 50};
    // The rectangle holds a change for each edge, not a new size: the right edge goes out by 50,
    // making the enclosure 150 wide, enough for the subpane's end at 120.
    outer->ChangeSize(&wider, false);
    EXPECT_EQ(ApertureOf(half), (Edges{0, 0, 40, 40}));
}

TEST_F(Pane, PanesFollowTheirEnclosureByTheirSizingOptions) {
    CWindow* w = Window();
    auto* outer = new TestPane(w, 200, 100, 0, 0);
    struct Case {
        SizingOption hSizing;
        Edges after;
    } cases[] = {
        {sizFIXEDLEFT, {10, 20, 30, 70}},
        {sizFIXEDRIGHT, {10, 30, 30, 80}},
        {sizFIXEDSTICKY, {10, 20, 30, 70}},
        {sizELASTIC, {10, 20, 30, 80}},
    };
    std::vector<TestPane*> subs;
    for (const Case& c : cases) subs.push_back(new TestPane(outer, 50, 20, 20, 10, c.hSizing, sizFIXEDTOP));
    // Only the right edge moves, by 10. From 20 to 70 across, a subpane fixed left or sticky
    // stays, one fixed right shifts to 30 to 80, and an elastic one stretches to 20 to 80.
    Rect grow{0, 0, 0, 10};
    outer->ChangeSize(&grow, false);
    for (size_t i = 0; i < subs.size(); ++i) {
        EXPECT_EQ(InWindow(subs[i]), cases[i].after) << "sizing " << cases[i].hSizing;
        // The aperture is as wide as the new frame, 60 for the elastic pane and 50 for the others,
        // so it must be worked out again after the resize and not kept from before.
        EXPECT_EQ(ApertureOf(subs[i]), (Edges{0, 0, 20, cases[i].after[3] - cases[i].after[1]}));
    }
}

TEST_F(Pane, ALeftAndRightChangeMoveThenWidenAndTheSubviewsSeeOnlyTheWidening) {
    CWindow* w = Window();
    auto* pane = new TestPane(w, 100, 50, 10, 10);
    auto* sub = new Follower(pane, 10, 10, 0, 0);
    // Left goes in by 4 and right out by 10: 10 to 110 becomes 14 to 120. The width grows by 10 -
    // 4 = 6, and that is all the subview is told, since its place within the pane is not affected
    // by the move.
    Rect change{0, 4, 0, 10};
    pane->ChangeSize(&change, false);
    EXPECT_EQ(InWindow(pane), (Edges{10, 14, 60, 120}));
    EXPECT_EQ(pane->GetHPlace(), 14);
    ASSERT_EQ(sub->changes.size(), 1u);
    EXPECT_EQ(sub->changes[0], (Edges{0, 0, 0, 6}));
}

TEST_F(Pane, FittingAndCentringWithinTheEnclosure) {
    CWindow* w = Window();
    auto* outer = new TestPane(w, 200, 100, 50, 40);
    auto* centred = new TestPane(outer, 101, 30, 7, 3);
    centred->CenterWithinEnclosure(true, false);
    // The spare width is 200 - 101 = 99, and half of it is cut down to 49, so the odd pixel falls
    // on the right. The vertical place stays at 40 + 3, as centring was asked for horizontally
    // only.
    EXPECT_EQ(InWindow(centred), (Edges{43, 50 + 49, 73, 50 + 150}));
    auto* fitted = new TestPane(outer, 10, 10, 30, 30);
    fitted->FitToEnclosure(true, true);
    EXPECT_EQ(InWindow(fitted), (Edges{40, 50, 140, 250}));
    EXPECT_EQ(fitted->GetHPlace(), 0);
}

TEST_F(Pane, AStaysPutPaneMovesWithScrolledContentsAndOthersDoNot) {
    CWindow* w = Window();
    auto* sticky = new TestPane(w, 10, 10, 50, 50);
    auto* fixed = new TestPane(w, 10, 10, 50, 50, sizFIXEDLEFT, sizFIXEDTOP);
    sticky->EnclosureScrolled(5, 7);
    fixed->EnclosureScrolled(5, 7);
    // Scrolling by (5, 7) carries the sticky pane the opposite way, from 50 to 45 across and from
    // 50 to 43 down.
    EXPECT_EQ(InWindow(sticky), (Edges{43, 45, 53, 55}));
    EXPECT_EQ(InWindow(fixed), (Edges{50, 50, 60, 60}));
}

TEST_F(Pane, AFrameBeyondTheQuickDrawRangeIsNotReallyVisible) {
    CWindow* w = Window();
    auto* outer = new TestPane(w, 100, 100, 0, 0);
    auto* far = new TestPane(outer, 10, 10, 0, 0);
    EXPECT_TRUE(far->ReallyVisible());
    // The frame now runs from 32760 to 32770, past 32767, the largest coordinate a short can hold.
    // Moving it back must make the pane visible again.
    far->Offset(32760, 0, false);
    EXPECT_FALSE(far->ReallyVisible());
    far->Offset(-32760, 0, false);
    EXPECT_TRUE(far->ReallyVisible());
    outer->Hide();
    EXPECT_FALSE(far->ReallyVisible());
    // Hiding the enclosure leaves the subpane's own flag set; ReallyVisible also takes the
    // enclosures into account.
    EXPECT_TRUE(far->IsVisible());
}

TEST_F(Pane, PreparingSetsThePortOnceUntilItIsForgotten) {
    CWindow* w = Window();
    auto* pane = new TestPane(w, 100, 100, 20, 30);
    CView::ForceNextPrepare();
    pane->Prepare();
    GrafPtr port;
    GetPort(&port);
    EXPECT_EQ(port, pane->GetMacPort());
    Rect bounds;
    GetPortBounds(port, &bounds);
    EXPECT_EQ(bounds.left, -20);
    EXPECT_EQ(bounds.top, -30);

    // The port is changed behind the framework's back. Prepare still takes this pane as the
    // prepared one and leaves the port alone, so code that switches ports itself must call
    // ForceNextPrepare before relying on Prepare.
    SetPort(nullptr);
    pane->Prepare();
    GetPort(&port);
    EXPECT_NE(port, pane->GetMacPort());
    CView::ForceNextPrepare();
    pane->Prepare();
    GetPort(&port);
    EXPECT_EQ(port, pane->GetMacPort());
}

// The port's origin is the pane's reduced modulo 8192, its sign kept.
TEST_F(Pane, LongCoordinatesPutTheOriginModulo8192IntoThePort) {
    CWindow* w = Window();
    auto* pane = new TestPane(w, 100, 100, 0, 0);
    pane->UseLongCoordinates(true);
    const struct {
        long origin;
        short portOrigin;
    } cases[] = {{10000, 1808}, {-10000, -1808}, {8192, 0}, {100, 100}};
    for (const auto& c : cases) {
        // Offsetting by d lowers the origin by d, so the difference between the present and the
        // wanted origin lands exactly on the wanted one, whatever the case before left behind.
        pane->Offset(pane->HOrigin() - c.origin, 0, false);
        ASSERT_EQ(pane->HOrigin(), c.origin);
        pane->Prepare();
        Rect bounds;
        GetPortBounds(pane->GetMacPort(), &bounds);
        EXPECT_EQ(bounds.left, c.portOrigin) << c.origin;
        // The frame point at the window's left edge is QuickDraw's port origin.
        LongPt atLeftEdge{0, SInt32(c.origin)};
        Point qd;
        pane->FrameToQD(&atLeftEdge, &qd);
        EXPECT_EQ(qd.h, c.portOrigin);
        LongPt back;
        pane->QDToFrame(qd, &back);
        EXPECT_EQ(back.h, c.origin);
    }
}

TEST_F(Pane, APaneAsksToRedrawOnlyWhatShowsOfIt) {
    CWindow* w = Window();
    auto* outer = new TestPane(w, 100, 100, 10, 10);
    auto* half = new TestPane(outer, 40, 40, 80, 0);
    ValidateAll(w);
    half->Refresh();
    // The subpane would reach from 90 to 130 in the window, but its enclosure ends at 110, so the
    // request stops there.
    EXPECT_EQ(UpdateOf(w), (Edges{10, 90, 50, 110}));

    ValidateAll(w);
    outer->Hide();
    EXPECT_EQ(UpdateOf(w), (Edges{10, 10, 110, 110})); // asked while still shown
    ValidateAll(w);
    half->Refresh(); // not really visible
    outer->Hide();   // hidden already
    EXPECT_EQ(UpdateOf(w), (Edges{0, 0, 0, 0}));
}

TEST_F(Pane, DeactivationRedrawsThePaneButNotItsBorderWhenAsked) {
    CWindow* w = Window();
    auto* pane = new TestPane(w, 40, 40, 20, 20);
    pane->SetBorder(new CPaneBorder(CPaneBorder::kBorderFrame));
    ValidateAll(w);
    pane->Deactivate();
    // By default a change of activity asks for no redraw at all; the flag set below turns it on.
    EXPECT_EQ(UpdateOf(w), (Edges{0, 0, 0, 0}));
    pane->Activate();
    pane->SetAutoRefreshOnActivate(true);
    pane->Deactivate();
    EXPECT_EQ(UpdateOf(w), (Edges{20, 20, 60, 60}));
    // Clears the request left by the deactivation, so that the next check sees just what
    // activation adds.
    ValidateAll(w);
    pane->Activate();
    Rect border{20, 20, 60, 60};
    // CalcBorderRect changes the rectangle in place, from the pane's frame to the area the border
    // takes. Activation redraws out to that edge, while deactivation stopped at the frame.
    pane->GetBorder()->CalcBorderRect(&border);
    EXPECT_EQ(UpdateOf(w), EdgesOf(border));
}

TEST_F(Pane, ChangingTheBorderRedrawsOnlyTheBorder) {
    CWindow* w = Window();
    auto* pane = new TestPane(w, 40, 40, 20, 20);
    ValidateAll(w);
    pane->SetBorder(new CPaneBorder(CPaneBorder::kBorderFrame));
    Rect border{20, 20, 60, 60};
    pane->GetBorder()->CalcBorderRect(&border);
    EXPECT_EQ(UpdateOf(w), EdgesOf(border));
    RgnHandle update = NewRgn();
    GetWindowRegion(w->GetMacWindow(), kWindowUpdateRgn, update);
    Rect content;
    w->GetBounds(&content);
    // The bounds of a ring and of a filled rectangle are equal, so the check above cannot tell
    // them apart. The pane's middle, window point (40, 40) made global, must lie outside the
    // region.
    EXPECT_FALSE(PtInRgn(Point{short(content.top + 40), short(content.left + 40)}, update));
    DisposeRgn(update);
}

// Notes each call with its points (h, v of current, previous, start).
class RecordingTask : public CMouseTask {
public:
    // Each entry is a letter for the phase, then h and v of the first point passed, horizontal
    // first although LongPt is written vertical first: start{5, 6} is noted as 6, 5.
    void BeginTracking(LongPt* start) override { calls.push_back({'B', start->h, start->v}); }
    void KeepTracking(LongPt* current, LongPt*, LongPt*) override { calls.push_back({'K', current->h, current->v}); }
    void EndTracking(LongPt* current, LongPt*, LongPt*) override { calls.push_back({'E', current->h, current->v}); }
    std::vector<std::array<long, 3>> calls;
};

TEST_F(Pane, TrackingWithTheButtonUpBeginsAndEndsAtTheStart) {
    CWindow* w = Window();
    auto* pane = new TestPane(w, 100, 100, 20, 30);
    RecordingTask task;
    LongPt start{5, 6};
    LongRect pin{0, 0, 100, 100};
    pane->TrackMouse(&task, &start, &pin);
    // No K entry: with the button already up there is no movement to follow, yet the task still
    // gets its matching end call.
    EXPECT_EQ(task.calls, (std::vector<std::array<long, 3>>{{'B', 6, 5}, {'E', 6, 5}}));
}

// The drag ends beyond the pin rectangle: the point is pinned, in frame
// coordinates, and the release is noted globally.
TEST_F(Pane, TrackingFollowsADragPinnedIntoTheRectangle) {
    CWindow* w = Window();
    auto* pane = new TestPane(w, 100, 100, 20, 30);
    Rect content;
    w->GetBounds(&content);
    // In frame coordinates the drag runs from (5, 5) to 280 across and 30 down, the pane lying at
    // (20, 30). The pin rectangle is 80 wide and 50 high, so the end is held to 80 across and
    // keeps its 30 down.
    HeadlessPresenter::Drag(Point{short(content.top + 35), short(content.left + 25)},
                            Point{short(content.top + 60), short(content.left + 300)});
    EventRecord down;
    // Takes the press off the queue first, as the event loop would before a pane starts tracking.
    ASSERT_TRUE(GetNextEvent(mDownMask, &down));
    RecordingTask task;
    LongPt start{5, 5};
    LongRect pin{0, 0, 50, 80};
    pane->TrackMouse(&task, &start, &pin);
    EXPECT_EQ(task.calls, (std::vector<std::array<long, 3>>{{'B', 5, 5}, {'K', 80, 30}, {'E', 80, 30}}));
    // The release is noted at the pinned point turned global, frame 80 plus the pane's 20, not at
    // the 300 where the mouse really stopped.
    EXPECT_EQ(gLastMouseUp.where.h, content.left + 20 + 80);
    EXPECT_EQ(gLastMouseUp.where.v, content.top + 30 + 30);
    EXPECT_FALSE(Button());
}

// Three nested panes in blue, the middle one disabled: it is greyed over
// its own area, and its enabled subpane is drawn plainly on top; a framed
// pane beside them shows its border.
TEST_F(Pane, NestedPanesWithADisabledOneGreyedAsTheGoldenShows) {
    CWindow* w = Window(120, 80);
    auto* outer = new TestPane(w, 100, 60, 10, 10);
    outer->color = RGBColor{0xFFFF, 0xFFFF, 0x8000};
    auto* disabled = new TestPane(outer, 60, 40, 10, 10);
    disabled->SetEnabled(false);
    auto* inner = new TestPane(disabled, 20, 20, 30, 10);
    inner->color = RGBColor{0, 0x8000, 0};
    // Sits in the enabled outer pane, not the disabled one, and ends at 93 of 100 across, which
    // leaves room for its border inside the enclosure's clipping.
    auto* framed = new TestPane(outer, 15, 15, 78, 20);
    framed->color = RGBColor{0xFFFF, 0, 0};
    framed->SetBorder(new CPaneBorder(CPaneBorder::kBorderFrame));
    (void)inner;
    Rect all{0, 0, 80, 120};
    InvalWindowRect(w->GetMacWindow(), &all);
    w->Update();

    // The process id keeps test runs going on at the same time from overwriting each other's
    // picture.
    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-panes-" + std::to_string(getpid()) + ".png");
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(w->GetMacWindow(), dump.c_str()), noErr);
    if (!golden::HaveCompare()) {
        std::filesystem::remove(dump);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    std::string goldenPath = kavortest::SourceDir() + "/tests/framework/golden/nested-panes-disabled.png";
    // Setting the variable to a path keeps a copy of the drawn picture, for looking at a
    // difference or renewing the golden. It has to be made here, before the dump is removed.
    if (getenv("KAVOR_KEEP_PANES_PNG")) std::filesystem::copy_file(dump, getenv("KAVOR_KEEP_PANES_PNG"),
                                                                  std::filesystem::copy_options::overwrite_existing);
    golden::Comparison result = golden::Compare(goldenPath, dump);
    std::filesystem::remove(dump);
    // No tolerance: the count comes as text and must be exactly zero, and the compare tool must
    // also report success.
    EXPECT_EQ(result.differingPixels, "0");
    EXPECT_EQ(result.status, 0);
}

} // namespace
