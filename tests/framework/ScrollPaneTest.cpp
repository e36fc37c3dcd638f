// Scroll panes, their bars and panoramas: bar units that keep bar values in
// 16 bits, arrows, pages and thumb drags kept within the contents, clicks on
// the bars through the headless presenter, scrolling that redraws only what
// comes into view, the panorama's keys, and a scroll pane's picture.
#include "src/framework/views/CScrollPane.h"

#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/TempResourceFile.h"
#include "tests/support/GoldenPicture.h"

#include "base/Endian.h"
#include "resources/Resources.h"
#include "carbon/HeadlessPresenter.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/core/CDirectorOwner.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/views/CScrollBar.h"
#include "src/framework/views/CSizeBox.h"
#include "src/framework/windows/CWindow.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// Exercises a scroll pane holding a panorama inside a real window, driven headlessly. The fixture
// builds desktop, director, window, pane and panorama in that order, and the tests then change the
// contents' extent, scroll by part code, bar click, key or direct call, and read back the frame
// position, the bar values and the areas the panorama recorded as drawn. Positions are in contents
// pixels, while a bar holds that position divided by its unit. The last tests compare whole window
// pictures and single pixels.
constexpr Rect kWindowBounds{100, 100, 300, 400}; // 300 x 200 content
constexpr short kPaneWidth = 200, kPaneHeight = 150, kPanePlace = 10;
// Inside the scroll pane's edge and bars.
constexpr short kSpanH = kPaneWidth - 2 - 15, kSpanV = kPaneHeight - 2 - 15;

// Draws its panes over the erased update area.
class PaneWindow : public CWindow {
public:
    // Panes draw into the window's port.
    void IWindowFromRef(WindowRef macWindow, bool floating, CDesktop* desktop, CDirector* director) override {
        CWindow::IWindowFromRef(macWindow, floating, desktop, director);
        // The port is filled in only when the base class left it null, so a port it has already
        // chosen is kept.
        if (!fMacPort) fMacPort = GetWindowPort(macWindow);
    }
    // The content's top-left at 0,0, whatever pane drew last.
    void Prepare() override {
        CWindow::Prepare();
        SetOrigin(0, 0);
    }
    // The area to draw is the bounding box of the port's visible region, which during an update is
    // cut down to what needs redrawing. Each pane gets that same box after it has been erased.
    void DrawContent() override {
        RgnHandle visible = NewRgn();
        GetPortVisibleRegion(GetWindowPort(GetMacWindow()), visible);
        Rect area;
        GetRegionBounds(visible, &area);
        DisposeRgn(visible);
        EraseRect(&area);
        // A window shown before it has any pane may have no list at all, as when SetUp shows it
        // before making the scroll pane.
        if (!fSubviews) return;
        for (long i = 1; i <= fSubviews->GetNumItems(); ++i)
            if (auto* pane = dynamic_cast<CPane*>(fSubviews->NthItem(i))) pane->DrawAll(&area);
        // The visible region comes back at the origin it was saved at.
        Prepare();
    }
};

// Rows of alternating colours, one every 10 pixels of contents, and a note
// of every area it drew (QuickDraw coordinates).
class RowsPanorama : public CPanorama {
public:
    // Notes the area before painting, so tests can count the draw calls and measure each one. They
    // clear the list first to drop what setting up drew.
    void Draw(Rect* area) override {
        drawn.push_back(*area);
        // Rounds the top down to a multiple of 10, for negative tops too: 37 gives 30, and -3
        // gives -3 - 7 = -10. Rows therefore keep their colours wherever the drawn area starts,
        // and a redrawn strip lines up with the bits that were moved.
        for (long top = area->top - ((area->top % 10) + 10) % 10; top < area->bottom; top += 10) {
            RGBColor c = (top / 10) % 2 ? RGBColor{0x3000, 0x6000, 0xC000} : RGBColor{0xFFFF, 0xE000, 0x8000};
            RGBForeColor(&c);
            Rect row{short(top), area->left, short(top + 10), area->right};
            PaintRect(&row);
        }
        // The foreground colour belongs to the port and would tint whatever is drawn there next,
        // so black is put back.
        RGBColor black{0, 0, 0};
        RGBForeColor(&black);
    }
    std::vector<Rect> drawn;
};

