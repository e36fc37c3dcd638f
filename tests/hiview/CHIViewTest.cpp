// The view handle: finding views, visibility through the ancestors, layout
// helpers, pop-up values, texts by kind and whether a view takes clicks.
#include "HIViewFixture.h"
#include "TestViews.h"

#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/views/StHIViewHider.h"
#include "src/hiview/views/StHIViewShower.h"
#include "src/hiview/views/TContainerView.h"

namespace {

// Lends the tests a real Carbon group box to use as a superview and a way to read the error code
// out of a thrown LException.
class CHIViewHandleTest : public HIViewTest {
protected:
    // The control call takes a classic Rect of top, left, bottom, right in 16-bit integers, so
    // origin and size are turned into edges and fractions are cut off. Frame (20, 20, 100, 60)
    // becomes Rect{20, 20, 80, 120}.
    CHIView MakeGroupBox(const HIRect& frame) {
        Rect bounds{SInt16(frame.origin.y), SInt16(frame.origin.x), SInt16(frame.origin.y + frame.size.height),
                    SInt16(frame.origin.x + frame.size.width)};
        ControlRef box = nullptr;
        EXPECT_EQ(CreateGroupBoxControl(fWindow, &bounds, CFSTR("Box"), true, &box), noErr);
        CHIView view(box);
        return view;
    }

    // Gives noErr when the action returns normally, so comparing with a real error code also
    // proves that something was thrown. Exceptions of other types pass through and fail the test.
    static SInt32 ThrownCode(const std::function<void()>& action) {
        try {
            action();
        } catch (const LException& e) {
            return e.GetErrorCode();
        }
        return noErr;
    }
};

TEST_F(CHIViewHandleTest, CopiesHoldTheirOwnReference) {
    CHIView view = MakeView<TContainerView>(Rect4(0, 0, 10, 10));
    // Counts are compared with this baseline, since the window and the view system may hold
    // references of their own.
    CFIndex before = CFGetRetainCount(view.Get());
    {
        CHIView copy = view;
        CHIView assigned;
        assigned = view;
        EXPECT_EQ(CFGetRetainCount(view.Get()), before + 2);
        // Assigning Null must give up the reference the handle held; the copy still has its own,
        // hence one above the baseline.
        assigned = CHIView::Null;
        EXPECT_EQ(CFGetRetainCount(view.Get()), before + 1);
    }
    EXPECT_EQ(CFGetRetainCount(view.Get()), before);
}

TEST_F(CHIViewHandleTest, FlatSearchSeesOnlyDirectSubviews) {
    CHIView parent = MakeView<TContainerView>(Rect4(0, 0, 100, 100));
    CHIView child = MakeView<TContainerView>(Rect4(0, 0, 50, 50), parent);
    CHIView grandchild = MakeView<TContainerView>(Rect4(0, 0, 10, 10), child);
    child.SetHIViewID(THIViewID('kid ', 1));
    // Same signature as the child but one level deeper, so only a search that descends can find it
    // from the parent.
    grandchild.SetHIViewID(THIViewID('kid ', 2));

    EXPECT_EQ(parent.FindSubviewByIDFlat(THIViewID('kid ', 1), false), child);
    EXPECT_TRUE(parent.FindSubviewByIDFlat(THIViewID('kid ', 2), false).IsNull());
    EXPECT_EQ(ThrownCode([&] { parent.FindSubviewByIDFlat(THIViewID('kid ', 2), true); }), errUnknownControl);
    EXPECT_EQ(parent.FindSubviewByID('kid ', 2, false), grandchild);
    // The view the search starts from counts among its own siblings.
    EXPECT_EQ(grandchild.FindSibling(THIViewID('kid ', 2), false), grandchild);

    // A view with no subviews must answer like a failed search: a null handle, or
    // errUnknownControl when asked to throw.
    CHIView empty = MakeView<TContainerView>(Rect4(0, 0, 5, 5));
    EXPECT_TRUE(empty.FindSubviewByIDFlat(THIViewID('kid ', 1), false).IsNull());
    EXPECT_EQ(ThrownCode([&] { empty.FindSubviewByIDFlat(THIViewID('kid ', 1), true); }), errUnknownControl);
}

TEST_F(CHIViewHandleTest, VisibleBoundsAreClippedByAncestorsAndEmptyInsideAHiddenOne) {
    CHIView box = MakeGroupBox(Rect4(20, 20, 100, 60));
    CHIView inner = MakeView<TContainerView>(Rect4(80, 10, 50, 30), box);
    // The box cuts the inner view at its right edge, 20 points in.
    EXPECT_TRUE(CGRectEqualToRect(inner.GetVisibleBounds(), Rect4(0, 0, 20, 30)));

    // The inner view itself is not hidden here; its bounds become empty purely through its
    // ancestor.
    box.Hide();
    EXPECT_TRUE(CGRectEqualToRect(inner.GetVisibleBounds(), CGRectZero));

    CHIView loose = CreateTView<TContainerView>(Rect4(0, 0, 10, 10), nullptr);
    EXPECT_TRUE(CGRectEqualToRect(loose.GetVisibleBounds(), CGRectZero)) << "no content view above it";
    CFRelease(loose.Get()); // the creation reference of a view in no window
}

TEST_F(CHIViewHandleTest, ReallyVisibleLooksOneLevelUp) {
    CHIView parent = MakeView<TContainerView>(Rect4(0, 0, 100, 100));
    CHIView child = MakeView<TContainerView>(Rect4(10, 10, 20, 20), parent);
    EXPECT_TRUE(child.ReallyVisible());

    // The child spans y 10 to 30 in the parent's coordinates, while the parent now shows 200 to
    // 300, so nothing overlaps.
    HIViewSetBoundsOrigin(parent, 0, 200); // scrolled far past the child
    EXPECT_FALSE(child.ReallyVisible());
    // The parent now shows y 25 to 125, which still takes in the child's strip from 25 to 30. Any
    // overlap is enough.
    HIViewSetBoundsOrigin(parent, 0, 25); // half of it still shows
    EXPECT_TRUE(child.ReallyVisible());

    child.Hide();
    EXPECT_FALSE(child.ReallyVisible());

    EXPECT_TRUE(fContent.ReallyVisible());
    // The content view's own state is untouched; hiding the window is what changes the answer.
    HideWindow(fWindow);
    EXPECT_FALSE(fContent.ReallyVisible());
}

TEST_F(CHIViewHandleTest, SettingAPopupValueMovesTheCheckMark) {
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(200, 0, &menu), noErr);
    for (const char* item : {"One", "Two", "Three"})
        AppendMenuItemTextWithCFString(menu, TCFString(item).StringRef(), 0, 0, nullptr);
    InsertMenu(menu, -1); // among the hierarchical menus, where pop-ups find theirs
    Rect bounds{10, 10, 30, 150};
    ControlRef popup = nullptr;
    ASSERT_EQ(CreatePopupButtonControl(fWindow, &bounds, nullptr, 200, false, 0, teJustLeft, 0, &popup), noErr);
    CHIView view(popup);
    // Makes item 1 the current one, so the change to 3 has an old item to uncheck.
    view.SetValue(1);

