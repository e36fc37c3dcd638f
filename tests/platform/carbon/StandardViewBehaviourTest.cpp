// The standard views as a user works them: clicks and keys given through the
// headless presenter reach them by the event loop.
#include "StandardViewFixture.h"

#include "carbon/menus/MenuBar.h"
#include "carbon/views/StandardView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Virtual key codes stand for keys and not for characters: the same kKeyB gives "B" when it is
// typed with shiftKey. Zero is a real key, A, so it cannot serve as a mark for no key.
enum : UInt16 {
    kKeyA = 0x00,
    kKeyB = 0x0B,
    kKeyX = 0x07,
    kKeyReturn = 0x24,
    kKeyTab = 0x30,
    kKeyDelete = 0x33,
    kKeyForwardDelete = 0x75,
    kKeyLeft = 0x7B,
    kKeyHome = 0x73,
};

std::string TextOf(HIViewRef view) {
    CFStringRef text = nullptr;
    if (GetControlData(view, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text, nullptr) != noErr)
        return "<none>";
    char buffer[256] = {};
    CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(text);
    return buffer;
}

ControlEditTextSelectionRec SelectionOf(HIViewRef view) {
    // Starts at -1 so that a failed call cannot pass for an insertion point at the start of the
    // text.
    ControlEditTextSelectionRec selection{-1, -1};
    GetControlData(view, kControlEntireControl, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr);
    return selection;
}

HIViewRef FocusOf(WindowRef window) {
    HIViewRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    return focus;
}

class StandardViews : public StandardViewTest {};

TEST_F(StandardViews, AClickInACheckBoxTogglesIt) {
    // A box in the mixed state goes to checked, not to unchecked. Without auto toggle the click
    // leaves the value alone.
    struct Case {
        bool autoToggle;
        SInt32 before;
        SInt32 after;
    } cases[] = {
        {true, kControlCheckBoxUncheckedValue, kControlCheckBoxCheckedValue},
        {true, kControlCheckBoxCheckedValue, kControlCheckBoxUncheckedValue},
        {true, kControlCheckBoxMixedValue, kControlCheckBoxCheckedValue},
        {false, kControlCheckBoxUncheckedValue, kControlCheckBoxUncheckedValue},
    };
    for (const Case& c : cases) {
        Rect bounds = At(10, 10, 28, 150);
        HIViewRef box = nullptr;
        ASSERT_EQ(CreateCheckBoxControl(fWindow, &bounds, CFSTR("Eject"), c.before, c.autoToggle, &box), noErr);
        EXPECT_EQ(GetControl32BitValue(box), c.before);
        ClickIn(box, 7, 9);
        EXPECT_EQ(GetControl32BitValue(box), c.after) << c.autoToggle << " from " << c.before;
        // The next case puts its box in the same place, so this one has to leave the window first.
        // The release then gives up the reference that came from creating it.
        HIViewRemoveFromSuperview(box);
        CFRelease(box);
    }
}

TEST_F(StandardViews, ACheckBoxClickSendsItsCommandToo) {
    // Static so that the handler, which must be a lambda without captures to serve as a plain
    // function, can write to it. It is reset by hand because a static keeps its value when the
    // test is run again.
    static UInt32 sCommand;
    sCommand = 0;
    auto handler = [](EventHandlerCallRef, EventRef event, void*) -> OSStatus {
        HICommandExtended command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
        sCommand = command.commandID;
        // noErr tells the event system that the command has been handled, so it is passed no
        // further.
        return noErr;
    };
    const EventTypeSpec spec = {kEventClassCommand, kEventCommandProcess};
    EventHandlerRef installed = nullptr;
    // The handler sits on the window and not on the box: the command sent by the box has to travel
    // up to the window to be seen.
    ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(fWindow), handler, 1, &spec, nullptr, &installed), noErr);
    Rect bounds = At(10, 10, 28, 150);
    HIViewRef box = nullptr;
    ASSERT_EQ(CreateCheckBoxControl(fWindow, &bounds, CFSTR("Verify"), 0, true, &box), noErr);
    SetControlCommandID(box, 'vrfy');
    ClickIn(box, 7, 9);
    EXPECT_EQ(GetControl32BitValue(box), 1);
    EXPECT_EQ(sCommand, UInt32('vrfy'));
    RemoveEventHandler(installed);
}

