// Classic pane trees inside a view: where the panes draw, how they follow
// the view's size and states, how clicks on the view's subviews reach them,
// and how their classic controls land in the view.
#include "HIViewFixture.h"
#include "TestViews.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/core/LException.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CRadioControl.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/views/CPane.h"
#include "src/hiview/views/CHIViewPane.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/views/CPaneHIView.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/attachments/HICControlFixerAttachment.h"
#include "src/hiview/views/TContainerView.h"
#include "src/hiview/views/TPaneView.h"

#include <functional>
#include <vector>

namespace {

// Holds a Rect's four edges in Rect's own order, with an equality and a printer, so that EXPECT_EQ
// can compare rectangles and show them. Mind the order when reading the tests: Rect4 takes x, y,
// width and height, so Rect4(20, 30, 100, 80) has the edges {30, 20, 110, 120}.
struct Edges {
    short top, left, bottom, right;
    friend bool operator==(const Edges&, const Edges&) = default;
};

Edges EdgesOf(const Rect& r) { return Edges{r.top, r.left, r.bottom, r.right}; }

// GoogleTest finds this operator through the argument's namespace and prints the edges with it
// when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Edges& e) {
    return out << "(" << e.top << ", " << e.left << ", " << e.bottom << ", " << e.right << ")";
}

// A classic pane that paints itself red and notes what reaches it.
class RecordingPane : public CPane {
public:
    // The enclosure doubles as the supervisor. Both sizings are elastic, so the pane's edges move
    // with those of its enclosure, which the resizing tests rely on.
    RecordingPane(CView* enclosure, short width, short height, short h, short v)
        : CPane(enclosure, enclosure, width, height, h, v, sizELASTIC, sizELASTIC) {
        SetWantsClicks(true);
    }

    // Copies the context during the drawing because it is set just for the length of an update:
    // the update test finds sCurrentCGContext null again afterwards.
    void DrawAll(Rect* area) override {
        fDrawn.push_back(EdgesOf(*area));
        fContextWhileDrawing = TPaneView::sCurrentCGContext;
        CPane::DrawAll(area);
    }
    void Draw(Rect* area) override {
        RGBColor red{0xFFFF, 0, 0};
        RGBForeColor(&red);
        PaintRect(area);
    }
    // Keeps the change of each edge, then lets the base class apply it, so a test can check the
    // delta and the resulting lengths together. Without the inherited call the pane would keep its
    // old size.
    void AdjustToEnclosure(const Rect* delta) override {
        fDeltas.push_back(EdgesOf(*delta));
        CPane::AdjustToEnclosure(delta);
    }
    // Reads gClicks at the moment of the click, since a later click changes that global. Position
    // and count are pushed together, so entries with the same index in the two vectors belong to
    // one click.
    void DoClick(Point hit, short, long) override {
        fClicks.push_back(hit);
        fClickCounts.push_back(gClicks);
    }
    // The event carries the global mouse position, unlike DoClick's point, which is in the pane's
    // coordinates. Answering true takes the drag, and then no DoClick follows; answering false
    // lets the click through.
    bool DoDrag(EventRecord* event, Point) override {
        fDragsFrom.push_back(event->where);
        return fTakesDrags;
    }

    std::vector<Edges> fDrawn;
    CGContextRef fContextWhileDrawing = nullptr;
    std::vector<Edges> fDeltas;
    std::vector<Point> fClicks;
    std::vector<short> fClickCounts;
    std::vector<Point> fDragsFrom;
    bool fTakesDrags = false;
};

// Compares the high bytes, because a QuickDraw colour has 16 bits per component and a pixel may
// keep fewer: 0xFF00 and 0xFFFF both count as full red.
bool IsRed(const RGBColor& c) { return (c.red >> 8) == 0xFF && (c.green >> 8) == 0 && (c.blue >> 8) == 0; }

