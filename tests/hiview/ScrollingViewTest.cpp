/*
 * Checks a scrolling view that sits in a container inside the system's scroll view: how the three
 * are laid out, how the content scrolls, and which of them draws background, border and drag
 * hilite. The scroll position is the content's frame origin negated, so the tests move either one
 * and compare it with the other. Scrolling starts from the content's own calls or from scroll-to
 * events sent to the container, and info-changed events keep the scroll bar in step. A recording
 * subclass notes invalidations and background drawing before passing them on. Clicks take effect
 * only once events are pumped.
 */
#include "HIViewFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/views/TScrollingView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// A scrolling view that counts what it invalidates and keeps where it was
// asked to draw the scrolling area's background.
class TRecordingScrollingView : public TScrollingView {
public:
    // HIObject classes are registered under their ID, so the recording class carries one of its
    // own.
    static constexpr const char* kClassID = "com.melvo.kavor.test.TRecordingScrollingView";

    using TScrollingView::TScrollingView;

    // Counts first and then invalidates as usual, so the tests that read pixels still see the
    // change drawn.
    void InvalidateScrollingView() override {
        ++fInvalidated;
        TScrollingView::InvalidateScrollingView();
    }
    // Keeps the rectangle the caller asked for, which tells whose area was meant: the container's
    // visible part or the view's own bounds.
    void DrawScrollContainerBackground(RgnHandle region, CGContextRef context, const HIRect& rect) override {
        fBackgrounds.push_back(rect);
        TScrollingView::DrawScrollContainerBackground(region, context, rect);
    }

    int fInvalidated = 0;
    std::vector<HIRect> fBackgrounds;
};

constexpr THIViewID kContentID{'Test', 1};
// The vertical bar takes its thickness from the right of the 200 points; the container gets what
// is left.
constexpr CGFloat kShownWidth = 200 - kHIScrollBarThickness;

// Exact comparison is enough here, because the frames tested are set from whole points and the
// bar's thickness, with no rounding between.
bool Same(const HIRect& a, const HIRect& b) { return CGRectEqualToRect(a, b); }
std::string Show(const HIRect& r) {
    return std::to_string(r.origin.x) + "," + std::to_string(r.origin.y) + " " + std::to_string(r.size.width) + "x" +
           std::to_string(r.size.height);
}
// Negative zero compares equal to zero, so the sign bit has to be looked at as well.
bool PlainZero(CGFloat value) { return value == 0 && !std::signbit(value); }