TEST_F(StandardViews, AGreyedViewTakesNoClick) {
    Rect bounds = At(10, 10, 28, 150);
    HIViewRef box = nullptr;
    // Auto toggle is on, so an unchanged value can only come from the view being inactive.
    ASSERT_EQ(CreateCheckBoxControl(fWindow, &bounds, CFSTR("Eject"), 0, true, &box), noErr);
    DeactivateControl(box);
    ClickIn(box, 7, 9);
    EXPECT_EQ(GetControl32BitValue(box), 0);
}

class StandardRadioGroup : public StandardViewTest {
protected:
    // Builds a group of three buttons, 18 points high at steps of 22, with the first one on. The
    // buttons are made without a window and then added to the group, because it is as subviews of
    // the group that they are counted and kept in step.
    void SetUp() override {
        StandardViewTest::SetUp();
        Rect bounds = At(10, 10, 80, 200);
        ASSERT_EQ(CreateRadioGroupControl(fWindow, &bounds, &fGroup), noErr);
        CFStringRef titles[] = {CFSTR("Slow"), CFSTR("Fast"), CFSTR("Fastest")};
        for (short i = 0; i < 3; ++i) {
            Rect place = At(short(i * 22), 0, short(i * 22 + 18), 180);
            ASSERT_EQ(CreateRadioButtonControl(nullptr, &place, titles[i], i == 0 ? 1 : 0, true, &fButtons[i]), noErr);
            ASSERT_EQ(HIViewAddSubview(fGroup, fButtons[i]), noErr);
        }
    }

    std::vector<SInt32> Values() const {
        return {GetControl32BitValue(fButtons[0]), GetControl32BitValue(fButtons[1]),
                GetControl32BitValue(fButtons[2])};
    }

    HIViewRef fGroup = nullptr;
    HIViewRef fButtons[3] = {};
};

// The group's value is the position, from 1, of the button that is on, and 0 means none. Changes
// go both ways: clicking the second button makes the group 2, setting the group to 3 turns the
// third button on and the second off, and setting a button's own value moves the group as well.
TEST_F(StandardRadioGroup, TheGroupAndItsButtonsFollowEachOther) {
    EXPECT_EQ(GetControl32BitValue(fGroup), 1); // the first was added on
    EXPECT_EQ(GetControl32BitMaximum(fGroup), 3);

    ClickIn(fButtons[1], 7, 9);
    EXPECT_EQ(GetControl32BitValue(fGroup), 2);
    EXPECT_EQ(Values(), (std::vector<SInt32>{0, 1, 0}));

    SetControl32BitValue(fGroup, 3);
    EXPECT_EQ(Values(), (std::vector<SInt32>{0, 0, 1}));

    SetControl32BitValue(fButtons[0], 1);
    EXPECT_EQ(GetControl32BitValue(fGroup), 1);
    EXPECT_EQ(Values(), (std::vector<SInt32>{1, 0, 0}));

    SetControl32BitValue(fGroup, 0);
    EXPECT_EQ(Values(), (std::vector<SInt32>{0, 0, 0}));
}

// A radio button is no check box: a click on the one that is on must not leave the group without a
// choice.
TEST_F(StandardRadioGroup, ClickingTheButtonThatIsOnLeavesItOn) {
    ClickIn(fButtons[0], 7, 9);
    EXPECT_EQ(GetControl32BitValue(fGroup), 1);
    EXPECT_EQ(Values(), (std::vector<SInt32>{1, 0, 0}));
}

TEST_F(StandardRadioGroup, AButtonTakenOutRenumbersTheRest) {
    // The third button is on when the second is taken out. It becomes the second of two, so the
    // group's value has to drop from 3 to 2 for the same button to stay on.
    SetControl32BitValue(fGroup, 3);
    HIViewRemoveFromSuperview(fButtons[1]);
    EXPECT_EQ(GetControl32BitMaximum(fGroup), 2);
    EXPECT_EQ(GetControl32BitValue(fGroup), 2); // still the third button
    // Once it is out of the group, the button is held only by the reference from its creation,
    // which is given up here.
    CFRelease(fButtons[1]);
}