// A pane view at x 20, y 30 in the window, 100 by 80, holding one pane that
// fills it.
class PaneViewTest : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        // Making the view also makes its root pane, so the root is fetched from the view's object
        // and not built here.
        fView = MakeView<TPaneView>(Rect4(20, 30, 100, 80));
        fPaneView = GetTViewFromControl<TPaneView>(fView, true);
        fRoot = fPaneView->GetHIViewPane();
        ASSERT_NE(fRoot, nullptr);
        // The root uses the window's coordinates, so a pane that is to fill the view starts at 20,
        // 30 and not at 0, 0.
        fPane = new RecordingPane(fRoot, 100, 80, 20, 30);
        // These are globals of the framework; resetting them keeps one test's clicks from being
        // taken as the start of a double click, or as a hit, in the next.
        gLastMouseDown = gLastMouseUp = EventRecord{};
        gLastViewHit = nullptr;
    }
    void TearDown() override {
        // Drops the handle before the base fixture takes the window down, so it does not go on
        // naming a view past that point.
        fView = CHIView::Null;
        HIViewTest::TearDown();
    }

    // A mouse-down as the view system hands it to the view that intercepts
    // clicks on its subviews; where: in the window.
    void Intercept(Point where, UInt32 clickCount, UInt32 kind = kEventMouseDown) {
        TCarbonEvent mouse(kEventClassMouse, kind);
        Rect content;
        GetWindowBounds(fWindow, kWindowContentRgn, &content);
        // The event carries the same spot twice, once on the screen and once in the window. With
        // the content's corner at left 100, top 50, a Point{50, 60} gives the global point x 160,
        // y 100. A Point's first member is v, its second h.
        HIPoint global = CGPointMake(where.h + content.left, where.v + content.top);
        HIPoint inWindow = CGPointMake(where.h, where.v);
        mouse.SetParameter(kEventParamMouseLocation, typeHIPoint, sizeof global, &global);
        mouse.SetParameter(kEventParamWindowMouseLocation, typeHIPoint, sizeof inWindow, &inWindow);
        mouse.SetParameter(kEventParamClickCount, clickCount);
        EXPECT_EQ(fPaneView->InterceptSubviewClick(nullptr, mouse), paramErr) << "the answer is never used";
    }

    CHIView fView;
    TPaneView* fPaneView = nullptr;
    CHIViewPane* fRoot = nullptr;
    RecordingPane* fPane = nullptr;
};

// The view covers x 20 to 119 and y 30 to 109; its right edge 120 and bottom edge 110 are already
// outside. The pixels tested are the first and last inside and their neighbours beyond the left,
// right and bottom edges.
TEST_F(PaneViewTest, AnUpdateOfTheViewIsDrawnWhereTheViewLiesInItsSuperview) {
    HIViewRender(fContent);
    CGrafPtr port = GetWindowPort(fWindow);
    EXPECT_TRUE(IsRed(GetPortPixel(port, 20, 30)));
    EXPECT_TRUE(IsRed(GetPortPixel(port, 119, 109)));
    EXPECT_FALSE(IsRed(GetPortPixel(port, 19, 30))) << "the panes stay inside the view";
    EXPECT_FALSE(IsRed(GetPortPixel(port, 120, 109)));
    EXPECT_FALSE(IsRed(GetPortPixel(port, 119, 110)));

    // Forgets the full drawing above, so that the one entry expected below can come just from the
    // partial update.
    fPane->fDrawn.clear();
    HIRect corner = Rect4(0, 0, 10, 10);
    HIViewSetNeedsDisplayInRect(fView, &corner, true);
    HIViewRender(fContent);
    ASSERT_EQ(fPane->fDrawn.size(), 1u);
    // The invalid corner is given in the view's coordinates and reaches the pane in the window's:
    // top 0 + 30, left 0 + 20, bottom 10 + 30, right 10 + 20.
    EXPECT_EQ(fPane->fDrawn[0], (Edges{30, 20, 40, 30}));
    EXPECT_NE(fPane->fContextWhileDrawing, nullptr) << "panes that draw with Core Graphics find the context";
    EXPECT_EQ(TPaneView::sCurrentCGContext, nullptr);
}