// Keys that reach the supervisor.
class KeyBureaucrat : public CBureaucrat {
public:
    // Ends the chain: the key is noted by its code and passed no further, so an entry here means
    // the view below declined the key.
    void DoKeyDown(char, Byte keyCode, EventRecord*) override { keys.push_back(keyCode); }
    std::vector<Byte> keys;
};

// A control template as the resource holds it, big-endian and zero wherever nothing is written.
// IScrollBar fails without one, so SetUp adds it before the pane makes its bars.
std::vector<UInt8> ScrollBarTemplate() {
    std::vector<UInt8> t(23, 0);
    WriteBE16(&t[4], 16);  // bottom
    WriteBE16(&t[6], 100); // right
    t[10] = 1;             // visible
    WriteBE16(&t[16], 16); // the classic bar; live where the system allows
    return t;
}

class ScrollPaneTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        if (!gUtilRgn) gUtilRgn = NewRgn();
        fResources.AddBytes('CNTL', CScrollBar::kTemplateID, ScrollBarTemplate());
        fDesktop = std::make_unique<CDesktop>();
        gDesktop = fDesktop.get();
        fRoot = std::make_unique<CDirectorOwner>(nullptr);
        gGopher = fRoot.get();
        auto* director = new CDirector(fRoot.get());
        fWindow = new PaneWindow;
        // The window is created hidden and shown only once the director knows it.
        fWindow->IWindowFromRef(NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, kWindowBounds),
                                false, fDesktop.get(), director);
        director->SetWindow(fWindow);
        fWindow->Show();
        fPane = new CScrollPane;
        fPane->IScrollPane(fWindow, director, kPaneWidth, kPaneHeight, kPanePlace, kPanePlace, sizFIXEDLEFT,
                           sizFIXEDTOP, true, true, true);
        fPane->Show();
        fPanorama = new RowsPanorama;
        // The panorama sits at 1,1, just within the pane's edge, and has exactly the span left by
        // the edge and the bars. The expected positions in the tests rely on this size.
        fPanorama->IPanorama(fPane, fPane, kSpanH, kSpanV, 1, 1, sizELASTIC, sizELASTIC);
        fPanorama->Show();
        fPane->InstallPanorama(fPanorama);
        fWindow->Update();
    }
    // The root goes first, while the desktop its windows were given still exists. The globals are
    // cleared last, so that no later test sees pointers to deleted objects.
    void TearDown() override {
        fRoot.reset();
        fDesktop.reset();
        gDesktop = nullptr;
        gGopher = nullptr;
        ModelTest::TearDown();
    }

    // Takes horizontal before vertical, while LongRect and LongPt list the vertical first; the
    // helpers here do the swap.
    void SetExtent(long h, long v) {
        LongRect bounds{0, 0, SInt32(v), SInt32(h)};
        fPanorama->SetBounds(&bounds);
    }
    LongPt FramePosition() const {
        long h, v;
        fPanorama->GetFramePosition(&h, &v);
        return LongPt{SInt32(v), SInt32(h)};
    }
    void ScrollTo(long h, long v) {
        LongPt to{SInt32(v), SInt32(h)};
        // Passing false leaves the screen as it was, so a test that looks at pixels must
        // invalidate and update the window itself.
        fPanorama->ScrollTo(&to, false);
    }
    // A global point of the window's content.
    static Point Global(short h, short v) { return Point{short(kWindowBounds.top + v), short(kWindowBounds.left + h)}; }
    // Clicks the bar at a point of its frame, as the window's dispatch would.
    static void ClickBar(CScrollBar* bar, Point framePt) { bar->DoClick(framePt, 0, 0); }

    TempResourceFile fResources;
    std::unique_ptr<CDesktop> fDesktop;
    std::unique_ptr<CDirectorOwner> fRoot;
    // Plain pointers that the fixture never deletes. A test that deletes one must not use it
    // afterwards.
    PaneWindow* fWindow = nullptr;
    CScrollPane* fPane = nullptr;
    RowsPanorama* fPanorama = nullptr;
};

// --- Keeping the bars in step