// Two fields, one above the other, each holding four characters. The second is there to show that
// keys reach only the field with the focus, and to give Tab somewhere to go.
class StandardEditText : public StandardViewTest {
protected:
    void SetUp() override {
        StandardViewTest::SetUp();
        Rect first = At(10, 10, 36, 200), second = At(50, 10, 76, 200);
        ASSERT_EQ(CreateEditUnicodeTextControl(fWindow, &first, CFSTR("disc"), false, nullptr, &fFirst), noErr);
        ASSERT_EQ(CreateEditUnicodeTextControl(fWindow, &second, CFSTR("name"), false, nullptr, &fSecond), noErr);
    }

    HIViewRef fFirst = nullptr;
    HIViewRef fSecond = nullptr;
};

TEST_F(StandardEditText, AClickFocusesItAndTypingGoesIn) {
    ClickIn(fFirst, 180, 13); // past the end of the text
    EXPECT_EQ(FocusOf(fWindow), fFirst);
    // The click lands beyond the last letter, so the insertion point goes to the end, after the 4
    // characters of "disc".
    EXPECT_EQ(SelectionOf(fFirst).selStart, 4);
    Type(kKeyA);
    Type(kKeyB, shiftKey);
    EXPECT_EQ(TextOf(fFirst), "discaB");
    Type(kKeyDelete);
    EXPECT_EQ(TextOf(fFirst), "disca");
    Type(kKeyHome);
    // Home has put the insertion point before the "d", so deleting forwards takes that letter, and
    // the "x" typed next goes in its place.
    Type(kKeyForwardDelete);
    EXPECT_EQ(TextOf(fFirst), "isca");
    Type(kKeyX);
    EXPECT_EQ(TextOf(fFirst), "xisca");
    EXPECT_EQ(TextOf(fSecond), "name");
}

TEST_F(StandardEditText, TypingReplacesTheSelection) {
    SetKeyboardFocus(fWindow, fFirst, kControlEditTextPart);
    // Offsets lie between characters: 1 to 3 covers the "is" of "disc". Typing "a" over it leaves
    // "dac" with the insertion point at 2, just after the new letter. Two steps left bring it to
    // 0, so the "b" goes in front.
    ControlEditTextSelectionRec middle{1, 3};
    ASSERT_EQ(SetControlData(fFirst, kControlEntireControl, kControlEditTextSelectionTag, sizeof middle, &middle),
              noErr);
    Type(kKeyA);
    EXPECT_EQ(TextOf(fFirst), "dac");
    ControlEditTextSelectionRec after = SelectionOf(fFirst);
    EXPECT_EQ(after.selStart, 2);
    EXPECT_EQ(after.selEnd, 2);
    Type(kKeyLeft);
    Type(kKeyLeft);
    Type(kKeyB);
    EXPECT_EQ(TextOf(fFirst), "bdac");
}

TEST_F(StandardEditText, TabMovesTheFocusAndSelectsTheTextThere) {
    SetKeyboardFocus(fWindow, fFirst, kControlEditTextPart);
    Type(kKeyTab);
    EXPECT_EQ(FocusOf(fWindow), fSecond);
    // Arriving by Tab selects all 4 characters, where a click only sets an insertion point. That
    // is why the next key replaces the whole of "name".
    ControlEditTextSelectionRec all = SelectionOf(fSecond);
    EXPECT_EQ(all.selStart, 0);
    EXPECT_EQ(all.selEnd, 4);
    Type(kKeyA); // replaces the whole text
    EXPECT_EQ(TextOf(fSecond), "a");
    EXPECT_EQ(TextOf(fFirst), "disc");
    Type(kKeyTab, shiftKey);
    EXPECT_EQ(FocusOf(fWindow), fFirst);
}

// The field must not take the Return key for itself, so that the window can still act on it, for
// its default button for instance.
TEST_F(StandardEditText, ReturnIsLeftToTheWindow) {
    SetKeyboardFocus(fWindow, fFirst, kControlEditTextPart);
    HeadlessPresenter::PressKey(kKeyReturn);
    EventRecord event{};
    bool returnReached = false;
    // The test runs its own event loop to see what the views leave over. With no time to wait, the
    // loop ends as soon as no event is pending. Character 13 is the carriage return.
    while (WaitNextEvent(everyEvent, &event, 0, nullptr))
        if (event.what == keyDown && (event.message & charCodeMask) == 13) returnReached = true;
    EXPECT_TRUE(returnReached);
    EXPECT_EQ(TextOf(fFirst), "disc");
}

