// The small registered views other views are built from: the clip region
// view that tracks its place and visible part for a client, and the border
// drawn around scrolling areas.
#include "HIViewFixture.h"

#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/core/Fail.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/views/HIClipRegionView.h"
#include "src/hiview/views/TContainerView.h"
#include "src/hiview/views/TPostDrawEnablerView.h"
#include "src/hiview/views/TScrollViewBorder.h"

#include <functional>
#include <vector>

namespace {

bool SameRect(const HIRect& a, const HIRect& b) { return CGRectEqualToRect(a, b); }

// Rect fields run top, left, bottom, right and are whole numbers, so checks on a region's edges
// see no fractions.
Rect RegionBox(RgnHandle region) {
    Rect box{};
    GetRegionBounds(region, &box);
    return box;
}

// Counts what the view tells its client and keeps the arguments of the latest draw. The test picks
// the answer to a region request through fRegionAnswer; until it does, the client passes with
// eventNotHandledErr.
class RecordingClient : public HIClipRegionView::Client {
public:
    void CoordinatesChanged(HIClipRegionView&) override { ++fChanges; }
    void Draw(RgnHandle region, CGContextRef, const HIRect& bounds, HIClipRegionView&) override {
        ++fDraws;
        fDrawnRegion = RegionBox(region);
        fDrawnBounds = bounds;
    }
    // The region is filled only when the answer is noErr. Its right edge is then 4, the mark by
    // which a test recognises the client's region.
    OSStatus GetRegion(HIClipRegionView&, ControlPartCode, RgnHandle region) override {
        if (fRegionAnswer == noErr) {
            Rect r{1, 2, 3, 4};
            RectRgn(region, &r);
        }
        return fRegionAnswer;
    }

    int fChanges = 0;
    int fDraws = 0;
    Rect fDrawnRegion{};
    HIRect fDrawnBounds = CGRectZero;
    OSStatus fRegionAnswer = eventNotHandledErr;
};

class ClipRegionViewTest : public HIViewTest {
protected:
    // The parent sits at (20, 10) in the content and the view at (30, 40) in the parent, so the
    // view starts at (50, 50) in the window content. The expected rectangles below build on these
    // numbers.
    void SetUp() override {
        HIViewTest::SetUp();
        fParent = MakeView<TContainerView>(Rect4(20, 10, 200, 150));
        fView = MakeView<HIClipRegionView>(Rect4(30, 40, 100, 60), fParent);
        fObject = GetTViewFromControl<HIClipRegionView>(fView, true);
        fObject->SetClient(&fClient);
    }
    // A CHIView holds a reference to its view. Members are destroyed after TearDown, fClient
    // before fView, so handles kept until then could keep the view alive beyond both the window
    // and its client.
    void TearDown() override {
        fView = fParent = CHIView::Null;
        HIViewTest::TearDown();
    }

    // Answers the difference in the count, so notices caused by the setup or by earlier steps
    // don't matter.
    int ChangesFrom(const std::function<void()>& change) {
        int before = fClient.fChanges;
        change();
        return fClient.fChanges - before;
    }