TEST_F(ScrollPaneTest, WideContentsGetABarUnitThatKeepsValuesIn16Bits) {
    // The horizontal range is 100000 - 183 = 99817. A unit of 3 would need bar values up to 33272,
    // above the 32767 that 16 bits hold, so the unit is 4 and the maximum 24954. The vertical
    // range of 867 fits with a unit of 1.
    SetExtent(100000, 1000);
    short hUnit, vUnit;
    fPane->GetBarUnits(&hUnit, &vUnit);
    EXPECT_EQ(hUnit, 4);
    EXPECT_EQ(vUnit, 1);
    EXPECT_EQ(fPane->GetHScrollBar()->GetMaxValue(), (100000 - kSpanH) / 4);
    EXPECT_EQ(fPane->GetVScrollBar()->GetMaxValue(), 1000 - kSpanV);
    ScrollTo(40000, 0);
    EXPECT_EQ(fPane->GetHScrollBar()->GetValue(), 10000);
}

TEST_F(ScrollPaneTest, ArrowStepsBelowTheBarUnitAreRaisedToIt) {
    // The steps are set while the unit is still 1, so it is the later change of extent that must
    // raise them. Vertically 69867 / 2 is still too large for 16 bits, hence 3. A step smaller
    // than the unit could leave the bar's value unchanged.
    fPane->SetSteps(1, 1);
    SetExtent(100000, 70000);
    short h, v;
    fPane->GetSteps(&h, &v);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(v, 3);
}

TEST_F(ScrollPaneTest, PanoramaBuiltWithASizeCoversItsFrame) {
    // No SetBounds has been called here: the bounds come from the size given to IPanorama, which
    // leaves nothing to scroll and a bar maximum of 0.
    LongRect bounds;
    fPanorama->GetBounds(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, kSpanH);
    EXPECT_EQ(bounds.bottom - bounds.top, kSpanV);
    EXPECT_EQ(fPane->GetHScrollBar()->GetMaxValue(), 0);
}

TEST_F(ScrollPaneTest, ScalesBelowTwoBecomeOne) {
    fPanorama->SetScales(0, -3);
    short h, v;
    fPanorama->GetScales(&h, &v);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 1);
}

// --- Scrolling by parts

struct PartCase {
    const char* name;
    bool vertical;
    // 20 and 21 are the arrows back and forward, 22 and 23 the pages back and forward, on either
    // axis.
    short part;
    long startAt;
    // Signed, in contents pixels, after clipping to the contents.
    long expectedMove;
};