TEST_F(StandardEditText, NewTextPutsTheInsertionPointAtItsEnd) {
    // The text is handed over as a CFString reference, so the size given is that of the pointer
    // and not of the characters.
    CFStringRef text = CFSTR("image");
    ASSERT_EQ(SetControlData(fFirst, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text), noErr);
    EXPECT_EQ(TextOf(fFirst), "image");
    EXPECT_EQ(SelectionOf(fFirst).selStart, 5);
    // A selection running backwards, or past the end, reaches the end.
    ControlEditTextSelectionRec odd{2, 1};
    // From 2 to 1 runs backwards: the start is kept and the end becomes 5, the length of "image".
    SetControlData(fFirst, kControlEntireControl, kControlEditTextSelectionTag, sizeof odd, &odd);
    EXPECT_EQ(SelectionOf(fFirst).selStart, 2);
    EXPECT_EQ(SelectionOf(fFirst).selEnd, 5);
    Size size = 0;
    char small[2];
    // Two bytes cannot hold a string reference, so nothing is fetched, but the size needed is
    // still reported, and a caller can use it to try again.
    EXPECT_EQ(GetControlData(fFirst, kControlEntireControl, kControlEditTextCFStringTag, sizeof small, small, &size),
              errDataSizeMismatch);
    EXPECT_EQ(size, Size(sizeof(CFStringRef)));
}

TEST_F(StandardViews, SettingAPopUpsValueChecksThatItemAndUnchecksTheOldOne) {
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(200, 0, &menu), noErr);
    for (const char* item : {"Slow", "Fast", "Fastest"}) {
        CFStringRef text = CFStringCreateWithCString(nullptr, item, kCFStringEncodingUTF8);
        AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
        CFRelease(text);
    }
    // hierMenu puts the menu in the menu list without showing it in the menu bar. The pop-up is
    // given only the ID 200 and finds its menu through that list, so this has to come before the
    // control is made.
    InsertMenu(menu, hierMenu);
    Rect bounds = At(10, 10, 34, 220);
    HIViewRef popup = nullptr;
    ASSERT_EQ(CreatePopupButtonControl(fWindow, &bounds, CFSTR("Speed:"), 200, false, 60, teJustRight, 0, &popup),
              noErr);
    EXPECT_EQ(GetControlPopupMenuHandle(popup), menu);
    EXPECT_EQ(GetControl32BitMaximum(popup), 3);
    // Reads the marks of all three items, so that each check also shows that the item chosen
    // before has lost its mark. Menu items count from 1.
    auto marks = [&] {
        std::vector<CharParameter> out;
        for (MenuItemIndex i = 1; i <= 3; ++i) {
            CharParameter mark = 0;
            GetItemMark(menu, i, &mark);
            out.push_back(mark);
        }
        return out;
    };
    EXPECT_EQ(GetControl32BitValue(popup), 1);
    EXPECT_EQ(marks(), (std::vector<CharParameter>{checkMark, noMark, noMark}));
    SetControl32BitValue(popup, 3);
    EXPECT_EQ(marks(), (std::vector<CharParameter>{noMark, noMark, checkMark}));
    SetControl32BitValue(popup, 9); // pinned to the last item
    EXPECT_EQ(GetControl32BitValue(popup), 3);
    EXPECT_EQ(marks(), (std::vector<CharParameter>{noMark, noMark, checkMark}));
    // DeleteMenu takes the menu out of the shared list, where a later test could otherwise find it
    // by its ID; ReleaseMenu gives up the reference from its creation.
    DeleteMenu(200);
    ReleaseMenu(menu);
}