// The cases build on one another, so their order matters. The view starts at 20, 30 with 100 by
// 80, grows to 110 by 80, moves to 25, 37 and then loses 4 at the top, which leaves 41 as its top
// and 76 as its height. In the last case left 25.5 and right 135.75 drop to the whole points 25
// and 135, where they were before, so the deltas are zero though the view's frame did change.
TEST_F(PaneViewTest, ThePanesFollowEachEdgeOfTheView) {
    struct Case {
        const char* name;
        std::function<void()> change;
        Edges deltas;
        short width, height;
    } cases[] = {
        {"grows by 10 at its right edge", [&] { fView.SetFrame(Rect4(20, 30, 110, 80)); }, {0, 0, 0, 10}, 110, 80},
        {"moves", [&] { fView.MoveBy(5, 7); }, {7, 5, 7, 5}, 110, 80},
        {"shrinks from the top", [&] { fView.ResizeFrame(Rect{4, 0, 0, 0}); }, {4, 0, 0, 0}, 110, 76},
        {"a fraction of a point", [&] { fView.SetFrame(Rect4(25.5, 41, 110.25, 76)); }, {0, 0, 0, 0}, 110, 76},
    };
    for (const Case& c : cases) {
        fPane->fDeltas.clear();
        c.change();
        // One change of the view must give exactly one adjustment, even when the delta is zero.
        ASSERT_EQ(fPane->fDeltas.size(), 1u) << c.name;
        EXPECT_EQ(fPane->fDeltas[0], c.deltas) << c.name;
        short width = 0, height = 0;
        fPane->GetLengths(&width, &height);
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
    }
}

// Each state is first taken away and then given back, so the second check cannot pass on a value
// that never changed.
TEST_F(PaneViewTest, ThePanesTakeTheViewsEnabledAndActiveStates) {
    fView.Disable();
    EXPECT_FALSE(fPane->GetEnabled());
    fView.Enable();
    EXPECT_TRUE(fPane->GetEnabled());
    fView.Deactivate();
    EXPECT_FALSE(fPane->IsActive());
    fView.Activate();
    EXPECT_TRUE(fPane->IsActive());
}

TEST_F(PaneViewTest, TheRootCoversTheViewsFrameAndTheWindowsPort) {
    // The fractions are dropped from the edges, not from the size: the right edge 20.75 + 100
    // becomes 120 and the bottom 30.5 + 80 becomes 110. Left and top become 20 and 30, so the root
    // is still 100 by 80.
    fView.SetFrame(Rect4(20.75, 30.5, 100, 80));
    LongRect interior{}, aperture{}, frame{};
    fRoot->GetInterior(&interior);
    fRoot->GetAperture(&aperture);
    fRoot->GetFrame(&frame);
    EXPECT_EQ(interior.top, 30);
    EXPECT_EQ(interior.left, 20);
    EXPECT_EQ(interior.bottom, 110);
    EXPECT_EQ(interior.right, 120);
    EXPECT_EQ(aperture.left, interior.left);
    EXPECT_EQ(aperture.bottom, interior.bottom);
    EXPECT_EQ(frame.top, 30) << "the frame is the view's, not the window's corner down to the view";
    EXPECT_EQ(frame.left, 20);
    EXPECT_EQ(frame.bottom, 110);
    EXPECT_EQ(frame.right, 120);
    EXPECT_EQ(fRoot->GetMacPort(), GetWindowPort(fWindow));
    EXPECT_EQ(fPane->GetMacPort(), GetWindowPort(fWindow));
}

// A list in a window built of views sits in a pane fitted to the root's
// frame or to its interior: either way it must cover the view and no more,
// or its first rows fall above the view, where nothing of them is seen.
TEST_F(PaneViewTest, APaneFittedToTheRootLiesOnTheView) {
    struct Case {
        const char* name;
        void (CPane::*fit)(bool, bool);
    } cases[] = {{"to its frame", &CPane::FitToEnclFrame}, {"to its interior", &CPane::FitToEnclosure}};
    for (const Case& c : cases) {
        // Starts small and at the window's corner, away from the view, so the fit has to both move
        // and resize the pane to pass.
        auto* fitted = new RecordingPane(fRoot, 10, 10, 0, 0);
        (fitted->*c.fit)(true, true);
        LongRect frame{};
        fitted->GetFrame(&frame);
        // GetFrame answers in the pane's own coordinates; the conversion to the enclosure's makes
        // them comparable with the view's place in the window.
        fitted->FrameToEnclR(&frame);
        EXPECT_EQ((Edges{short(frame.top), short(frame.left), short(frame.bottom), short(frame.right)}),
                  (Edges{30, 20, 110, 120}))
            << c.name;
        // Removes the pane before the next case, so the root does not collect fitted panes.
        delete fitted;
    }
}

