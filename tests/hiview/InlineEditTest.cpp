// Renaming a static text in place: which clicks open the field and when, the
// keys of the open field, and how the new name is kept, refused or dropped.
// Clicks and keys go through the headless presenter and the event loop, on
// a virtual clock.
#include "InlineEditFixture.h"
#include "WindowGolden.h"

#include "src/foundation/core/LException.h"
#include "src/hiview/inline/InlineEditing.h"
#include "src/hiview/inline/StDisableInlineEditing.h"

namespace {

// The field covers the name's line, and inside its frame and focus ring
// (4 points a side) there is a whole line of its font: nothing of the
// letters is clipped.
void ExpectTallEnoughOverTheText(const CHIView& field, CGFloat textTop) {
    HIRect frame = field.Frame();
    SInt16 line = 0;
    // A fatal failure here leaves just this helper; the calling test runs on.
    ASSERT_EQ(GetControlData(field, kControlEditTextPart, kControlEditTextTextHeightTag, sizeof line, &line, nullptr),
              noErr);
    // The 8 is the 4 points of frame and focus ring taken off at top and bottom.
    EXPECT_GE(frame.size.height - 8, line);
    EXPECT_LE(frame.origin.y, textTop);
    // With the text at 20 and 20 high, the field has to reach from 20 or above to 40 or below.
    EXPECT_GE(frame.origin.y + frame.size.height, textTop + kTextHeight);
}

} // namespace

TEST_F(InlineEdit, OneClickOpensTheFieldOverTheTextOnceTheDelayIsOut) {
    CInlineTextAttachment* attachment = Attach();
    UInt32 ticks = ClickText();
    ASSERT_TRUE(fClient.IsInlineEditing());
    // The client's delay is 1.0 second, which is 60 ticks; the ten above that leave room for the
    // passes of the loop around the wait.
    EXPECT_GE(ticks, 60u);
    EXPECT_LT(ticks, 70u);
    CHIView field = fClient.GetInlineEditText();
    EXPECT_EQ(FieldText(), "Track");
    EXPECT_FALSE(fText.IsVisible());
    EXPECT_TRUE(field.IsVisible());
    // Sharing a superview puts both frames in the same coordinates, so the comparisons below hold
    // without converting.
    EXPECT_EQ(field.GetSuperview(), fText.GetSuperview());
    HIRect frame = field.Frame();
    EXPECT_EQ(frame.origin.x, kTextLeft);
    ExpectTallEnoughOverTheText(field, kTextTop);
    EXPECT_LT(frame.size.width, kTextWidth); // as wide as its text
    HIViewRef focus = nullptr;
    GetKeyboardFocus(fWindow, &focus);
    EXPECT_EQ(focus, field.Get());
    // Two separate things change hands: the field has the window's keyboard focus, while the
    // attachment becomes the gopher.
    EXPECT_EQ(gGopher, attachment);
    EXPECT_EQ(GetCurrentInlineEditClient(), &fClient);
}

TEST_F(InlineEdit, ClicksThatNeverOpenTheField) {
    Attach();
    // A double click: the second click is the owner's.
    UInt32 ticks = ClickText(2);
    EXPECT_FALSE(fClient.IsInlineEditing());
    // Under 60 ticks means that the second click cut the wait short; it did not run its full time.
    EXPECT_LT(ticks, 60u);
    // Beside the letters, where the view is empty.
    HeadlessPresenter::Click(OnText(150));
    Pump();
    EXPECT_FALSE(fClient.IsInlineEditing());
    // Pressed on the letters, released outside the text.
    HeadlessPresenter::MouseDown(OnText(6));
    // 10, 10 is outside the window altogether, whose content starts at 100, 100.
    HeadlessPresenter::MouseUp(Point{10, 10});
    Pump();
    EXPECT_FALSE(fClient.IsInlineEditing());
}

TEST_F(InlineEdit, WithoutADelayTheReleaseOpensTheField) {
    Attach();
    fClient.delay = 0;
    // Not one tick passes: with a delay of 0 there is no wait at all.
    EXPECT_EQ(ClickText(), 0u);
    EXPECT_TRUE(fClient.IsInlineEditing());
}

TEST_F(InlineEdit, TheMouseLeavingTheTextOpensTheFieldAtOnce) {
    Attach();
    // The tenth sleep from here puts the mouse outside the window, while the click is waiting for
    // its delay.
    fClock2.MoveMouseAfter(10, Point{10, 10});
    UInt32 ticks = ClickText();
    EXPECT_TRUE(fClient.IsInlineEditing());
    // At most 11 ticks against the 60 of the full delay: the mouse leaving ended the wait.
    EXPECT_LE(ticks, 11u);
}