// A 200 by 100 pane in the window's content that holds the scroll view of
// a recording scrolling view; the window is in front, so clicks reach it.
class ScrollingViews : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        // The activation is pumped through before any view is made, so a test's first click is not
        // spent on it.
        SelectWindow(fWindow);
        Pump();
        fParent = MakeView<TContainerView>(Rect4(20, 20, 200, 100));
        fObject = TScrollingView::CreateScrollingView<TRecordingScrollingView>(fParent, kContentID);
        // Creation returns just the innermost object. The two views around it are found by going
        // up: the content's superview is the container, and the container's is the scroll view.
        fView = fObject->GetCHIView();
        fContainerView = fView.GetSuperview();
        fContainer = GetTViewFromControl<TScrollContainerView>(fContainerView, true);
        fScroll = fContainerView.GetSuperview();
    }
    void TearDown() override {
        fParent = fView = fContainerView = fScroll = CHIView::Null;
        HIViewTest::TearDown();
    }

    // Delivers waiting events until none is left. The limit of 50 keeps a test from hanging if
    // handling one event goes on producing others.
    static void Pump() {
        EventRecord event;
        for (int i = 0; i < 50 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
        }
    }

    // Changes the height alone. The origin stays, so a scrolled view keeps its position even when
    // it becomes too short for it, which the gap-closing cases need.
    void SetHeight(CGFloat height) {
        HIRect frame = fView.Frame();
        frame.size.height = height;
        fView.SetFrame(frame);
    }
    // A frame origin of -200 means that the content is shown from 200 down.
    CGFloat ShownFrom() const { return -fView.Frame().origin.y; }

    // Sends the container the event a scroll bar would cause, leaving the parameter out when
    // origin is null. Propagation is off, so the status returned is the container's own and not
    // that of a view further up.
    OSStatus RequestScrollTo(const HIPoint* origin) {
        TCarbonEvent event(kEventClassScrollable, kEventScrollableScrollTo);
        if (origin) event.SetParameter(kEventParamOrigin, *origin);
        return SendEventToEventTargetWithOptions(event.GetEventRef(), fContainerView.GetEventTarget(),
                                                 kEventTargetDontPropagate);
    }

    // Converts from the view to the window (a null target), adds the content's global corner and
    // clicks there. Pumping before the return means that callers can read the result at once.
    void ClickIn(const CHIView& view, CGFloat x, CGFloat y) {
        HIPoint p = CGPointMake(x, y);
        HIViewConvertPoint(&p, view, nullptr);
        Rect bounds;
        GetWindowBounds(fWindow, kWindowContentRgn, &bounds);
        HeadlessPresenter::Click(Point{SInt16(bounds.top + p.y), SInt16(bounds.left + p.x)});
        Pump();
    }

    // Takes the first subview of the scroll view that is not the container, or the null handle if
    // there is none, which the caller has to check.
    CHIView Bar() const {
        for (CHIView v = fScroll.GetFirstSubview(); !v.IsNull(); v = v.GetNextView())
            if (!(v == fContainerView)) return v;
        return CHIView::Null;
    }

    RGBColor PixelAt(const CHIView& view, CGFloat x, CGFloat y) const {
        // Draws the whole window first, so that the pixel read reflects changes that were only
        // marked as invalid.
        HIViewRender(HIViewGetRoot(fWindow));
        HIPoint p = CGPointMake(x, y);
        HIViewConvertPoint(&p, view, nullptr);
        return GetPortPixel(GetWindowPort(fWindow), SInt16(p.x), SInt16(p.y));
    }
    static bool White(const RGBColor& c) { return c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF; }
    // Border pixels need not have an exact shade; below three quarters of full in each component
    // counts as dark, and white cannot pass.
    static bool Dark(const RGBColor& c) { return c.red < 0xC000 && c.green < 0xC000 && c.blue < 0xC000; }
    static bool Red(const RGBColor& c) { return c.red > 0xF000 && c.green < 0x1000 && c.blue < 0x1000; }

    CHIView fParent, fView, fContainerView, fScroll;
    TRecordingScrollingView* fObject = nullptr;
    TScrollContainerView* fContainer = nullptr;
};

// Counts the scroll view's info-changed events and lets the scroll view
// have them.
class InfoChangedCounter : public LEventHandler {
public:
    explicit InfoChangedCounter(const CHIView& scrollView) {
        Install(scrollView.GetEventTarget(), kEventClassScrollable, kEventScrollableInfoChanged);
    }
    int fCount = 0;

protected:
    // Answers as if it had not handled the event, so the event goes on to the handlers installed
    // before this one.
    OSStatus DoEvent(EventHandlerCallRef, EventRef) override {
        ++fCount;
        return eventNotHandledErr;
    }
};