TEST_F(PaneViewTest, APaneInvalidatesThroughTheView) {
    // Rendering clears what the setup left invalid; otherwise the first expectation would hold
    // without the root doing anything.
    HIViewRender(fContent);
    ASSERT_FALSE(HIViewGetNeedsDisplay(fView));
    fRoot->SetNeedsDisplay(true);
    EXPECT_TRUE(HIViewGetNeedsDisplay(fView));
    fRoot->SetNeedsDisplay(false);
    EXPECT_FALSE(HIViewGetNeedsDisplay(fView));
}

TEST_F(PaneViewTest, AClickOnASubviewOfTheViewReachesThePaneUnderIt) {
    // A view in the pane view, as a classic control's would be.
    MakeView<TContainerView>(Rect4(10, 10, 20, 10), fView);
    // On the Mac the first click in an inactive window ordinarily goes to bringing it forward, so
    // the test insists on an active one before it clicks.
    ASSERT_TRUE(IsWindowActive(fWindow));
    Rect content;
    GetWindowBounds(fWindow, kWindowContentRgn, &content);
    // The subview lies at x 30 to 50 and y 40 to 50 in the window, so the click at h 35, v 45
    // falls on it. Less the pane's origin of 20, 30 that is 15, 15.
    HeadlessPresenter::Click(Point{short(content.top + 45), short(content.left + 35)});
    EventRecord event;
    // The click is only queued at first; it is delivered while this loop takes events, until none
    // is left.
    while (WaitNextEvent(everyEvent, &event, 0, nullptr)) {
    }
    ASSERT_EQ(fPane->fClicks.size(), 1u);
    EXPECT_EQ(fPane->fClicks[0].h, 15) << "in the pane's own coordinates";
    EXPECT_EQ(fPane->fClicks[0].v, 15);
    EXPECT_EQ(gLastMouseDown.where.h, 35) << "the click is the framework's last mouse-down, in the window";
    EXPECT_EQ(gLastMouseDown.where.v, 45);
}

// A click on the view's own area, where no subview lies, reaches the pane
// under it as well; a click beside the view does not.
TEST_F(PaneViewTest, AClickOnTheViewItselfReachesThePaneUnderIt) {
    // Points are written v first: {45, 35} is h 35, v 45. The corner {30, 20} shows that the
    // view's first row and column belong to it, and h 10 in the last case lies left of the view's
    // edge at 20.
    struct Case {
        const char* name;
        Point inWindow;
        bool reaches;
        Point inPane;
    } cases[] = {
        {"on the view", {45, 35}, true, {15, 15}},
        {"at the view's corner", {30, 20}, true, {0, 0}},
        {"beside the view", {45, 10}, false, {}},
    };
    Rect content;
    GetWindowBounds(fWindow, kWindowContentRgn, &content);
    for (const Case& c : cases) {
        fPane->fClicks.clear();
        HeadlessPresenter::Click(Point{short(content.top + c.inWindow.v), short(content.left + c.inWindow.h)});
        EventRecord event;
        while (WaitNextEvent(everyEvent, &event, 0, nullptr)) {
        }
        if (!c.reaches) {
            EXPECT_TRUE(fPane->fClicks.empty()) << c.name;
            // A click that missed has no position to compare, and indexing the empty vector would
            // be out of range.
            continue;
        }
        ASSERT_EQ(fPane->fClicks.size(), 1u) << c.name;
        EXPECT_EQ(fPane->fClicks[0].h, c.inPane.h) << c.name;
        EXPECT_EQ(fPane->fClicks[0].v, c.inPane.v) << c.name;
    }
}

// Sends the two mouse-downs of a double click at one place, with the click counts 1 and 2 that the
// system would give them. The pane must find the same number in gClicks when it is clicked.
TEST_F(PaneViewTest, TheSecondClickOfADoubleClickReachesThePaneAsOne) {
    struct Case {
        UInt32 clickCount;
        short counted;
    } cases[] = {{1, 1}, {2, 2}};
    for (const Case& c : cases) {
        Intercept(Point{50, 60}, c.clickCount);
        ASSERT_FALSE(fPane->fClickCounts.empty());
        EXPECT_EQ(fPane->fClickCounts.back(), c.counted) << c.clickCount;
    }
}