TEST_F(InlineEdit, NoFieldWhileEditingIsDisabled) {
    Attach();
    fClient.delay = 0;
    DisableInlineEditing();
    DisableInlineEditing();
    // Disabling counts. Two disables and one enable leave it off, so the click below opens
    // nothing; the second enable turns it on again.
    EnableInlineEditing();
    ClickText();
    EXPECT_FALSE(fClient.IsInlineEditing());
    EnableInlineEditing();
    EXPECT_TRUE(IsInlineEditingEnabled());
    ClickText();
    EXPECT_TRUE(fClient.IsInlineEditing());
    // Disabling commits the open edit.
    Type("s");
    {
        // The guard's constructor has already committed the edit by the time the next line runs.
        StDisableInlineEditing quiet;
        EXPECT_FALSE(fClient.IsInlineEditing());
        EXPECT_EQ(StaticText(), "Tracks");
    }
    EXPECT_TRUE(IsInlineEditingEnabled());
}

// Return, Enter and Escape all commit: there is no key that cancels.
TEST_F(InlineEdit, EscapeAndReturnCommitTheName) {
    Attach();
    // The name grows from round to round: Track becomes Tracks with Escape, then Trackss with
    // Return. That is why the expected text is read from the field and not written out.
    for (UInt16 key : {kKeyEscape, kKeyReturn}) {
        SCOPED_TRACE(key);
        // The client is shared by both rounds, and the count of one commit below is for this round
        // alone.
        fClient.commits.clear();
        OpenEdit();
        Type("s");
        EXPECT_EQ(FieldText(), StaticText() + "s");
        std::string expected = FieldText();
        Press(key);
        EXPECT_FALSE(fClient.IsInlineEditing());
        EXPECT_TRUE(fText.IsVisible());
        EXPECT_EQ(StaticText(), expected);
        ASSERT_EQ(fClient.commits.size(), 1u);
        EXPECT_EQ(fClient.commits[0], expected);
        EXPECT_EQ(fClient.lastRefCon.refCon1, 7);
        // Attach sets the client in the parameters but not in the ref con, so the editing code has
        // filled it in.
        EXPECT_EQ(fClient.lastRefCon.client, &fClient);
        EXPECT_TRUE(fClient.lastInteractive);
        // The gopher from before the edit is back in its place.
        EXPECT_EQ(gGopher, fGopher.get());
        EXPECT_EQ(GetCurrentInlineEditClient(), nullptr);
    }
}

TEST_F(InlineEdit, AnEmptyOrUnchangedNameKeepsTheOldOne) {
    Attach();
    OpenEdit();
    Press(kKeyReturn);
    EXPECT_FALSE(fClient.IsInlineEditing());
    OpenEdit();
    // The range runs to 100, well past the five letters, so it takes in the whole text.
    SelectWholeField();
    Press(kKeyDelete);
    EXPECT_EQ(FieldText(), "");
    Press(kKeyReturn);
    EXPECT_FALSE(fClient.IsInlineEditing());
    EXPECT_EQ(StaticText(), "Track");
    // Neither case reaches the client: the unchanged and the empty name are both dropped before it
    // is asked.
    EXPECT_TRUE(fClient.commits.empty());
}

TEST_F(InlineEdit, ARefusedNameKeepsTheFieldOpenUntilKilled) {
    Attach();
    // A result other than 0 from the client's commit refuses the name.
    fClient.refusal = -50;
    OpenEdit();
    Type("s");
    Press(kKeyReturn);
    EXPECT_TRUE(fClient.IsInlineEditing());
    EXPECT_EQ(FieldText(), "Tracks");
    HIViewRef focus = nullptr;
    GetKeyboardFocus(fWindow, &focus);
    EXPECT_EQ(focus, fClient.GetInlineEditText().Get());
    // Deactivating the window kills the edit: a beep, the old name back.
    UInt32 beeps = HeadlessPresenter::BeepCount();
    // Placed below the first window, which ends at 300, and then selected to take the activation
    // from it.
    WindowRef other = NewWindow(kDocumentWindowClass, kWindowCompositingAttribute, Rect{350, 100, 450, 300});
    ShowWindow(other);
    SelectWindow(other);
    Pump();
    EXPECT_FALSE(fClient.IsInlineEditing());
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 1);
    EXPECT_EQ(StaticText(), "Track");
    EXPECT_TRUE(fText.IsVisible());
    // The flag is set when the client is asked, and Return asks with true. False here shows that
    // the deactivation asked once more, without interaction, and was refused again.
    EXPECT_FALSE(fClient.lastInteractive);
}

TEST_F(InlineEdit, ACharacterPastTheMaximumBeepsAndIsUndone) {
    // Track has five letters, so abc fills the eight exactly and the d below is the ninth.
    Attach(8);
    OpenEdit();
    Type("abc");
    EXPECT_EQ(FieldText(), "Trackabc");
    UInt32 beeps = HeadlessPresenter::BeepCount();
    Press(kKeyD);
    EXPECT_EQ(FieldText(), "Trackabc");
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 1);
    Press(kKeyDelete); // deleting still works at the maximum
    EXPECT_EQ(FieldText(), "Trackab");
}