TEST_F(StandardViews, AClickOnAPopUpTakesTheItemChosenFromItsMenu) {
    // Both menus hold the same items, so only the menu ID can tell a choice in one from a choice
    // in the other.
    MenuRef menu = nullptr, other = nullptr;
    ASSERT_EQ(CreateNewMenu(201, 0, &menu), noErr);
    ASSERT_EQ(CreateNewMenu(202, 0, &other), noErr);
    for (MenuRef m : {menu, other})
        for (CFStringRef item : {CFSTR("CD"), CFSTR("DVD"), CFSTR("Image")})
            AppendMenuItemTextWithCFString(m, item, 0, 0, nullptr);
    InsertMenu(menu, hierMenu);
    InsertMenu(other, hierMenu);
    DisableMenuItem(menu, 2);
    Rect bounds = At(10, 10, 34, 220);
    HIViewRef popup = nullptr;
    ASSERT_EQ(CreatePopupButtonControl(fWindow, &bounds, CFSTR("Target:"), 201, false, 60, teJustLeft, 0, &popup),
              noErr);
    // The value is what the pop-up shows after the click. One pop-up serves all the cases, so the
    // 3 taken in the first is what the other two must leave standing; their order matters.
    struct Case {
        MenuID menu;
        MenuItemIndex item;
        SInt32 value;
    } cases[] = {
        {201, 3, 3}, // taken
        {201, 2, 3}, // a disabled item changes nothing
        {202, 1, 3}, // a choice in another menu is not this pop-up's
    };
    for (const Case& c : cases) {
        // The choice is queued before the click, because the click opens the menu and needs an
        // answer there and then.
        carbon_internal::QueueMenuChoice(c.menu, c.item);
        ClickIn(popup, 120, 12);
        EXPECT_EQ(GetControl32BitValue(popup), c.value) << c.menu << " " << c.item;
    }
    // The other menu's choice waits for its own pop-up.
    EXPECT_EQ(PopUpMenuSelect(other, 0, 0, 1), MenuResult((202 << 16) | 1));
    // The result has the menu ID in its high word and the item in its low word. The choice queued
    // for menu 202 was handed out by the call before, so a second call finds none and answers 0.
    EXPECT_EQ(PopUpMenuSelect(other, 0, 0, 1), MenuResult(0));
    DeleteMenu(201);
    DeleteMenu(202);
    ReleaseMenu(menu);
    ReleaseMenu(other);
}

TEST_F(StandardViews, AClickOnATabBringsItToTheFront) {
    ControlTabEntry tabs[] = {{nullptr, CFSTR("Data"), true}, {nullptr, CFSTR("Audio"), true},
                              {nullptr, CFSTR("Video"), true}};
    // The view is 390 points wide, so 195 is its middle. At 11 down a click is in the row of tabs;
    // at 100 down it is in the pane below them.
    Rect bounds = At(10, 10, 150, 400);
    HIViewRef view = nullptr;
    ASSERT_EQ(CreateTabsControl(fWindow, &bounds, kControlTabSizeLarge, kControlTabDirectionNorth, 3, tabs, &view),
              noErr);
    EXPECT_EQ(GetControl32BitValue(view), 1);
    EXPECT_EQ(GetControl32BitMaximum(view), 3);
    // The row is centred: the middle of the view is on the middle tab.
    ClickIn(view, 195, 11);
    EXPECT_EQ(GetControl32BitValue(view), 2);
    ClickIn(view, 195, 100); // the pane is no tab
    EXPECT_EQ(GetControl32BitValue(view), 2);
}

TEST_F(StandardViews, AnIndeterminateProgressBarMovesWhileTheLoopRuns) {
    // Both flags are needed for movement. A bar that shows a real value stays still even when
    // animating is set, as its value of 30 does not change during the wait.
    struct Case {
        Boolean indeterminate;
        Boolean animating;
        bool moves;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        Rect bounds = At(10, 10, 26, 210);
        HIViewRef bar = nullptr;
        ASSERT_EQ(CreateProgressBarControl(fWindow, &bounds, 30, 0, 100, c.indeterminate, &bar), noErr);
        SetControlData(bar, kControlEntireControl, kControlProgressBarAnimatingTag, sizeof c.animating, &c.animating);
        // The view is rendered before each picture is taken, so that the two show its state before
        // and after the wait.
        HIViewRender(bar);
        CGImageRef before = nullptr, after = nullptr;
        HIRect frame;
        ASSERT_EQ(HIViewCreateOffscreenImage(bar, 0, &frame, &before), noErr);
        EventRecord event;
        WaitNextEvent(everyEvent, &event, 12, nullptr); // 200 ms of the virtual clock
        HIViewRender(bar);
        ASSERT_EQ(HIViewCreateOffscreenImage(bar, 0, &frame, &after), noErr);
        // Both pictures are drawn into bitmaps of one known layout, so that their bytes can be
        // compared. At 4 bytes a pixel, 200 pixels make a row of 800 bytes, and 16 rows make the
        // 800 * 16 bytes compared. Given no memory of their own, the contexts allocate it, so it
        // must be read before they are released.
        CGContextRef a = CGBitmapContextCreate(nullptr, 200, 16, 8, 800, nullptr, kCGImageAlphaPremultipliedFirst);
        CGContextRef b = CGBitmapContextCreate(nullptr, 200, 16, 8, 800, nullptr, kCGImageAlphaPremultipliedFirst);
        CGContextDrawImage(a, CGRectMake(0, 0, 200, 16), before);
        CGContextDrawImage(b, CGRectMake(0, 0, 200, 16), after);
        bool same = std::equal(static_cast<UInt8*>(CGBitmapContextGetData(a)),
                               static_cast<UInt8*>(CGBitmapContextGetData(a)) + 800 * 16,
                               static_cast<UInt8*>(CGBitmapContextGetData(b)));
        EXPECT_EQ(!same, c.moves) << int(c.indeterminate) << int(c.animating);
        CGContextRelease(a);
        CGContextRelease(b);
        CGImageRelease(before);
        CGImageRelease(after);
        // Taken out of the window before the next case puts its bar in the same place.
        HIViewRemoveFromSuperview(bar);
        CFRelease(bar);
    }
}