// The drag is offered before the click. The pane first takes it and gets no click, then declines
// it and gets one, so a single click after two mouse-downs proves that the first left none.
TEST_F(PaneViewTest, APaneThatTakesTheDragHasNoClick) {
    fPane->fTakesDrags = true;
    Intercept(Point{50, 60}, 1);
    ASSERT_EQ(fPane->fDragsFrom.size(), 1u);
    Rect content;
    GetWindowBounds(fWindow, kWindowContentRgn, &content);
    EXPECT_EQ(fPane->fDragsFrom[0].h, content.left + 60) << "the drag starts from the global mouse";
    EXPECT_EQ(fPane->fDragsFrom[0].v, content.top + 50);
    EXPECT_TRUE(fPane->fClicks.empty());

    fPane->fTakesDrags = false;
    Intercept(Point{50, 60}, 1);
    EXPECT_EQ(fPane->fClicks.size(), 1u);
}

// Sends a mouse-up through the same entry point, which must give the same answer but offer the
// panes neither a drag nor a click.
TEST_F(PaneViewTest, OnlyAMouseDownGoesToThePanes) {
    Intercept(Point{50, 60}, 1, kEventMouseUp);
    EXPECT_TRUE(fPane->fDragsFrom.empty());
    EXPECT_TRUE(fPane->fClicks.empty());
}

TEST_F(PaneViewTest, AClassicControlInTheTreeLandsInTheViewWithItsFixer) {
    auto* button = new CButton;
    // The numbers are width, height, h and v, so the button covers h 30 to 90 and v 40 to 60 in
    // the window.
    button->INewButton(60, 20, 30, 40, "In", true, pushButProc, fRoot, fRoot, 0, 0, 1);
    ControlRef control = button->GetMacControl();
    EXPECT_EQ(HIViewGetSuperview(control), fView.Get());
    EXPECT_NE(HIViewAttachment::GetHIViewAttachmentFromControlBySignature(control,
                                                                         HICControlFixerAttachment::kSignature),
              nullptr);
    HIRect frame;
    HIViewGetFrame(control, &frame);
    EXPECT_EQ(frame.origin.x, 10) << "30 in the window, 20 in from the view's left";
    EXPECT_EQ(frame.origin.y, 10);
    EXPECT_EQ(CHIViewPane::GetHIViewPaneForPane(button), fRoot);

    // This pane has no enclosure, so there is no root to be found above it and the answer is null.
    CPane outside;
    EXPECT_EQ(CHIViewPane::GetHIViewPaneForPane(&outside), nullptr);
}

// The framework places a classic control in the window's coordinates; the
// control must land where its pane goes, not offset by the view's place.
TEST_F(PaneViewTest, AClassicControlMovedOrSizedInTheTreeStaysOnItsPane) {
    auto* button = new CButton;
    button->INewButton(60, 20, 30, 40, "In", true, pushButProc, fRoot, fRoot, 0, 0, 1);
    ControlRef control = button->GetMacControl();
    const Rect grow{0, 0, 4, 6};
    const Rect growUpAndLeft{-3, -2, 0, 0};
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"moved", [&] { button->Offset(5, 7, false); }},
        {"grown", [&] { button->ChangeSize(&grow, false); }},
        {"moved back, redrawn", [&] { button->Offset(-5, -7, true); }},
        {"grown at its top left", [&] { button->ChangeSize(&growUpAndLeft, true); }},
    };
    for (const Case& c : cases) {
        c.change();
        LongRect interior{};
        button->GetInterior(&interior);
        Rect pane{};
        button->FrameToWindR(&interior, &pane);
        HIRect frame;
        HIViewGetFrame(control, &frame);
        HIViewConvertRect(&frame, fView, fContent);
        EXPECT_EQ(EdgesOf(Rect{short(frame.origin.y), short(frame.origin.x), short(CGRectGetMaxY(frame)),
                               short(CGRectGetMaxX(frame))}),
                  EdgesOf(pane))
            << c.name;
    }
}

// Stands in as a button's supervisor and keeps the commands it is sent, passing none on.
class CommandRecorder : public CBureaucrat {
public:
    void DoCommand(long command) override { fCommands.push_back(command); }
    std::vector<long> fCommands;
};