    view.SetValue(3, true);
    CharParameter mark = 0;
    GetItemMark(menu, 1, &mark);
    EXPECT_EQ(mark, 0) << "the old item is unchecked";
    GetItemMark(menu, 3, &mark);
    EXPECT_NE(mark, 0);
    EXPECT_EQ(view.GetValue(), 3);
}

TEST_F(CHIViewHandleTest, OffscreenImageHasTheViewsSize) {
    CHIView view = MakeView<TContainerView>(Rect4(10, 20, 40, 30));
    HIRect frame = CGRectZero;
    // The caller owns the returned image and has to release it. One point gives one pixel here, so
    // a 40 by 30 view yields a 40 by 30 image.
    CGImageRef image = view.CreateOffscreenImage(&frame);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(CGImageGetWidth(image), 40u);
    EXPECT_EQ(CGImageGetHeight(image), 30u);
    EXPECT_EQ(frame.size.width, 40);
    CGImageRelease(image);
}

TEST_F(CHIViewHandleTest, ResizeFrameMovesEachEdgeByItsOffset) {
    CHIView view = MakeView<TContainerView>(Rect4(10, 20, 100, 50));
    // The offsets are added to the edges, not to the size. Left 10 + 3 = 13 and right 110 - 4 =
    // 106 give a width of 93; top 20 + 5 = 25 and bottom 70 + 7 = 77 give a height of 52.
    view.ResizeFrame(Rect{5, 3, 7, -4}); // top, left, bottom, right
    EXPECT_TRUE(CGRectEqualToRect(view.Frame(), Rect4(13, 25, 93, 52)));
}

TEST_F(CHIViewHandleTest, FitToEnclosureTakesTheSuperviewsSizeOnTheAxesAsked) {
    CHIView parent = MakeView<TContainerView>(Rect4(5, 5, 200, 120));
    CHIView child = MakeView<TContainerView>(Rect4(10, 20, 30, 40), parent);
    // Fitting an axis also moves the origin on it to 0, as the frame is in the superview's
    // coordinates: the parent's own offset of 5 plays no part. The other axis keeps its 20 and 40.
    child.FitToEnclosure(true, false);
    EXPECT_TRUE(CGRectEqualToRect(child.Frame(), Rect4(0, 20, 200, 40)));
    child.FitToEnclosure(false, true);
    EXPECT_TRUE(CGRectEqualToRect(child.Frame(), Rect4(0, 0, 200, 120)));
}