TEST_F(StandardViews, AStaticTextKeepsItsWholeTextWhenItIsShownShortened) {
    Rect bounds = At(10, 10, 28, 80);
    HIViewRef text = nullptr;
    ASSERT_EQ(CreateStaticTextControl(fWindow, &bounds, CFSTR("A rather long disc name"), nullptr, &text), noErr);
    // The view is 70 points wide, too narrow for this text, so it is shown shortened in the
    // middle. That concerns drawing only: the text read back has to be the whole one.
    TruncCode middle = truncMiddle;
    ASSERT_EQ(SetControlData(text, kControlEntireControl, kControlStaticTextTruncTag, sizeof middle, &middle), noErr);
    CFStringRef back = nullptr;
    ASSERT_EQ(GetControlData(text, kControlEntireControl, kControlStaticTextCFStringTag, sizeof back, &back, nullptr),
              noErr);
    EXPECT_EQ(CFStringCompare(back, CFSTR("A rather long disc name"), 0), kCFCompareEqualTo);
    // The string read back belongs to the caller.
    CFRelease(back);
}

TEST_F(StandardViews, TheDefaultButtonSaysSo) {
    Rect bounds = At(10, 10, 34, 100);
    HIViewRef button = nullptr;
    ASSERT_EQ(CreatePushButtonControl(fWindow, &bounds, CFSTR("Burn"), &button), noErr);
    // Set to the opposite of what is expected, here and before the second read, so that the check
    // passes only if the call really writes the answer.
    Boolean isDefault = true;
    Size size = 0;
    ASSERT_EQ(GetControlData(button, kControlEntireControl, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault,
                             &size),
              noErr);
    EXPECT_FALSE(isDefault);
    isDefault = true;
    ASSERT_EQ(SetControlData(button, kControlEntireControl, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault),
              noErr);
    isDefault = false;
    GetControlData(button, kControlEntireControl, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault, &size);
    EXPECT_TRUE(isDefault);
    // A Boolean is one byte and this is four, so the call is refused for its size; the value
    // inside is not considered.
    SInt32 wrong = 1;
    EXPECT_EQ(SetControlData(button, kControlEntireControl, kControlPushButtonDefaultTag, sizeof wrong, &wrong),
              errDataSizeMismatch);
}