    CHIView fParent, fView;
    HIClipRegionView* fObject = nullptr;
    RecordingClient fClient;
};

TEST_F(ClipRegionViewTest, RectanglesAreRelativeToTheWindowContent) {
    // The content rectangle has its origin in the window content: 20 + 30 = 50 across and 10 + 40
    // = 50 down. The visible rectangle is in the view's own coordinates and so starts at (0, 0).
    EXPECT_TRUE(SameRect(fObject->GetContentRect(), Rect4(50, 50, 100, 60)));
    EXPECT_TRUE(SameRect(fObject->GetVisibleRect(), Rect4(0, 0, 100, 60)));
    // Moving the window shifts the view on the screen but not within the content, so the client
    // must hear nothing.
    EXPECT_EQ(ChangesFrom([&] { MoveWindow(fWindow, 10, 10, false); }), 0);
    EXPECT_TRUE(SameRect(fObject->GetContentRect(), Rect4(50, 50, 100, 60)));
}

TEST_F(ClipRegionViewTest, EachChangeOfPlaceOrClippingIsToldOnce) {
    // The cases build on each other and must keep their order. The move gives 50 + 5 = 55; the new
    // frame keeps that place, as 20 + 35 = 55. The narrowed superview ends at 20 + 100 = 120,
    // which leaves 120 - 55 = 65 points visible. Moving the superview by -20 shifts the content
    // rectangle to 35, while the visible part, measured from the view itself, stays the same.
    struct Case {
        const char* name;
        std::function<void()> change;
        HIRect content, visible;
    } cases[] = {
        {"the view moves", [&] { fView.MoveBy(5, 0); }, Rect4(55, 50, 100, 60),
         Rect4(0, 0, 100, 60)},
        {"the view grows", [&] { fView.SetFrame(Rect4(35, 40, 120, 70)); },
         Rect4(55, 50, 120, 70), Rect4(0, 0, 120, 70)},
        {"the superview clips it", [&] { fParent.SetFrame(Rect4(20, 10, 100, 150)); },
         Rect4(55, 50, 120, 70), Rect4(0, 0, 65, 70)},
        {"the superview moves", [&] { fParent.MoveBy(-20, 0); }, Rect4(35, 50, 120, 70),
         Rect4(0, 0, 65, 70)},
    };
    for (const Case& c : cases) {
        // One notice is expected even where a change alters both rectangles, as growing does.
        EXPECT_EQ(ChangesFrom([&] { c.change(); }), 1) << c.name;
        EXPECT_TRUE(SameRect(fObject->GetContentRect(), c.content)) << c.name;
        EXPECT_TRUE(SameRect(fObject->GetVisibleRect(), c.visible)) << c.name;
    }
    // An explicit check must compare with the last known rectangles and stay silent when they are
    // equal.
    EXPECT_EQ(ChangesFrom([&] { fObject->VerifyCoordinates(); }), 0) << "nothing changed";
}

TEST_F(ClipRegionViewTest, OutOfAnyWindowBothRectanglesAreEmpty) {
    // Removal from the superview leaves the view alive, because fView still refers to it; the same
    // view can be put back below.
    EXPECT_EQ(ChangesFrom([&] { fView.RemoveFromSuperview(); }), 1);
    EXPECT_TRUE(SameRect(fObject->GetContentRect(), CGRectZero));
    EXPECT_TRUE(SameRect(fObject->GetVisibleRect(), CGRectZero));
    fParent.AddSubview(fView);
    // The frame within the superview survives the removal, so the view returns to its old place.
    EXPECT_TRUE(SameRect(fObject->GetContentRect(), Rect4(50, 50, 100, 60)));
}

TEST_F(ClipRegionViewTest, TheClientDrawsTheVisiblePartInWholePoints) {
    // The parent is 200 wide and the view starts at 150.5, so 49.5 points remain visible. The
    // height of 60.75 fits, since 40 + 60.75 is below 150. The client gets the full fractional
    // bounds, but a region with the fractions dropped: 49 and 60.
    fView.SetFrame(Rect4(150.5, 40, 100.25, 60.75));
    fView.Invalidate();
    HIViewRender(fContent);
    // Stops the test if nothing was drawn, since the recorded bounds and region would then be only
    // their initial zeros.
    ASSERT_EQ(fClient.fDraws, 1);
    EXPECT_TRUE(SameRect(fClient.fDrawnBounds, Rect4(0, 0, 100.25, 60.75)));
    EXPECT_EQ(fClient.fDrawnRegion.right, 49) << "the superview cuts it at 49.5";
    EXPECT_EQ(fClient.fDrawnRegion.bottom, 60);

    // With the client taken away the view can still be drawn, and the count must stay at 1.
    fObject->SetClient(nullptr);
    fView.Invalidate();
    HIViewRender(fContent);
    EXPECT_EQ(fClient.fDraws, 1);
}

TEST_F(ClipRegionViewTest, TheClientsRegionWinsUnlessItPasses) {
    RgnHandle region = NewRgn();
    RgnHandle unclaimed = NewRgn();
    // Without a client the view answers with its own region. That is the reference for the case in
    // which the client passes.
    fObject->SetClient(nullptr);
    ASSERT_EQ(GetControlRegion(fView, kControlStructureMetaPart, unclaimed), noErr);
    fObject->SetClient(&fClient);

    // Covers the three ways an answer is treated: eventNotHandledErr falls back to the view's own
    // region and succeeds, noErr takes the client's region, and another error goes through to the
    // caller unchanged.
    struct Case {
        OSStatus answer;
        OSStatus expected;
    } cases[] = {{eventNotHandledErr, noErr}, {noErr, noErr}, {errInvalidPartCode, errInvalidPartCode}};
    for (const Case& c : cases) {
        fClient.fRegionAnswer = c.answer;
        // Empties the region so that an edge left by the case before can't satisfy the checks of
        // this one.
        SetEmptyRgn(region);
        EXPECT_EQ(GetControlRegion(fView, kControlStructureMetaPart, region), c.expected) << c.answer;
        if (c.answer == noErr) {
            EXPECT_EQ(RegionBox(region).right, 4);
        }
        if (c.answer == eventNotHandledErr) {
            EXPECT_EQ(RegionBox(region).right, RegionBox(unclaimed).right);
        }
    }
    DisposeRgn(region);
    DisposeRgn(unclaimed);
}

TEST_F(HIViewTest, SupportingViewsAnswerTheirKinds) {
    struct Case {
        CHIView view;
        ControlKind kind;
    } cases[] = {
        {MakeView<TPostDrawEnablerView>(Rect4(0, 0, 1, 1)), {'Ostr', 'PDrE'}},
        {MakeView<HIClipRegionView>(Rect4(0, 0, 10, 10)), {'Ostr', 'C6Pv'}},
        {MakeView<TScrollViewBorder>(Rect4(0, 0, 10, 10)), {'Melv', 'ScVB'}},
    };
    // ControlKind is a plain struct without a comparison, so its two codes are checked one by one.
    for (const Case& c : cases) {
        ControlKind kind = c.view.GetControlKind();
        EXPECT_EQ(kind.signature, c.kind.signature);
        EXPECT_EQ(kind.kind, c.kind.kind);
    }
}

TEST_F(HIViewTest, ScrollViewBorderStructureReachesThreePointsOut) {
    // The structure is in the view's own coordinates, so the frame's origin (20, 30) doesn't show
    // in it. A size of 100 by 50 gives -3 to 103 across and -3 to 53 down. For 100.75 by 50.5 the
    // far edges would be 103.75 and 53.5, and dropping the fractions gives the same box.
    struct Case {
        HIRect frame;
        Rect structure;
    } cases[] = {
        {Rect4(0, 0, 100, 50), Rect{-3, -3, 53, 103}},
        {Rect4(20, 30, 100.75, 50.5), Rect{-3, -3, 53, 103}},
    };
    RgnHandle region = NewRgn();
    for (const Case& c : cases) {
        CHIView border = MakeView<TScrollViewBorder>(c.frame);
        ASSERT_EQ(GetControlRegion(border, kControlStructureMetaPart, region), noErr);
        Rect box = RegionBox(region);
        EXPECT_EQ(box.top, c.structure.top);
        EXPECT_EQ(box.left, c.structure.left);
        EXPECT_EQ(box.bottom, c.structure.bottom);
        EXPECT_EQ(box.right, c.structure.right);
    }
    DisposeRgn(region);
}

TEST_F(HIViewTest, ScrollViewBorderDrawsItsFrameJustOutsideTheBounds) {
    CHIView border = MakeView<TScrollViewBorder>(Rect4(40, 30, 100, 50));
    border.Invalidate();
    HIViewRender(fContent);
    HIPoint origin = CGPointZero;
    // A null destination asks for window coordinates, so the pixel positions below follow from the
    // view's real place and need no fixed offset.
    HIViewConvertPoint(&origin, border, nullptr);
    short left = short(origin.x), top = short(origin.y);
    CGrafPtr port = GetWindowPort(fWindow);
    RGBColor frame = ThemeFrameColor(kThemeStateActive);
    // Compares only the upper eight bits of each 16-bit component, so 0x8000 and 0x80FF count as
    // equal.
    auto same = [](const RGBColor& a, const RGBColor& b) {
        return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8) && (a.blue >> 8) == (b.blue >> 8);
    };
    // The view covers columns left to left + 99 and rows top to top + 49. The columns left - 1 and
    // left + 100 and the row top + 50 are therefore the first ones outside it.
    EXPECT_TRUE(same(GetPortPixel(port, left - 1, top + 10), frame));
    EXPECT_TRUE(same(GetPortPixel(port, left + 100, top + 10), frame));
    EXPECT_TRUE(same(GetPortPixel(port, left + 20, top + 50), frame));
    EXPECT_FALSE(same(GetPortPixel(port, left + 20, top + 10), frame)) << "the inside is left";
}

