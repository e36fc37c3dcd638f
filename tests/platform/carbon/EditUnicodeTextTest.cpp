// The edit field's line height, key-script behaviour and optimal size, the
// static text's line height, and clicks heard by the window's own handlers
// before any view.
#include "StandardViewFixture.h"

#include "carbon/controls/Controls.h"
#include "carbon/windows/Sheets.h"

namespace {

// The actual size is checked along with the value, so a view that answers in another width fails
// here. A failed expectation does not stop the helper: it then returns what it has, 0 if nothing
// was written.
SInt16 LineHeight(HIViewRef view) {
    SInt16 height = 0;
    Size actual = 0;
    EXPECT_EQ(GetControlData(view, kControlEntireControl, 'thei', sizeof height, &height, &actual), noErr);
    EXPECT_EQ(actual, Size(sizeof height));
    return height;
}

// The rectangle starts out zeroed, so a call that fails without writing to it gives a width of 0.
// The baseline is not asked for.
short OptimalWidth(HIViewRef view) {
    Rect best{};
    EXPECT_EQ(GetBestControlRect(view, &best, nullptr), noErr);
    return short(best.right - best.left);
}

// The data is the string reference itself, so its address is passed and the size is that of a
// pointer, not the length of the text. A failed assertion leaves only this helper; the calling
// test goes on.
void SetText(HIViewRef field, CFStringRef text) {
    ASSERT_EQ(SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text), noErr);
}

} // namespace

class EditUnicodeText : public StandardViewTest {
protected:
    // The tests below count on the field's top at 10 and left at 20. A null style leaves the
    // default font, which must have taller lines than the small system font.
    HIViewRef MakeField(CFStringRef text, const ControlFontStyleRec* style = nullptr) {
        Rect bounds = At(10, 20, 36, 300);
        HIViewRef field = nullptr;
        EXPECT_EQ(CreateEditUnicodeTextControl(fWindow, &bounds, text, false, style, &field), noErr);
        return field;
    }
};

TEST_F(EditUnicodeText, ALineIsAsTallAsInTheStaticTextOfTheSameFont) {
    ControlFontStyleRec small{};
    // The flags name the font as the one field in use, and the read-back below expects exactly
    // this flag.
    small.flags = kControlUseFontMask;
    small.font = kControlFontSmallSystemFont;
    Rect bounds = At(50, 20, 70, 300);
    HIViewRef label = nullptr;
    ASSERT_EQ(CreateStaticTextControl(fWindow, &bounds, CFSTR("Disc"), &small, &label), noErr);
    HIViewRef bigField = MakeField(CFSTR("Disc"));
    HIViewRef smallField = MakeField(CFSTR("Disc"), &small);
    // Rules out a height of 0, with which the comparison to the label could pass by accident.
    EXPECT_GT(LineHeight(smallField), 8);
    EXPECT_GT(LineHeight(bigField), LineHeight(smallField));
    EXPECT_EQ(LineHeight(label), LineHeight(smallField));
    // The style given at creation is read back whole.
    ControlFontStyleRec read{};
    Size actual = 0;
    ASSERT_EQ(GetControlData(smallField, kControlEntireControl, kControlFontStyleTag, sizeof read, &read, &actual),
              noErr);
    EXPECT_EQ(actual, Size(sizeof read));
    EXPECT_EQ(read.flags, kControlUseFontMask);
    EXPECT_EQ(read.font, kControlFontSmallSystemFont);
}

TEST_F(EditUnicodeText, KeepsItsKeyScriptBehaviour) {
    HIViewRef field = MakeField(CFSTR("x"));
    // The two values differ at the start, so the final comparison passes only if the read really
    // wrote the behaviour back.
    OSType behaviour = 'any ', read = 0;
    ASSERT_EQ(SetControlData(field, kControlEditTextPart, kControlEditTextKeyScriptBehaviorTag, sizeof behaviour,
                             &behaviour),
              noErr);
    ASSERT_EQ(GetControlData(field, kControlEditTextPart, kControlEditTextKeyScriptBehaviorTag, sizeof read, &read,
                             nullptr),
              noErr);
    EXPECT_EQ(read, behaviour);
    // Two bytes where the tag takes a four-byte OSType: the size must match exactly, and a shorter
    // value is refused.
    SInt16 wrongSize = 0;
    EXPECT_EQ(SetControlData(field, kControlEditTextPart, kControlEditTextKeyScriptBehaviorTag, sizeof wrongSize,
                             &wrongSize),
              errDataSizeMismatch);
}

TEST_F(EditUnicodeText, ItsOptimalSizeFollowsItsTextAtItsPlace) {
    HIViewRef field = MakeField(CFSTR(""));
    short empty = OptimalWidth(field);
    EXPECT_GT(empty, 0);
    EXPECT_LT(empty, 20); // the frame and margins only
    SetText(field, CFSTR("Disc"));
    short shortName = OptimalWidth(field);
    SetText(field, CFSTR("Disc of the summer"));
    short longName = OptimalWidth(field);
    EXPECT_GT(shortName, empty);
    // The second text has 14 characters more than the first (18 against 4), so 40 asks for only
    // about 3 pixels each and holds without knowing the font's exact widths.
    EXPECT_GT(longName, shortName + 40);
    Rect best{};
    SInt16 baseline = 0;
    ASSERT_EQ(GetBestControlRect(field, &best, &baseline), noErr);
    // The rectangle lies where the field is, not at the origin. Its height comes from one line
    // plus 8, so a line of 16 would give 24.
    EXPECT_EQ(best.left, 20);
    EXPECT_EQ(best.top, 10);
    EXPECT_EQ(best.bottom - best.top, LineHeight(field) + 8);
}

// A click on the window: a handler of the window that takes it keeps it from
// the view below; one that leaves it lets the view have it.
TEST_F(EditUnicodeText, TheWindowHearsAClickBeforeItsViews) {
    HIViewRef field = MakeField(CFSTR("Disc"));
    // The answer is read at each click, so the test can switch from taking to passing on without
    // installing the handler again.
    struct Heard {
        int clicks = 0;
        HIPoint where{};
        OSStatus answer = noErr;
    } heard;
    // Without captures the lambda converts to the plain function pointer the UPP needs, so its
    // state comes through the data pointer.
    auto handler = [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
        auto* h = static_cast<Heard*>(data);
        ++h->clicks;
        GetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, nullptr, sizeof h->where, nullptr,
                          &h->where);
        return h->answer;
    };
    EventTypeSpec mouseDown{kEventClassMouse, kEventMouseDown};
    EventHandlerRef installed = nullptr;
    ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(fWindow), NewEventHandlerUPP(handler), 1, &mouseDown, &heard,
                                  &installed),
              noErr);
    ClickIn(field, 30, 13);
    EXPECT_EQ(heard.clicks, 1);
    // The click is given relative to the field but heard in window coordinates: 20 + 30 across and
    // 10 + 13 down.
    EXPECT_EQ(heard.where.x, 50);
    EXPECT_EQ(heard.where.y, 23);
    HIViewRef focus = nullptr;
    GetKeyboardFocus(fWindow, &focus);
    // The handler took the click, so the field never got the chance to take the focus.
    EXPECT_EQ(focus, nullptr);
    heard.answer = eventNotHandledErr;
    ClickIn(field, 30, 13);
    EXPECT_EQ(heard.clicks, 2);
    GetKeyboardFocus(fWindow, &focus);
    EXPECT_EQ(focus, field);
    // The handler holds a pointer to a local variable, so it must go before the test returns.
    RemoveEventHandler(installed);
}