TEST_F(StandardViews, EachViewAnswersItsKind) {
    struct Case {
        HIViewRef view;
        OSType kind;
    };
    // The views may share one place, as none of them is drawn or clicked; only their kind is asked
    // for.
    Rect r = At(10, 10, 30, 100);
    HIViewRef push, check, group, text, edit, bar, box, image, scroll;
    CreatePushButtonControl(fWindow, &r, CFSTR("OK"), &push);
    CreateCheckBoxControl(fWindow, &r, CFSTR("On"), 0, true, &check);
    CreateRadioGroupControl(fWindow, &r, &group);
    CreateStaticTextControl(fWindow, &r, CFSTR("Text"), nullptr, &text);
    CreateEditUnicodeTextControl(fWindow, &r, CFSTR("Edit"), false, nullptr, &edit);
    CreateProgressBarControl(fWindow, &r, 0, 0, 10, false, &bar);
    // The false asks for a group box that is not a primary one, hence the secondary kind expected
    // below.
    CreateGroupBoxControl(fWindow, &r, CFSTR("Group"), false, &box);
    HIImageViewCreate(nullptr, &image);
    HIScrollViewCreate(kHIScrollViewOptionsVertScroll, &scroll);
    Case cases[] = {{push, kControlKindPushButton},      {check, kControlKindCheckBox},
                    {group, kControlKindRadioGroup},     {text, kControlKindStaticText},
                    {edit, kControlKindEditUnicodeText}, {bar, kControlKindProgressBar},
                    {box, kControlKindSecondaryGroupBox}, {image, kControlKindImageView},
                    {scroll, kControlKindHIScrollView}};
    for (const Case& c : cases) {
        ControlKind kind{};
        ASSERT_EQ(GetControlKind(c.view, &kind), noErr);
        EXPECT_EQ(kind.signature, UInt32(kControlKindSignatureApple));
        EXPECT_EQ(kind.kind, c.kind);
    }
    // These two were made without a window, so no window holds them and the test has to release
    // them itself.
    CFRelease(image);
    CFRelease(scroll);
}

// A scroll view of 200 by 100 with a vertical bar, holding a content view that writes down each
// request it gets. The tests read those requests in fScrolled.asked instead of looking at the
// drawing.
class StandardScrollView : public StandardViewTest {
protected:
    void SetUp() override {
        StandardViewTest::SetUp();
        ASSERT_EQ(HIScrollViewCreate(kHIScrollViewOptionsVertScroll, &fScroll), noErr);
        ASSERT_EQ(HIViewAddSubview(fContent, fScroll), noErr);
        HIRect frame = CGRectMake(10, 10, 200, 100);
        // The size is set before the content is added, so the first layout of the content already
        // uses the final frame.
        HIViewSetFrame(fScroll, &frame);
        // The view is given the address of fScrolled, so a test can change the sizes it reports,
        // as well as read its requests, through that member.
        fScrolled.view = ScrolledContent::Make(&fScrolled);
        ASSERT_EQ(HIViewAddSubview(fScroll, fScrolled.view), noErr);
    }

    // A click on the bar, at a distance from its top: the arrows take 16
    // points at each end; just above the lower arrow the track pages down
    // unless the thumb is there, at the end.
    void ClickBar(CGFloat y) { ClickIn(fScroll, 200 - kHIScrollBarThickness / 2, y); }

    // The origins the content was told to scroll to, in the order of the requests. Requests for
    // its sizes land in the same list and are left out here.
    std::vector<HIPoint> ScrolledTo() const {
        std::vector<HIPoint> out;
        for (const ScrolledContent::Asked& a : fScrolled.asked)
            if (a.kind == kEventScrollableScrollTo) out.push_back(a.origin);
        return out;
    }

    // The bar is 100 points high and its lower arrow starts at 84, so 83 is the last point of the
    // track, as far from the thumb as a click can be.
    static constexpr CGFloat kPageDown = 83;
    HIViewRef fScroll = nullptr;
    ScrolledContent fScrolled;
};

TEST_F(StandardScrollView, TheContentFillsAllButTheBarAndIsAskedForItsSizes) {
    HIRect frame{};
    HIViewGetFrame(fScrolled.view, &frame);
    EXPECT_TRUE(CGRectEqualToRect(frame, CGRectMake(0, 0, 200 - kHIScrollBarThickness, 100)));
    ASSERT_FALSE(fScrolled.asked.empty());
    // The content had to be asked for its sizes by the end of the set-up, since the bar cannot
    // work out its thumb or its limits without them.
    EXPECT_EQ(fScrolled.asked.back().kind, UInt32(kEventScrollableGetInfo));
}

// A line is 10 points and a page is the 100 points shown. From 0, two clicks on the down arrow
// give 10 and 20, a page gives 120, and the up arrow brings it back to 110.
TEST_F(StandardScrollView, ArrowsScrollByALineAndTheTrackByAPage) {
    ClickBar(100 - 8); // the down arrow
    ClickBar(100 - 8);
    ClickBar(kPageDown);
    ClickBar(8);           // the up arrow
    std::vector<HIPoint> to = ScrolledTo();
    ASSERT_EQ(to.size(), 4u);
    EXPECT_EQ(to[0].y, 10);
    EXPECT_EQ(to[1].y, 20);
    EXPECT_EQ(to[2].y, 120);
    EXPECT_EQ(to[3].y, 110);
    for (const HIPoint& p : to) EXPECT_EQ(p.x, 0);
}