// The click at h 60, v 50 hits the middle of the button. Both the classic control and the pane
// tree could answer it, so the test compares the whole list of commands: a second one would fail
// it as surely as none.
TEST_F(PaneViewTest, AClickOnAClassicButtonInTheTreeSendsItsCommandOnce) {
    constexpr long kWriteCommand = 1200;
    CommandRecorder recorder;
    auto* button = new CButton;
    button->INewButton(60, 20, 30, 40, "Write", true, pushButProc, fRoot, &recorder, 0, 0, 1);
    button->SetClickCmd(kWriteCommand);
    SelectWindow(fWindow);
    Rect content;
    GetWindowBounds(fWindow, kWindowContentRgn, &content);
    HeadlessPresenter::Click(Point{short(content.top + 50), short(content.left + 60)});
    EventRecord event;
    while (WaitNextEvent(everyEvent, &event, 0, nullptr)) {
    }
    EXPECT_EQ(recorder.fCommands, std::vector<long>{kWriteCommand});
    // The recorder is a local that goes away when the test ends, earlier than the view and its
    // panes, so the button that refers to it has to go first.
    delete button;
}

// Switching on the second button must switch off the first. They share the root as enclosure and
// supervisor and are given no other link.
TEST_F(PaneViewTest, RadioButtonsOfOneTreeAreOneGroup) {
    auto* audio = new CRadioControl;
    audio->INewRadioControl(80, 20, 30, 40, "Audio", true, fRoot, fRoot);
    auto* data = new CRadioControl;
    data->INewRadioControl(80, 20, 30, 70, "Data", true, fRoot, fRoot);
    audio->SetValue(1);
    data->SetValue(1);
    EXPECT_EQ(audio->GetValue(), 0);
    EXPECT_EQ(data->GetValue(), 1);
}

// The handle accepts a view by the object behind it: a pane view yields its root, while a view of
// another class and the plain content view make the constructor throw.
TEST_F(PaneViewTest, ThePaneHandleLeadsOnlyFromAPaneView) {
    EXPECT_EQ(CPaneHIView(fView).GetHIViewPane(), fRoot);
    struct Case {
        const char* name;
        CHIView view;
    } cases[] = {
        {"another registered view", MakeView<TOtherView>(Rect4(0, 0, 10, 10))},
        {"the content view", fContent},
    };
    for (const Case& c : cases) EXPECT_THROW(CPaneHIView{c.view}, LException) << c.name;
}

// A root made on its own has no view, so asking for the view and binding to its edges must both
// throw the nil-object error. ADD_FAILURE is reached just when a call returns normally.
TEST(CHIViewPane, WithoutAViewThereIsNothingToBind) {
    CHIViewPane root;
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { root.GetEmbeddingCHIView(); }, [&] { root.Bind(0, 3); }}) {
        try {
            call();
            ADD_FAILURE() << "no throw";
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), kNilObjectErr);
        }
    }
}

// Uses the plain fixture, because the supervisor is chosen while the pane view is being made and
// PaneViewTest would already have made one.
TEST_F(HIViewTest, APaneTreeTakesTheNibDialogBeingBuiltOrElseTheApplicationAsSupervisor) {
    CApplication application;
    CNibDialog dialog;
    struct Case {
        const char* name;
        CNibDialog* fetal;
        CBureaucrat* supervisor;
    } cases[] = {
        {"no nib dialog being built", nullptr, &application},
        {"a nib dialog being built", &dialog, &dialog},
    };
    for (const Case& c : cases) {
        CNibDialog::sFetalNibDialog = c.fetal;
        CHIView view = MakeView<TPaneView>(Rect4(0, 0, 10, 10));
        // Cleared at once, so that no later view takes this dialog. The check that follows still
        // expects the dialog, which shows that the root took its supervisor while it was made.
        CNibDialog::sFetalNibDialog = nullptr;
        EXPECT_EQ(GetTViewFromControl<TPaneView>(view, true)->GetHIViewPane()->GetSupervisor(), c.supervisor)
            << c.name;
        // Gone before its supervisor.
        view.RemoveFromSuperview();
        CFRelease(view.Get());
    }
}

} // namespace