TEST_F(InlineEdit, TheFilterChangesAndRefusesTypedCharacters) {
    auto* filter = new CapitalsFilter;
    CInlineTextAttachment* attachment = Attach(-1, filter);
    EXPECT_EQ(attachment->GetFilter(), filter);
    OpenEdit();
    Type("ab");
    Press(kKeySpace);
    EXPECT_EQ(FieldText(), "TrackAB");
    // Three keys were typed, but the filter turns the blank away before it counts, which leaves a
    // and b.
    EXPECT_EQ(filter->typedSeen, 2);
    Press(kKeyDelete); // special keys pass unfiltered
    EXPECT_EQ(FieldText(), "TrackA");
}

TEST_F(InlineEdit, TabGoesToTheOwnerWithTheModifiers) {
    Attach();
    OpenEdit();
    Press(kKeyTab, shiftKey);
    ASSERT_EQ(fClient.tabs.size(), 1u);
    // Tested as a bit, so other modifiers in the mask would not matter.
    EXPECT_TRUE(fClient.tabs[0] & shiftKey);
    EXPECT_EQ(FieldText(), "Track");
}

TEST_F(InlineEdit, AClickElsewhereCommitsAndThenTakesEffect) {
    Attach();
    Rect bounds{80, 30, 100, 200};
    ControlRef other = nullptr;
    ASSERT_EQ(CreateEditUnicodeTextControl(fWindow, &bounds, CFSTR("other"), false, nullptr, &other), noErr);
    OpenEdit();
    Type("s");
    // 90, 60 in the content falls inside the second field, which spans 80 to 100 down and 30 to
    // 200 across.
    HeadlessPresenter::Click(Point{short(kWindowBounds.top + 90), short(kWindowBounds.left + 60)});
    Pump();
    EXPECT_FALSE(fClient.IsInlineEditing());
    EXPECT_EQ(StaticText(), "Tracks");
    HIViewRef focus = nullptr;
    GetKeyboardFocus(fWindow, &focus);
    // The one click did both jobs: it ended the edit and still gave the other field the focus.
    EXPECT_EQ(focus, other);
}

TEST_F(InlineEdit, ASecondStartCommitsTheRunningEditFirst) {
    CInlineTextAttachment* attachment = Attach();
    OpenEdit();
    Type("s");
    // Started directly while an edit is running. The running one has to be committed before the
    // field opens again, or the new field would show the old name.
    fClient.StartInlineEdit(fText, attachment);
    Pump();
    EXPECT_EQ(fClient.commits, std::vector<std::string>{"Tracks"});
    EXPECT_TRUE(fClient.IsInlineEditing());
    EXPECT_EQ(FieldText(), "Tracks");
}

TEST_F(InlineEdit, ASecondInlineTextKeepsTheFirstParameters) {
    CInlineTextAttachment* first = Attach(8);
    // The view already has an attachment, so this one's length of 3 and its filter are not taken
    // up.
    CInlineTextAttachment* second = Attach(3, new CapitalsFilter);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetMaxLength(), 8);
    EXPECT_EQ(first->GetFilter(), nullptr);
    EXPECT_EQ(first->GetRefCon()->client, &fClient);
}

TEST(InlineEditing, ThemeAndControlFontsMapOneToOne) {
    const struct {
        ThemeFontID theme;
        SInt16 control;
    } kPairs[] = {{0, -1}, {1, -2}, {2, -3}, {3, -4}};
    for (const auto& pair : kPairs) {
        EXPECT_EQ(ThemeToControlFontID(pair.theme), pair.control);
        EXPECT_EQ(ControlToThemeFontID(pair.control), pair.theme);
    }
    // 4 is the first theme font past the pairs above.
    for (ThemeFontID theme : {ThemeFontID(4), ThemeFontID(200)}) {
        try {
            ThemeToControlFontID(theme);
            ADD_FAILURE() << theme;
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), -50);
        }
    }
    // 0 and -5 lie just outside the range from -1 to -4, one at either end.
    for (SInt16 control : {SInt16(0), SInt16(-5), SInt16(1)}) {
        try {
            ControlToThemeFontID(control);
            ADD_FAILURE() << control;
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), -50);
        }
    }
}

TEST(InlineEditing, AnEmptyTextStillHasAClickableBox) {
    Rect empty, word;
    EXPECT_EQ(GetTextControlTightBounds(TCFString(""), 0, &empty), 2);
    GetTextControlTightBounds(TCFString("Track"), 0, &word);
    EXPECT_EQ(empty.right, 2);
    EXPECT_GT(empty.bottom, 8);
    // The height is the same with and without letters, so it does not depend on the text.
    EXPECT_EQ(empty.bottom, word.bottom);
    EXPECT_GT(word.right, 20);
}