TEST_F(ScrollingViews, OneCallNestsAScrollViewAContainerAndTheContent) {
    EXPECT_EQ(fView.GetHIViewID(), kContentID);
    EXPECT_EQ(fContainerView.GetHIViewID(), TScrollContainerView::kContainerID);
    EXPECT_EQ(fScroll.GetHIViewID(), TScrollingView::kScrollViewID);
    EXPECT_EQ(fScroll.GetControlKind().kind, UInt32(kControlKindHIScrollView));
    EXPECT_TRUE(fScroll.GetSuperview() == fParent);
    EXPECT_TRUE(fContainer->GetScrollingSubView() == fView);
    EXPECT_EQ(fContainer->GetScrollingViewObject(), fObject);
    for (const CHIView& v : {fScroll, fContainerView, fView}) {
        EXPECT_TRUE(v.IsVisible());
    }
    struct Case {
        const char* what;
        CHIView view;
        HIRect frame;
    } before[] = {
        {"scroll view", fScroll, Rect4(0, 0, 200, 100)},
        {"container", fContainerView, Rect4(0, 0, kShownWidth, 100)},
    };
    for (const Case& c : before) EXPECT_TRUE(Same(c.view.Frame(), c.frame)) << c.what << " " << Show(c.view.Frame());
    // The content starts unscrolled and as tall as the container, so there is nothing to scroll
    // yet.
    EXPECT_EQ(fView.Frame().origin.y, 0);
    EXPECT_EQ(fView.Frame().size.height, 100);
    // Made in a window's content view, the scroll view grows with the window
    // and lays its container out again; the content keeps its height.
    auto* filling = TScrollingView::CreateScrollingView<TRecordingScrollingView>(fContent, THIViewID{'Test', 2});
    CHIView content = filling->GetCHIView(), container = content.GetSuperview(), scroll = container.GetSuperview();
    EXPECT_TRUE(Same(scroll.Frame(), Rect4(0, 0, 400, 300))) << Show(scroll.Frame());
    // Grows the window from 400 by 300 to 450 by 340. Scroll view and container must both follow,
    // the container still less by the bar's thickness.
    SizeWindow(fWindow, 450, 340, true);
    Case after[] = {
        {"scroll view", scroll, Rect4(0, 0, 450, 340)},
        {"container", container, Rect4(0, 0, 450 - kHIScrollBarThickness, 340)},
    };
    for (const Case& c : after) EXPECT_TRUE(Same(c.view.Frame(), c.frame)) << c.what << " " << Show(c.view.Frame());
    EXPECT_EQ(content.Frame().size.height, 300);
}

// The frame's origin is the negated position, and negating 0.0 gives -0.0. The cases reach zero
// from other positions, on both axes together and on one at a time: {0, 250} returns x to zero,
// {12, 0} returns y.
TEST_F(ScrollingViews, ScrollingToZeroLeavesNoNegativeZero) {
    SetHeight(1000);
    struct Case {
        CGPoint to;
    } cases[] = {{{30, 40}}, {{0, 0}}, {{0, 250}}, {{12, 0}}, {{0, 0}}};
    for (const Case& c : cases) {
        fObject->ScrollTo(c.to);
        HIPoint origin = fView.Frame().origin;
        CGPoint position = fObject->GetScrollPosition();
        // The container's answer is the one the system's scroll view asks for, so it must agree
        // with the view's own position.
        HIPoint told = fContainer->GetScrollableOrigin();
        EXPECT_EQ(origin.x, -c.to.x);
        EXPECT_EQ(origin.y, -c.to.y);
        for (CGFloat v : {position.x, told.x}) {
            EXPECT_EQ(v, c.to.x);
        }
        for (CGFloat v : {position.y, told.y}) {
            EXPECT_EQ(v, c.to.y);
        }
        // An equality check passes for -0.0 too, so the axes at zero get this second look at the
        // frame, the view and the container.
        if (c.to.x == 0) {
            for (CGFloat v : {origin.x, position.x, told.x}) EXPECT_TRUE(PlainZero(v));
        }
        if (c.to.y == 0) {
            for (CGFloat v : {origin.y, position.y, told.y}) EXPECT_TRUE(PlainZero(v));
        }
    }
}