class ScrollPartsTest : public ScrollPaneTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(ScrollPartsTest, PartScrollsWithinTheContents) {
    const PartCase& p = GetParam();
    // With 1000 pixels each way the last positions are 817 across and 867 down. A page is the span
    // less the overlap: 183 - 10 = 173 across, 133 - 20 = 113 down. Starting at 864, a page down
    // is cut to 3, and an arrow up from 4 moves 4 rather than the step of 7.
    SetExtent(1000, 1000);
    fPane->SetSteps(5, 7);
    fPane->SetOverlaps(10, 20);
    ScrollTo(p.vertical ? 0 : p.startAt, p.vertical ? p.startAt : 0);
    LongPt before = FramePosition();
    if (p.vertical)
        fPane->DoVertScroll(p.part);
    else
        fPane->DoHorizScroll(p.part);
    LongPt after = FramePosition();
    EXPECT_EQ(p.vertical ? after.v - before.v : after.h - before.h, p.expectedMove) << p.name;
    EXPECT_EQ(p.vertical ? after.h : after.v, 0) << "the other axis stays";
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ScrollPartsTest,
    ::testing::Values(PartCase{"right arrow", false, 21, 0, 5}, PartCase{"left arrow", false, 20, 100, -5},
                      PartCase{"page right", false, 23, 0, kSpanH - 10},
                      PartCase{"page left", false, 22, 500, -(kSpanH - 10)},
                      PartCase{"down arrow", true, 21, 0, 7}, PartCase{"page down", true, 23, 0, kSpanV - 20},
                      PartCase{"left at the start", false, 20, 0, 0}, PartCase{"page up at the start", true, 22, 0, 0},
                      PartCase{"right at the end", false, 21, 1000 - kSpanH, 0},
                      PartCase{"page down at the end", true, 23, 1000 - kSpanV, 0},
                      PartCase{"page down near the end", true, 23, 1000 - kSpanV - 3, 3},
                      PartCase{"arrow up near the start", true, 20, 4, -4}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so the
        // spaces are replaced.
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST_F(ScrollPaneTest, PagingWhenTheOverlapEqualsTheSpanStillMovesOneUnit) {
    SetExtent(1000, 1000);
    // Span less overlap is 0 here, which would leave the page parts dead; the page is raised to 1.
    // Two pages right reach 2, and one back returns to 1.
    fPane->SetOverlaps(kSpanH, kSpanV);
    fPane->DoVertScroll(23);
    EXPECT_EQ(FramePosition().v, 1);
    fPane->DoHorizScroll(23);
    fPane->DoHorizScroll(23);
    EXPECT_EQ(FramePosition().h, 2);
    fPane->DoHorizScroll(22);
    EXPECT_EQ(FramePosition().h, 1);
}

// --- Clicks on the bars

TEST_F(ScrollPaneTest, ArrowClickOnTheBarScrollsAStepAndMovesTheThumb) {
    SetExtent(1000, 1000);
    fPane->SetSteps(1, 9);
    CScrollBar* bar = fPane->GetVScrollBar();
    // The vertical bar ends where the size box begins, at 150 - 15 = 135, so 4 pixels before that
    // lies in the down arrow.
    short length = kPaneHeight - 15;
    // The presenter's global point and the frame point given to ClickBar must name the same spot:
    // one is what tracking sees of the mouse, the other where the click began.
    HeadlessPresenter::Click(Global(kPanePlace + kPaneWidth - 8, kPanePlace + length - 4));
    ClickBar(bar, Point{short(length - 4), 8});
    EXPECT_EQ(FramePosition().v, 9);
    EXPECT_EQ(bar->GetValue(), 9);
}

TEST_F(ScrollPaneTest, ThumbDraggedToTheEndLandsOnTheLastPosition) {
    SetExtent(100003, 1000);
    CScrollBar* bar = fPane->GetHScrollBar();
    Point thumb{8, 20}; // just right of the left arrow
    HeadlessPresenter::Drag(Global(kPanePlace + 20, kPanePlace + kPaneHeight - 8),
                            Global(kPanePlace + 400, kPanePlace + kPaneHeight - 8));
    ClickBar(bar, thumb);
    EXPECT_EQ(FramePosition().h, 100003 - kSpanH) << "the end exactly, though 4 units make one bar value";
    EXPECT_EQ(bar->GetValue(), bar->GetMaxValue());

    // This drag starts just left of the right arrow, where the first one left the thumb, so it
    // depends on that drag having reached the end.
    Point end{8, short(kPaneWidth - 15 - 20)};
    HeadlessPresenter::Drag(Global(kPanePlace + end.h, kPanePlace + kPaneHeight - 8),
                            Global(kPanePlace - 50, kPanePlace + kPaneHeight - 8));
    ClickBar(bar, end);
    EXPECT_EQ(FramePosition().h, 0);
    EXPECT_EQ(bar->GetValue(), 0);
}

TEST_F(ScrollPaneTest, ThumbDraggedHalfWayScrollsByBarValuesTimesTheUnit) {
    SetExtent(100003, 1000);
    CScrollBar* bar = fPane->GetHScrollBar();
    HeadlessPresenter::Drag(Global(kPanePlace + 20, kPanePlace + kPaneHeight - 8),
                            Global(kPanePlace + 40, kPanePlace + kPaneHeight - 8));
    ClickBar(bar, Point{8, 20});
    short value = bar->GetValue();
    // How far 20 pixels take the thumb depends on the bar's geometry, so only a value strictly
    // between the ends is asked for. The position must then be that value times the unit of 4.
    EXPECT_GT(value, 0);
    EXPECT_LT(value, bar->GetMaxValue());
    EXPECT_EQ(FramePosition().h, value * 4L);
}

// --- Scrolling the panorama

TEST_F(ScrollPaneTest, ScrollSmallerThanTheFrameRedrawsOnlyTheUncoveredStrip) {
    SetExtent(1000, 1000);
    // Drops the areas drawn during setup, so that the single entry expected below is the scroll's
    // own.
    fPanorama->drawn.clear();
    fPanorama->Scroll(0, 10, true);
    ASSERT_EQ(fPanorama->drawn.size(), 1u);
    Rect strip = fPanorama->drawn[0];
    EXPECT_EQ(strip.bottom - strip.top, 10);
    EXPECT_EQ(strip.right - strip.left, kSpanH);
    EXPECT_EQ(strip.bottom, 10 + kSpanV) << "the bottom of the frame, in the contents' coordinates";
    // The bits that moved up show the rows that were below them.
    CGrafPtr port = GetWindowPort(fWindow->GetMacWindow());
    short top = kPanePlace + 1;
    RGBColor first = GetPortPixel(port, short(top + 5), short(top + 5));
    EXPECT_GT(first.blue, first.red) << "a row of the second colour now at the top";
}

TEST_F(ScrollPaneTest, ScrollOfAFrameOrMoreRedrawsTheWholePane) {
    SetExtent(1000, 1000);
    fPanorama->drawn.clear();
    // A scroll by the full 133 leaves none of the old bits in view, so the whole frame from 133 to
    // 266 is drawn instead of a strip.
    fPanorama->Scroll(0, kSpanV, true);
    ASSERT_FALSE(fPanorama->drawn.empty());
    Rect all = fPanorama->drawn[0];
    EXPECT_EQ(all.bottom - all.top, kSpanV);
    EXPECT_EQ(all.top, kSpanV);
}

TEST_F(ScrollPaneTest, ScrollWithoutRedrawMovesOriginAndFrameTogether) {
    SetExtent(1000, 1000);
    long h0, v0;
    fPanorama->GetOrigin(&h0, &v0);
    // Origin and frame must shift by the same amount. If only one moved, the frame would map to
    // another place in the window than 11,11.
    fPanorama->Scroll(3, 4, false);
    long h1, v1;
    fPanorama->GetOrigin(&h1, &v1);
    EXPECT_EQ(h1 - h0, 3);
    EXPECT_EQ(v1 - v0, 4);
    LongRect frame;
    fPanorama->GetFrame(&frame);
    Rect wind;
    fPanorama->FrameToWindR(&frame, &wind);
    EXPECT_EQ(wind.left, kPanePlace + 1) << "the frame stays where it is in the window";
    EXPECT_EQ(wind.top, kPanePlace + 1);
}

TEST_F(ScrollPaneTest, AutoScrollStepsTowardsTheMouseWithinTheBounds) {
    SetExtent(1000, 1000);
    fPane->SetSteps(6, 6);
    // 50 pixels under the frame's bottom, yet the scroll is one step of 6, not the distance.
    LongPt below{kSpanV + 50, 20};
    EXPECT_TRUE(fPanorama->AutoScroll(&below));
    EXPECT_EQ(FramePosition().v, 6);
    // Vertically inside the frame, so only the horizontal direction asks for a scroll, and at
    // position 0 there is none to make.
    LongPt left{FramePosition().v + 10, -5};
    EXPECT_FALSE(fPanorama->AutoScroll(&left)) << "already at the left edge";
}

// --- Keys

TEST_F(ScrollPaneTest, HomeEndAndPageKeysScroll) {
    SetExtent(1000, 500);
    fPanorama->DoKeyDown(0, 119, nullptr); // End
    EXPECT_EQ(FramePosition().h, 1000 - kSpanH);
    EXPECT_EQ(FramePosition().v, 500 - kSpanV);
    fPanorama->DoKeyDown(0, 115, nullptr); // Home
    EXPECT_EQ(FramePosition().h, 0);
    EXPECT_EQ(FramePosition().v, 0);
    fPanorama->DoKeyDown(0, 121, nullptr); // Page Down
    // The pane's overlap is untouched here and a page comes to 132, one less than the span, so
    // Page Up lands exactly on 0 again.
    EXPECT_EQ(FramePosition().v, kSpanV - 1);
    fPanorama->DoKeyDown(0, 116, nullptr); // Page Up
    EXPECT_EQ(FramePosition().v, 0);
}

TEST(PanoramaKeys, WithoutScrollPaneTheScrollKeysAreConsumed) {
    KeyBureaucrat supervisor;
    CPanorama panorama;
    panorama.IBureaucrat(&supervisor);
    // The panorama has no scroll pane to move, but must still swallow these keys; only the
    // ordinary key afterwards may reach the supervisor.
    for (Byte key : {115, 119, 116, 121}) panorama.DoKeyDown(0, key, nullptr);
    EXPECT_TRUE(supervisor.keys.empty());
    panorama.DoKeyDown('a', 0, nullptr);
    EXPECT_EQ(supervisor.keys, std::vector<Byte>{0});
}

// --- Failures and links

TEST_F(ScrollPaneTest, MissingBarTemplateFails) {
    Handle barTemplate = GetResource('CNTL', CScrollBar::kTemplateID);
    // The fixture's pane made its bars in SetUp, so only the new bar misses the template. Once
    // removed, the handle no longer belongs to the resource file and has to be disposed of here.
    RemoveResource(barTemplate); // the handle is ours now
    DisposeHandle(barTemplate);
    auto* bar = new CScrollBar;
    try {
        bar->IScrollBar(fPane, fPane, VERTICAL, 50, 0, 0);
        ADD_FAILURE() << "no exception";
    } catch (const LException&) {
    }
    // The bar must be deletable even though its initialisation failed halfway.
    delete bar;
}

TEST_F(ScrollPaneTest, PanoramaDeletedFirstLeavesThePaneWithout) {
    // The panorama's destructor has to clear the pane's link. The fixture's own pointer dangles
    // from here on, and TearDown does not touch it.
    delete fPanorama;
    EXPECT_EQ(fPane->GetPanorama(), nullptr);
    fPane->DoVertScroll(21); // nothing to scroll, nothing dangling
    fPane->AdjustScrollMax();
}

// --- Pictures

void ExpectGolden(CWindow* window, const char* name) {
    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-scroll-" + std::to_string(getpid()) + ".png");
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window->GetMacWindow(), dump.c_str()), noErr);
    // Comes before the check for the compare tool, so pictures can be collected on a machine
    // without it. The variable must name an existing directory.
    if (const char* keep = std::getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(dump, std::filesystem::path(keep) / name,
                                   std::filesystem::copy_options::overwrite_existing);
    if (!golden::HaveCompare()) {
        std::filesystem::remove(dump);
        // Skipping returns from this helper only; the calling test goes on to its next picture,
        // though it is reported as skipped.
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    golden::Comparison result =
        golden::Compare(std::string(kavortest::SourceDir() + "/tests/framework/golden/") + name, dump);
    std::filesystem::remove(dump);
    EXPECT_EQ(result.differingPixels, "0") << name;
    EXPECT_EQ(result.status, 0) << name;
}

TEST_F(ScrollPaneTest, ActiveAndInactiveScrollPanePictures) {
    SetExtent(600, 400);
    ScrollTo(100, 35);
    // The whole 300 x 200 content is invalidated because ScrollTo did not redraw. At a vertical
    // position of 35 the top row is cut in half, which also shows up an error of a few pixels.
    Rect all{0, 0, 200, 300};
    InvalWindowRect(fWindow->GetMacWindow(), &all);
    fWindow->Update();
    ExpectGolden(fWindow, "scroll-pane-active.png");
    fWindow->Deactivate();
    fWindow->Update();
    ExpectGolden(fWindow, "scroll-pane-inactive.png");
}

// The bundle's own bar template and small grow icon: a pane of the program's
// resources gets live bars and a size box drawing 'SICN' 200.
TEST_F(ScrollPaneTest, TheBundlesTemplateAndSmallGrowIconServeAScrollPane) {
    short bundle = -1;
    // The file opened last is searched first, so GetResource now finds the bundle's template ahead
    // of the fixture's, which has 16 in the field read below.
    ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &bundle), noErr);
    Handle barTemplate = GetResource('CNTL', CScrollBar::kTemplateID);
    ASSERT_NE(barTemplate, nullptr);
    EXPECT_EQ(ReadBE16(*barTemplate + 16), 386);

    CSizeBox* box = fPane->GetSizeBox();
    ASSERT_NE(box, nullptr);
    box->SetDrawsSmallIcon(true);
    box->Refresh();
    fWindow->Update();
    LongRect frame;
    box->GetFrame(&frame);
    Rect r;
    box->FrameToWindR(&frame, &r);
    CGrafPtr port = GetWindowPort(fWindow->GetMacWindow());
    EXPECT_EQ(GetPortPixel(port, short(r.left + 1), short(r.top + 1)).red, 0) << "the small square's corner";
    EXPECT_EQ(GetPortPixel(port, short(r.left + 14), short(r.top + 14)).red, 0) << "the large square's corner";
    EXPECT_EQ(GetPortPixel(port, short(r.left + 3), short(r.top + 3)).red, 0xFFFF) << "inside the small square";
    // Closed only after the update, since the size box needs the icon from this file while
    // drawing.
    CloseResFile(bundle);
}

} // namespace