// A window that does not composite: the owner starts the edit itself, and
// the keys reach the field through the gopher.
TEST_F(InlineEdit, AClassicWindowsFieldTakesItsKeysThroughTheGopher) {
    WindowRef classic = NewWindow(kDocumentWindowClass, 0, Rect{320, 100, 420, 400});
    ShowWindow(classic);
    SelectWindow(classic);
    Pump();
    Rect bounds{10, 10, 30, 200};
    ControlRef text = nullptr;
    ASSERT_EQ(CreateStaticTextControl(classic, &bounds, CFSTR("Session"), nullptr, &text), noErr);
    SInlineParams params;
    params.client = &fClient;
    params.maxLength = 8;
    // The last argument starts the edit at once; no click follows, yet the field is open after the
    // pump. Attach passes false and leaves the start to a click.
    CInlineText(CHIView(text), params, true);
    Pump();
    ASSERT_TRUE(fClient.IsInlineEditing());
    Rect field;
    GetControlBounds(fClient.GetInlineEditText(), &field);
    EXPECT_LE(field.top, 10);
    EXPECT_GE(field.bottom, 30);
    EXPECT_EQ(field.left, 10);
    EXPECT_EQ(gGopher, CInlineTextAttachment::FindOn(CHIView(text)));
    HIViewRef focus = nullptr;
    GetKeyboardFocus(classic, &focus);
    EXPECT_EQ(focus, fClient.GetInlineEditText().Get());
    // Session has seven letters and the maximum is eight: the s fits and the 2 is dropped.
    Type("s2");
    EXPECT_EQ(FieldText(), "Sessions");
    Press(kKeyReturn);
    EXPECT_FALSE(fClient.IsInlineEditing());
    EXPECT_EQ(Utf8(CHIView(text).GetStaticText()), "Sessions");
}

TEST_F(InlineEdit, AClickOnTheFieldKeepsItOpen) {
    Attach();
    OpenEdit();
    // The static text is hidden now, so this lands on the open field lying over it.
    HeadlessPresenter::Click(OnText(3));
    Pump();
    EXPECT_TRUE(fClient.IsInlineEditing());
    EXPECT_TRUE(fClient.commits.empty());
}

TEST_F(InlineEdit, AnotherGopherEndsTheEdit) {
    Attach();
    OpenEdit();
    Type("s");
    CBureaucrat other(nullptr);
    ASSERT_TRUE(other.BecomeGopher(true));
    EXPECT_FALSE(fClient.IsInlineEditing());
    EXPECT_EQ(StaticText(), "Tracks");
    EXPECT_FALSE(fClient.lastInteractive);
    // gGopher must not be left on other, a local that ends with this test.
    gGopher = fGopher.get();
}

// The static text moved or resized while its field is open: the field
// follows, never wider than the text.
TEST_F(InlineEdit, TheFieldFollowsTheTextsFrame) {
    Attach();
    OpenEdit();
    // The width of 30 is less than the word needs, so the field is held to the text's width.
    fText.SetFrame(CGRectMake(40, 60, 30, kTextHeight));
    HIRect frame = fClient.GetInlineEditText().Frame();
    EXPECT_EQ(frame.origin.x, 40);
    ExpectTallEnoughOverTheText(fClient.GetInlineEditText(), 60);
    EXPECT_EQ(frame.size.width, 30);
    fText.SetFrame(CGRectMake(40, 60, kTextWidth, kTextHeight));
    frame = fClient.GetInlineEditText().Frame();
    // With room again the field returns to the width of its letters, more than 30 and less than
    // the 200 of the text.
    EXPECT_GT(frame.size.width, 30);
    EXPECT_LT(frame.size.width, kTextWidth);
}

// The window going with its field open: the edit still ends cleanly,
// touching nothing of the window.
TEST_F(InlineEdit, AnEditWhoseWindowWentStillEnds) {
    Attach();
    OpenEdit();
    // Leaves a changed name pending, so the edit has something to commit when its window is gone.
    Type("s");
    DisposeWindow(fWindow);
    // TearDown kills the edit once more, so the call also has to be harmless when no edit is
    // running.
    fClient.KillInlineEdit();
    EXPECT_FALSE(fClient.IsInlineEditing());
    EXPECT_EQ(GetCurrentInlineEditClient(), nullptr);
    EXPECT_EQ(gGopher, fGopher.get());
}

TEST_F(InlineEdit, PictureOfAnOpenFieldOverTheName) {
    if (!golden::HaveCompare()) GTEST_SKIP() << "ImageMagick is not installed";
    Attach();
    OpenEdit();
    Type("s 4");
    ExpectWindowLooksLike(fWindow, "inline-field-open.png");
}