// Each axis is limited by itself: the request {7, -3} scrolls 7 across and takes -3 as 0, which
// gives the frame origin {-7, 0}.
TEST_F(ScrollingViews, ScrollRequestsTakeNegativeOriginsAsZero) {
    SetHeight(1000);
    struct Case {
        HIPoint request;
        HIPoint origin;
    } cases[] = {
        {{-5, -20}, {0, 0}}, {{0, 120}, {0, -120}}, {{7, -3}, {-7, 0}}, {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Starts away from zero on both axes; a request that was ignored would leave the origin at
        // {-3, -33} and fail.
        fObject->ScrollTo(CGPointMake(3, 33));
        EXPECT_EQ(RequestScrollTo(&c.request), noErr);
        HIPoint origin = fView.Frame().origin;
        EXPECT_EQ(origin.x, c.origin.x);
        EXPECT_EQ(origin.y, c.origin.y);
        if (c.origin.x == 0) {
            EXPECT_FALSE(std::signbit(origin.x));
        }
        if (c.origin.y == 0) {
            EXPECT_FALSE(std::signbit(origin.y));
        }
    }
    // A request without an origin moves nothing and says why.
    EXPECT_EQ(RequestScrollTo(nullptr), eventParameterNotFoundErr);
    // The last case above left the content at zero, so zero here means that it has not moved.
    EXPECT_EQ(fView.Frame().origin.y, 0);
}

// The count goes up for a new height and for ScrollTo, which the scroll view could not know of
// otherwise. It stays for a scroll-to request, since the container is then doing what it was asked
// to.
TEST_F(ScrollingViews, TheScrollViewHearsOfChangesMadeByOthersButNotOfTheContainersOwnScrolling) {
    InfoChangedCounter counter(fScroll);
    SetHeight(1000);
    EXPECT_EQ(counter.fCount, 1);
    HIPoint to = CGPointMake(0, 200);
    EXPECT_EQ(RequestScrollTo(&to), noErr);
    // Shows that the request did scroll; without this the unchanged count below would prove
    // nothing.
    EXPECT_EQ(ShownFrom(), 200);
    EXPECT_EQ(counter.fCount, 1);
    fObject->ScrollTo(CGPointMake(0, 300));
    EXPECT_EQ(counter.fCount, 2);
    // Taken out, the view is the container's no longer and tells nobody.
    CHIView view = fView;
    view.RemoveFromSuperview();
    EXPECT_TRUE(fContainer->GetScrollingSubView().IsNull());
    EXPECT_EQ(fContainer->GetScrollingViewObject(), nullptr);
    // The container has let the view go, so moving it must leave the count at 2.
    view.MoveBy(0, 10);
    EXPECT_EQ(counter.fCount, 2);
    // Clears the fixture's handle before the release, so that teardown does not meet a view that
    // is gone.
    fView = CHIView::Null;
    CFRelease(view.Get());
}

// The system scroll view's bar shows the content and moves it through the
// container: it asks for the sizes, hears of changes and sends scroll-to.
TEST_F(ScrollingViews, TheScrollBarFollowsAndMovesTheContent) {
    CHIView bar = Bar();
    ASSERT_FALSE(bar.IsNull());
    // The bar's maximum is the content's height less the 100 points shown: 100 - 100 = 0 now, 900
    // at a height of 1000, and 300 at 400.
    EXPECT_EQ(bar.GetMaximum(), 0);
    SetHeight(1000);
    EXPECT_EQ(bar.GetMaximum(), 900);
    ClickIn(fScroll, 200 - kHIScrollBarThickness / 2, 100 - 8); // the down arrow: one line
    EXPECT_EQ(ShownFrom(), 16);
    EXPECT_EQ(bar.GetValue(), 16);
    fObject->ScrollToBottom();
    EXPECT_EQ(bar.GetValue(), 900);
    // The same arrow again, now at the end of the range: the position stays at 900 and does not go
    // to 916.
    ClickIn(fScroll, 200 - kHIScrollBarThickness / 2, 100 - 8);
    EXPECT_EQ(ShownFrom(), 900);
    SetHeight(400);
    EXPECT_EQ(bar.GetMaximum(), 300);
}

// Each case sets height and position itself, so the order does not matter; a shortenTo of 0 leaves
// the height alone. The bottom is the height less the 100 shown, but not less than 0: 1000 gives
// 900, and 80 gives 0. Shortened from 1000 to 500 while at 900, the content ends above the shown
// area, and ScrollIntoView brings it back to 500 - 100 = 400.
TEST_F(ScrollingViews, ScrollingToTheEndsAndClosingGaps) {
    using Op = std::function<void(TScrollingView*)>;
    Op bottom = [](TScrollingView* v) { v->ScrollToBottom(); };
    Op intoView = [](TScrollingView* v) { v->ScrollIntoView(); };
    Op top = [](TScrollingView* v) { v->ScrollToTop(); };
    struct Case {
        const char* what;
        CGFloat height;
        CGPoint at;
        CGFloat shortenTo;
        Op op;
        CGPoint expected;
    } cases[] = {
        {"bottom of a tall view", 1000, {0, 0}, 0, bottom, {0, 900}},
        {"bottom of a short view", 80, {0, 0}, 0, bottom, {0, 0}},
        {"bottom of a view just as tall", 100, {4, 0}, 0, bottom, {4, 0}},
        {"top keeps the horizontal position", 1000, {5, 300}, 0, top, {5, 0}},
        {"shortened at the bottom", 1000, {0, 900}, 500, intoView, {0, 400}},
        {"shortened below the area", 1000, {0, 900}, 60, intoView, {0, 0}},
        {"a filled area stays", 1000, {0, 300}, 0, intoView, {0, 300}},
        {"a band above the view", 1000, {0, -20}, 0, intoView, {0, 0}},
    };
    for (const Case& c : cases) {
        SetHeight(c.height);
        fObject->ScrollTo(c.at);
        // Shortening comes after scrolling, since that is what opens the gap: the content keeps
        // its old origin.
        if (c.shortenTo > 0) SetHeight(c.shortenTo);
        c.op(fObject);
        CGPoint position = fObject->GetScrollPosition();
        EXPECT_EQ(position.x, c.expected.x) << c.what;
        EXPECT_EQ(position.y, c.expected.y) << c.what;
    }
}

// Here the order does matter: each setter is compared with the state the earlier ones left,
// beginning with the defaults of no border, a background and both alphas at 1. An image is not
// compared with the one before, so setting none twice invalidates twice.
TEST_F(ScrollingViews, OnlyARealChangeOfTheLookInvalidatesButANewImageAlways) {
    TCGImageRef none;
    struct Case {
        const char* what;
        std::function<void()> set;
        int invalidations;
    } cases[] = {
        {"no border again", [&] { fObject->SetHasBorder(false); }, 0},
        {"a border", [&] { fObject->SetHasBorder(true); }, 1},
        {"a border again", [&] { fObject->SetHasBorder(true); }, 0},
        {"a background again", [&] { fObject->SetHasBackground(true); }, 0},
        {"no background", [&] { fObject->SetHasBackground(false); }, 1},
        {"alpha 1 again", [&] { fObject->SetBackgroundAlpha(1.0f); }, 0},
        {"alpha 0.5", [&] { fObject->SetBackgroundAlpha(0.5f); }, 1},
        {"image alpha 1 again", [&] { fObject->SetBackgroundImageAlpha(1.0f); }, 0},
        {"image alpha 0.25", [&] { fObject->SetBackgroundImageAlpha(0.25f); }, 1},
        {"no image", [&] { fObject->SetBackgroundImage(none); }, 1},
        {"no image again", [&] { fObject->SetBackgroundImage(none); }, 1},
    };
    for (const Case& c : cases) {
        int before = fObject->fInvalidated;
        c.set();
        EXPECT_EQ(fObject->fInvalidated - before, c.invalidations) << c.what;
    }
    EXPECT_TRUE(fObject->GetHasBorder());
    EXPECT_FALSE(fObject->GetHasBackground());
    // 0.5 and 0.25 are exact in binary, so comparing the floats for equality holds.
    EXPECT_EQ(fObject->GetBackgroundAlpha(), 0.5f);
    EXPECT_EQ(fObject->GetBackgroundImageAlpha(), 0.25f);
}

// A red image of 20 by 20 points.
TCGImageRef RedImage() {
    // A pixel takes 4 bytes, so a row of 20 takes 80.
    CGContextRef bitmap = CGBitmapContextCreate(nullptr, 20, 20, 8, 80, nullptr, kCGImageAlphaPremultipliedFirst);
    CGContextSetRGBFillColor(bitmap, 1, 0, 0, 1);
    CGContextFillRect(bitmap, CGRectMake(0, 0, 20, 20));
    // Adopt takes over the reference that the create call returned; the context has no such owner
    // and is released by hand.
    TCGImageRef image = TCGImageRef::Adopt(CGBitmapContextCreateImage(bitmap));
    CGContextRelease(bitmap);
    return image;
}

// The content is scrolled by 300, yet the background must stay with the shown area. A background
// drawn by the content would move with it, and the image would not be at the container's centre.
TEST_F(ScrollingViews, InsideAContainerTheContainerDrawsTheBackgroundWhereItDoesNotMove) {
    SetHeight(1000);
    fObject->ScrollTo(CGPointMake(0, 300));
    fObject->SetHasBorder(true);
    TCGImageRef image = RedImage();
    fObject->SetBackgroundImage(image);
    // Drops what was recorded before, so the rectangles checked below come from the rendering that
    // PixelAt causes.
    fObject->fBackgrounds.clear();
    // The container's own area: the image at its centre, the border at its
    // corner, white between.
    EXPECT_TRUE(Red(PixelAt(fContainerView, kShownWidth / 2, 50)));
    EXPECT_TRUE(Dark(PixelAt(fContainerView, 0, 0)));
    EXPECT_TRUE(White(PixelAt(fContainerView, 5, 5)));
    ASSERT_FALSE(fObject->fBackgrounds.empty());
    for (const HIRect& r : fObject->fBackgrounds)
        EXPECT_TRUE(Same(r, Rect4(0, 0, kShownWidth, 100))) << Show(r);
}

// With no container around it, the view is asked to draw over its own bounds of 100 by 60. Its
// centre is 50, 30, and the image spans x 40 to 60 and y 20 to 40. Switching the background off
// takes away the image and the white, but not the border.
TEST_F(ScrollingViews, AViewOutsideAContainerDrawsItsOwnBackgroundAndBorder) {
    CHIView alone = MakeView<TRecordingScrollingView>(Rect4(250, 150, 100, 60));
    auto* object = GetTViewFromControl<TRecordingScrollingView>(alone, true);
    object->SetHasBorder(true);
    TCGImageRef image = RedImage();
    object->SetBackgroundImage(image);
    struct Case {
        const char* what;
        bool background;
        bool centreRed, insideWhite;
    } cases[] = {
        {"with a background", true, true, true},
        {"without one", false, false, false},
    };
    for (const Case& c : cases) {
        object->SetHasBackground(c.background);
        object->fBackgrounds.clear();
        EXPECT_EQ(Red(PixelAt(alone, 50, 30)), c.centreRed) << c.what;
        EXPECT_EQ(White(PixelAt(alone, 5, 5)), c.insideWhite) << c.what;
        EXPECT_TRUE(Dark(PixelAt(alone, 0, 0))) << c.what; // the border either way
        // The drawing method is called without a background as well, since the border is still to
        // be drawn.
        ASSERT_FALSE(object->fBackgrounds.empty());
        EXPECT_TRUE(Same(object->fBackgrounds.back(), Rect4(0, 0, 100, 60)));
    }
}

// Whether the drawing leaves any mark on a clear 100 by 60 bitmap.
bool Draws(const std::function<void(CGContextRef)>& draw) {
    CGContextRef bitmap = CGBitmapContextCreate(nullptr, 100, 60, 8, 400, nullptr, kCGImageAlphaPremultipliedFirst);
    draw(bitmap);
    const UInt8* bytes = static_cast<const UInt8*>(CGBitmapContextGetData(bitmap));
    bool drawn = std::any_of(bytes, bytes + 400 * 60, [](UInt8 b) { return b != 0; });
    CGContextRelease(bitmap);
    return drawn;
}

// A drag the content accepts is hilited by the container, over the
// visible area; the content draws no hilite of its own there.
TEST_F(ScrollingViews, TheContainerHilitesForTheContentItHolds) {
    // Draws just what the container puts over its content. The hilite is state that DragEnter sets
    // and DragLeave clears, so the same closure gives different answers as the test goes on.
    auto containerHilite = [&](CGContextRef c) { fContainer->PostDraw(nullptr, c); };
    EXPECT_FALSE(Draws(containerHilite));
    EXPECT_TRUE(fContainer->DragEnter(nullptr));
    EXPECT_TRUE(Draws(containerHilite));
    fContainer->DragLeave(nullptr);
    EXPECT_FALSE(Draws(containerHilite));
    // A disabled content refuses the drag, and the container must pass the refusal on and stay
    // unhilited.
    fView.Disable();
    EXPECT_FALSE(fContainer->DragEnter(nullptr)) << "the content refuses";
    EXPECT_FALSE(Draws(containerHilite));
    fView.Enable();

    // The same class outside a container has nobody to hilite for it, so there it must draw the
    // hilite itself.
    CHIView alone = MakeView<TRecordingScrollingView>(Rect4(250, 150, 100, 60));
    struct Case {
        const char* what;
        TScrollingView* view;
        bool drawn;
    } cases[] = {
        {"in a container", fObject, false},
        {"alone", GetTViewFromControl<TRecordingScrollingView>(alone, true), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Draws([&](CGContextRef context) { c.view->DrawDragHilite(nullptr, context); }), c.drawn) << c.what;
}

// The second subview is not a scrolling view: the container takes it as its content but has no
// scrolling object to offer. The line size is then 16 by 16, and the image size still comes from
// the new subview, 50 high.
TEST_F(ScrollingViews, AContainerAdoptsTheNewestSubviewAndWithoutOneAnswersNothing) {
    CHIView other = MakeView<TContainerView>(Rect4(0, 0, 50, 50), fContainerView);
    EXPECT_TRUE(fContainer->GetScrollingSubView() == other);
    EXPECT_EQ(fContainer->GetScrollingViewObject(), nullptr);
    HISize line = fContainer->GetScrollableLineSize();
    EXPECT_EQ(line.width, 16);
    EXPECT_EQ(line.height, 16);
    EXPECT_EQ(fContainer->GetScrollableImageSize().height, 50);

    // A container that never had a subview must answer without one: no part hit, events not
    // handled, drags refused, an image height of 0, and still the line height of 16.
    CHIView lone = CreateTView<TScrollContainerView>(Rect4(0, 0, 40, 40), fWindow);
    auto* empty = GetTViewFromControl<TScrollContainerView>(lone, true);
    TCarbonEvent track(kEventClassControl, kEventControlTrack);
    ControlPartCode part = 0;
    EXPECT_TRUE(empty->GetScrollingSubView().IsNull());
    EXPECT_EQ(empty->HitTest(CGPointMake(5, 5)), kControlNoPart);
    EXPECT_EQ(empty->Track(track, &part), eventNotHandledErr);
    EXPECT_FALSE(empty->DragEnter(nullptr));
    EXPECT_FALSE(empty->DragWithin(nullptr));
    EXPECT_FALSE(empty->DragLeave(nullptr));
    EXPECT_FALSE(empty->CanReceiveDrags());
    EXPECT_EQ(empty->DragReceive(nullptr), eventNotHandledErr);
    EXPECT_EQ(empty->GetScrollableLineSize().height, 16);
    EXPECT_EQ(empty->GetScrollableImageSize().height, 0);
}

} // namespace