// A view that fills itself with one colour; an over-drawing one fills
// itself with blue after its subviews, or fails while doing it.
class TFilledView : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.melvo.kavor.test.TFilledView";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'tFil';
    // Embedding lets the view hold the red subview and the post-draw enabler, which is a subview
    // too.
    static constexpr UInt32 kAdditionalBehaviors = kControlSupportsEmbedding;

    using TViewPlus::TViewPlus;

    // Keeps the blue component at zero, so pure blue in the window can only come from PostDraw.
    void Draw(RgnHandle, CGContextRef context) override {
        CGContextSetRGBFillColor(context, fRed, fGreen, 0, 1);
        CGContextFillRect(context, Bounds());
    }
    // Fails before it paints, so a failed call leaves no blue behind.
    void PostDraw(RgnHandle, CGContextRef context) override {
        if (fPostDrawFails) Fail(kNilObjectErr);
        CGContextSetRGBFillColor(context, 0, 0, 1, 1);
        CGContextFillRect(context, Bounds());
    }

    CGFloat fRed = 1, fGreen = 0;
    bool fPostDrawFails = false;
};

enum class Colour { red, green, blue, other };

// Only a pure colour at full strength gets a name. The window's background and blended pixels come
// out as other.
Colour ColourAt(WindowRef window, short h, short v) {
    RGBColor c = GetPortPixel(GetWindowPort(window), h, v);
    int r = c.red >> 8, g = c.green >> 8, b = c.blue >> 8;
    if (r == 0xFF && g == 0 && b == 0) return Colour::red;
    if (r == 0 && g == 0xFF && b == 0) return Colour::green;
    if (r == 0 && g == 0 && b == 0xFF) return Colour::blue;
    return Colour::other;
}