TEST_F(StandardScrollView, ItNeverScrollsPastTheEnds) {
    // An up arrow at the top still sends a request, for 0, which is why the first entry is 0 and
    // not the 100 of the first page.
    ClickBar(8); // up at the top
    // Three pages reach 300, the furthest origin. The two clicks left over must not move it
    // further.
    for (int i = 0; i < 5; ++i) ClickBar(kPageDown);
    std::vector<HIPoint> to = ScrolledTo();
    ASSERT_FALSE(to.empty());
    EXPECT_EQ(to.front().y, 0);
    EXPECT_EQ(to.back().y, 300); // 400 tall, 100 shown
}

TEST_F(StandardScrollView, DraggingTheThumbScrollsByAsMuchAsItTravels) {
    // 400 tall with 100 shown: the thumb is 17 of the track's 68 points, so
    // each of the 51 it can travel stands for 300 / 51 points of content.
    HIPoint from = CGPointMake(200 - kHIScrollBarThickness / 2, 20);
    HIViewConvertPoint(&from, fScroll, nullptr);
    // Turns a point in the window into a global one by adding the window's origin. A Point lists
    // the vertical part first, and the distance moves it along the bar only.
    auto global = [](HIPoint p, CGFloat dy) {
        return Point{SInt16(kWindowBounds.top + p.y + dy), SInt16(kWindowBounds.left + p.x)};
    };
    // Moving the thumb 17 points scrolls by 17 * 300 / 51 = 100.
    HeadlessPresenter::Drag(global(from, 0), global(from, 17));
    Pump();
    ASSERT_EQ(ScrolledTo().size(), 1u);
    EXPECT_EQ(ScrolledTo().back().y, 100);
    // The second drag starts where the first ended, at 37, since the thumb now covers 33 to 50 and
    // a press at the old place would miss it. The thumb stops at the end of the track, so the
    // origin stops at 300.
    HeadlessPresenter::Drag(global(from, 17), global(from, 200)); // far past the end
    Pump();
    EXPECT_EQ(ScrolledTo().back().y, 300);
}

TEST_F(StandardScrollView, ChangedInfoIsAskedForAgain) {
    // Counted before the event so that exactly one new request can be checked for: the scroll view
    // has to ask once, and not for each part of its layout.
    size_t before = fScrolled.asked.size();
    fScrolled.image = CGSizeMake(100, 1000);
    EventRef changed = nullptr;
    // Changing the recorded size tells the scroll view nothing by itself; this event is what makes
    // it ask again.
    CreateEvent(nullptr, kEventClassScrollable, kEventScrollableInfoChanged, GetCurrentEventTime(), 0, &changed);
    EXPECT_EQ(SendEventToEventTarget(changed, HIObjectGetEventTarget(fScroll)), noErr);
    ReleaseEvent(changed);
    ASSERT_EQ(fScrolled.asked.size(), before + 1);
    // With 1000 points of content and 100 shown, the last origin is 900, nine pages down. Twelve
    // clicks go beyond that, so they also show that the old limit of 300 is gone and the new one
    // holds.
    for (int i = 0; i < 12; ++i) ClickBar(kPageDown);
    EXPECT_EQ(ScrolledTo().back().y, 900);
}

TEST_F(StandardScrollView, AResizedScrollViewLaysOutItsContentAndAsksAgain) {
    size_t before = fScrolled.asked.size();
    HIRect frame = CGRectMake(10, 10, 300, 200);
    HIViewSetFrame(fScroll, &frame);
    HIRect content{};
    HIViewGetFrame(fScrolled.view, &content);
    EXPECT_EQ(content.size.width, 300 - kHIScrollBarThickness);
    EXPECT_EQ(content.size.height, 200);
    // The limits and the length of a page depend on how much is shown, so a new size calls for at
    // least one new request; how many is left open.
    EXPECT_GT(fScrolled.asked.size(), before);
}

} // namespace