TEST_F(CHIViewHandleTest, DescriptorFollowsTheKind) {
    Rect bounds{10, 10, 30, 110};
    ControlRef button = nullptr;
    ASSERT_EQ(CreatePushButtonControl(fWindow, &bounds, CFSTR("Old"), &button), noErr);
    CHIView push(button);
    // For a push button the descriptor is the title, so both getters must agree afterwards.
    push.SetDescriptor("Burn");
    EXPECT_EQ(push.GetTitle(), TCFString("Burn"));
    EXPECT_EQ(push.GetDescriptor(), TCFString("Burn"));

    ControlRef text = nullptr;
    ASSERT_EQ(CreateStaticTextControl(fWindow, &bounds, CFSTR(""), nullptr, &text), noErr);
    CHIView label(text);
    label.SetDescriptor("Label");
    EXPECT_EQ(label.GetStaticText(), TCFString("Label"));
    EXPECT_EQ(label.GetTitle(), TCFString("")) << "a static text's descriptor is not its title";
}

// Both helpers act in the constructor and undo it at the end of the scope, but only if they made
// the change. The inner braces exist to run the destructors before the next check.
TEST_F(CHIViewHandleTest, ShowerAndHiderChangeOnlyWhatTheyFound) {
    CHIView view = MakeView<TContainerView>(Rect4(0, 0, 10, 10));
    {
        StHIViewShower shower(view);
        EXPECT_TRUE(view.IsVisible());
    }
    EXPECT_TRUE(view.IsVisible()) << "a view that was shown stays shown";
    {
        StHIViewHider hider(view);
        EXPECT_FALSE(view.IsVisible());
    }
    EXPECT_TRUE(view.IsVisible());

    // Hidden beforehand, so the hider has nothing to change and must not show the view when it
    // goes.
    view.Hide();
    {
        StHIViewHider hider(view);
    }
    EXPECT_FALSE(view.IsVisible()) << "a view that was hidden stays hidden";
}

// One row of the table: the features switched on, the kind code and ID signature given to the
// view, and the expected answer.
struct WantsClicksCase {
    const char* name;
    UInt32 features;
    OSType kindCode;
    OSType idSignature;
    bool wants;
};

class WantsClicksTest : public HIViewTest, public ::testing::WithParamInterface<WantsClicksCase> {};

// A kind or ID signature that normally declines clicks is overruled by a feature that needs them.
// 'Z6Pi' alone gives false, but with kControlHandlesTracking it gives true.
TEST_P(WantsClicksTest, FeaturesFirstThenKindAndId) {
    const WantsClicksCase& c = GetParam();
    CHIView view = MakeView<TOtherView>(Rect4(0, 0, 10, 10));
    view.GetTViewPlus(true)->SetKind('Melv', c.kindCode);
    // The second argument sets features and the third clears them; with 0 there, whatever the view
    // already has stays on.
    HIViewChangeFeatures(view, c.features, 0);
    view.SetHIViewID(THIViewID(c.idSignature, 1));
    EXPECT_EQ(view.GetWantsClicks(), c.wants) << c.name;
}

// The first four rows set no feature, so kind and ID decide. Each later row pairs a declining kind
// or signature with one feature that must win.
INSTANTIATE_TEST_SUITE_P(
    Cases, WantsClicksTest,
    ::testing::Values(WantsClicksCase{"plain view", 0, 'tOth', 'xxxx', true},
                      WantsClicksCase{"image picture", 0, 'Z6Pi', 'xxxx', false},
                      WantsClicksCase{"static text", 0, 'stxt', 'xxxx', false},
                      WantsClicksCase{"table cell", 0, 'tOth', 'C3LL', false},
                      WantsClicksCase{"tracking picture", kControlHandlesTracking, 'Z6Pi', 'xxxx', true},
                      WantsClicksCase{"focus on click", kControlGetsFocusOnClick, 'stxt', 'xxxx', true},
                      WantsClicksCase{"radio cell", kControlHasRadioBehavior, 'tOth', 'C3LL', true},
                      WantsClicksCase{"click activation", kControlSupportsClickActivation, 'Z6Pi', 'C3LL',
                                      true}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "image
        // picture" becomes "image_picture".
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// There is no view behind this handle to ask for features or kind, so the answer has to come from
// the null check alone.
TEST_F(HIViewTest, NullHandleWantsNoClicks) { EXPECT_FALSE(CHIView::Null.GetWantsClicks()); }

} // namespace