// A view over-drawing its red subview, and sticking out of its superview
// on the right: 20 + 100 is where the superview ends in the window.
class PostDrawTest : public HIViewTest {
protected:
    // In the window the view spans 70 to 170 across and 30 to 70 down, and the superview cuts it
    // at 120. Its own drawing is green, while the subview keeps the default red and covers 70 to
    // 100 by 30 to 60. PostDraw needs the enabler that is activated last.
    void SetUp() override {
        HIViewTest::SetUp();
        CHIView clip = MakeView<TContainerView>(Rect4(20, 10, 100, 100));
        fParent = MakeView<TFilledView>(Rect4(50, 20, 100, 40), clip);
        fObject = GetTViewFromControl<TFilledView>(fParent, true);
        fObject->fRed = 0;
        fObject->fGreen = 1;
        MakeView<TFilledView>(Rect4(0, 0, 30, 30), fParent);
        ASSERT_EQ(fObject->ActivateInterface(TViewPlus::kPostDrawEnabler), noErr);
    }

    CHIView fParent;
    TFilledView* fObject = nullptr;
};

TEST_F(PostDrawTest, APostDrawIsAboveTheSubviewsAndOnlyOverTheVisiblePart) {
    HIViewRender(fContent);
    // The pixel lies 5 points inside the red subview in both directions, so blue here shows that
    // PostDraw ran after the subview.
    EXPECT_EQ(ColourAt(fWindow, 75, 35), Colour::blue) << "over the red subview";
    // The last visible pixel before the superview's edge at 120 and the view's bottom at 70; the
    // next two checks step just over each edge.
    EXPECT_EQ(ColourAt(fWindow, 119, 69), Colour::blue);
    EXPECT_EQ(ColourAt(fWindow, 120, 35), Colour::other) << "beyond the superview";
    EXPECT_EQ(ColourAt(fWindow, 75, 70), Colour::other) << "below the view";
}

TEST_F(PostDrawTest, AFailingPostDrawLeavesTheWindowToFinishDrawing) {
    fObject->fPostDrawFails = true;
    // Stands clear of the failing view and draws in the default red, to show that rendering goes
    // on after the failure.
    CHIView later = MakeView<TFilledView>(Rect4(200, 200, 10, 10));
    HIViewRender(fContent);
    EXPECT_EQ(ColourAt(fWindow, 75, 35), Colour::red) << "the subview as it drew";
    // At 35 points from the view's left the 30 point wide subview has ended, so the view's own
    // green shows.
    EXPECT_EQ(ColourAt(fWindow, 105, 35), Colour::green);
    EXPECT_EQ(ColourAt(fWindow, 205, 205), Colour::red) << "views after it still drew";
}

} // namespace
