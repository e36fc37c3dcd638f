// Moving the keyboard focus within one subtree of a window's views, as a tab
// pane or a dialog's content does.
#include "HIViewFixture.h"

namespace {

// Only the focus feature is switched on and nothing is switched off, so the one difference from a
// plain view is that this one can take the focus. In the pane, tops of 0, 30 and 60 with a height
// of 20 keep the three views apart, the last ending at 80 of the pane's 100.
HIViewRef AddFocusable(HIViewRef parent, CGFloat top) {
    HIViewRef view = HIViewTest::AddPlainViewFor(parent, CGRectMake(0, top, 50, 20));
    HIViewChangeFeatures(view, kControlSupportsFocus, 0);
    return view;
}

class FocusWithinView : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        fWindow = NewCompositingWindow();
        SelectWindow(fWindow);
        // A sibling of the pane that can take the focus too, so a walk that strayed out of the
        // pane would have somewhere to land and be noticed.
        fOutside = AddFocusable(Content(fWindow), 0);
        fPane = AddPlainView(Content(fWindow), CGRectMake(0, 100, 200, 100));
        fFirst = AddFocusable(fPane, 0);
        fSecond = AddFocusable(fPane, 30);
        fThird = AddFocusable(fPane, 60);
    }

    // The call's result is dropped, so null means either that no view has the focus or that the
    // call failed.
    HIViewRef Focus() const {
        ControlRef focus = nullptr;
        GetKeyboardFocus(fWindow, &focus);
        return focus;
    }

    WindowRef fWindow = nullptr;
    HIViewRef fOutside = nullptr, fPane = nullptr, fFirst = nullptr, fSecond = nullptr, fThird = nullptr;
};

TEST_F(FocusWithinView, StartsAtThePanesFirstOrLastViewWhenTheFocusIsOutside) {
    struct Case {
        EventModifiers modifiers;
        HIViewRef expected;
    } cases[] = {{0, fFirst}, {shiftKey, fThird}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modifiers);
        // Each round starts from outside again. Otherwise the shift case would begin at fFirst,
        // where the round before left the focus, and could reach fThird by wrapping instead of by
        // entering the pane.
        SetKeyboardFocus(fWindow, fOutside, kControlFocusNextPart);
        ASSERT_EQ(HIViewAdvanceFocus(fPane, c.modifiers), noErr);
        EXPECT_EQ(Focus(), c.expected);
    }
}

TEST_F(FocusWithinView, StepsOnWithinThePaneAndWrapsRoundPastWhatCannotTakeIt) {
    // With the middle view hidden, the walk forward goes first, third, first, and one step back
    // from the first wraps to the third.
    HIViewSetVisible(fSecond, false);
    SetKeyboardFocus(fWindow, fFirst, kControlFocusNextPart);
    HIViewAdvanceFocus(fPane, 0);
    EXPECT_EQ(Focus(), fThird);
    HIViewAdvanceFocus(fPane, 0);
    EXPECT_EQ(Focus(), fFirst) << "never the view outside the pane";
    HIViewAdvanceFocus(fPane, shiftKey);
    EXPECT_EQ(Focus(), fThird);
}

TEST_F(FocusWithinView, RefusesAViewInNoWindowAndAPaneWithNothingToFocus) {
    // Created but never given a parent, so it belongs to no window; the test holds the reference
    // and releases it itself.
    HIViewRef loose = nullptr;
    ASSERT_EQ(HIObjectCreate(kHIViewClassID, nullptr, &loose), noErr);
    EXPECT_EQ(HIViewAdvanceFocus(loose, 0), paramErr);
    CFRelease(loose);
    EXPECT_EQ(HIViewAdvanceFocus(nullptr, 0), paramErr);
    HIViewRef empty = AddPlainView(Content(fWindow), CGRectMake(300, 0, 10, 10));
    // A known starting point, so that the last check can tell a refused advance from one that
    // moved or cleared the focus.
    SetKeyboardFocus(fWindow, fOutside, kControlFocusNextPart);
    EXPECT_EQ(HIViewAdvanceFocus(empty, 0), errCouldntSetFocus);
    EXPECT_EQ(Focus(), fOutside);
}

} // namespace
