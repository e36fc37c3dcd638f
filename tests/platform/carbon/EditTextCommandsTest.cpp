// The Edit menu's commands sent to an edit text view: what they do to its
// text and to the scrap, a password that never leaves its field, and the
// window's default and cancel buttons.
#include "StandardViewFixture.h"

#include "carbon/menus/Menus.h"
#include "carbon/scrap/Scrap.h"

#include <string>

namespace {

// The string obtained is the caller's to release. A view that gives none yields an empty result,
// and so does text too long for the buffer.
std::string Text(HIViewRef view) {
    CFStringRef text = nullptr;
    GetControlData(view, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
    char buffer[256] = {};
    if (text) CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8), CFRelease(text);
    return buffer;
}

// The scrap's flavour as UTF-8; "(none)" when it lacks it.
std::string ScrapFlavor(ScrapFlavorType type) {
    ScrapRef scrap = nullptr;
    Size size = 0;
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, type, &size) != noErr) return "(none)";
    std::string bytes(size_t(size), '\0');
    GetScrapFlavorData(scrap, type, &size, bytes.data());
    // The size counts bytes. Unicode text has two to a character, so 8 bytes make 4 characters;
    // the plain flavour is read as Mac Roman.
    CFStringRef text =
        type == kScrapFlavorTypeUnicode
            ? CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(bytes.data()),
                                           CFIndex(bytes.size() / 2))
            : CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()),
                                      kCFStringEncodingMacRoman, false);
    char buffer[256] = {};
    CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(text);
    return buffer;
}

// Leaves the scrap with this flavour alone. The reference is fetched after the clearing, because
// clearing makes earlier ones stale.
void PutScrap(ScrapFlavorType type, const void* data, Size size) {
    ClearCurrentScrap();
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, type, kScrapFlavorMaskNone, size, data);
}

// Sends the command straight to the view, as if chosen for it, and returns what the handlers
// answered. eventNotHandledErr means that nobody along the way took it.
OSStatus Send(HIViewRef view, UInt32 commandID) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(), 0, &event);
    HICommand command{kHICommandFromControl, commandID, {nullptr, 0}};
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    OSStatus status = SendEventToEventTarget(event, GetControlEventTarget(view));
    ReleaseEvent(event);
    return status;
}

class EditTextCommands : public StandardViewTest {
protected:
    void TearDown() override {
        // The scrap is not part of the window, so what one test copied would otherwise still be
        // there for the next.
        ClearCurrentScrap();
        StandardViewTest::TearDown();
    }

    // The selection runs from selStart up to but not including selEnd: 0 and 7 select "Holiday" in
    // "Holiday Photos", and equal values set an insertion point.
    HIViewRef Field(const char* text, bool password, SInt16 selStart, SInt16 selEnd) {
        Rect bounds = At(10, 10, 34, 210);
        HIViewRef field = nullptr;
        CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
        EXPECT_EQ(CreateEditUnicodeTextControl(fWindow, &bounds, string, password, nullptr, &field), noErr);
        CFRelease(string);
        ControlEditTextSelectionRec selection{selStart, selEnd};
        SetControlData(field, kControlEntireControl, kControlEditTextSelectionTag, sizeof selection, &selection);
        return field;
    }
};

TEST_F(EditTextCommands, EachCommandChangesTheTextAndTheScrapAsItShould) {
    // Each case starts with "Holiday" selected and "Kept" on the scrap. Cut leaves " Photos" and
    // puts the selection on the scrap; paste replaces the selection, giving "Kept Photos". In a
    // password field copy and cut change neither text nor scrap, but paste works as usual.
    struct Case {
        UInt32 command;
        bool password;
        const char* text;  // afterwards
        const char* scrap; // afterwards, as text and as Unicode
    } cases[] = {
        {kHICommandCopy, false, "Holiday Photos", "Holiday"},
        {kHICommandCut, false, " Photos", "Holiday"},
        {kHICommandClear, false, " Photos", "Kept"},
        {kHICommandPaste, false, "Kept Photos", "Kept"},
        {kHICommandSelectAll, false, "Holiday Photos", "Kept"},
        {kHICommandCopy, true, "Holiday Photos", "Kept"},
        {kHICommandCut, true, "Holiday Photos", "Kept"},
        {kHICommandPaste, true, "Kept Photos", "Kept"},
    };
    for (const Case& c : cases) {
        static const UniChar kKept[] = {'K', 'e', 'p', 't'};
        // Both flavours start as "Kept", so a command that replaced just one of them would be
        // caught. This call clears the scrap, so it must come before the text flavour is added
        // below.
        PutScrap(kScrapFlavorTypeUnicode, kKept, sizeof kKept);
        ScrapRef scrap = nullptr;
        GetCurrentScrap(&scrap);
        PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 4, "Kept");
        HIViewRef field = Field("Holiday Photos", c.password, 0, 7);
        // Even the copy and cut that a password field declines count as handled, so they do not
        // travel on to another handler.
        EXPECT_EQ(Send(field, c.command), noErr);
        EXPECT_EQ(Text(field), c.text) << c.command << " " << c.password;
        EXPECT_EQ(ScrapFlavor(kScrapFlavorTypeText), c.scrap) << c.command << " " << c.password;
        EXPECT_EQ(ScrapFlavor(kScrapFlavorTypeUnicode), c.scrap) << c.command << " " << c.password;
        DisposeControl(field);
    }
}

TEST_F(EditTextCommands, SelectAllAndPasteOfMacRomanText) {
    // Starts with an insertion point at the end, so a selection of 0 to 4 can only come from the
    // command.
    HIViewRef field = Field("disc", false, 4, 4);
    Send(field, kHICommandSelectAll);
    ControlEditTextSelectionRec selection{};
    GetControlData(field, kControlEntireControl, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr);
    EXPECT_EQ(selection.selStart, 0);
    EXPECT_EQ(selection.selEnd, 4);
    const UInt8 kRoman[] = {'C', 'a', 'f', 0x8E};
    // Only the plain text flavour is on the scrap, so the paste has to do without Unicode and
    // convert from Mac Roman: the single byte 0x8E becomes the two UTF-8 bytes C3 A9.
    PutScrap(kScrapFlavorTypeText, kRoman, sizeof kRoman);
    Send(field, kHICommandPaste);
    EXPECT_EQ(Text(field), "Caf\xC3\xA9");
    // Copying nothing leaves the scrap alone; other commands go on up.
    Send(field, kHICommandCopy);
    EXPECT_EQ(ScrapFlavor(kScrapFlavorTypeText), "Caf\xC3\xA9");
    EXPECT_EQ(Send(field, 'ok  '), eventNotHandledErr);
}

TEST_F(EditTextCommands, TheWindowKeepsOneDefaultButtonDrawnAsSuch) {
    Rect one = At(200, 10, 220, 90), two = At(200, 100, 220, 180);
    HIViewRef first = nullptr, second = nullptr;
    ASSERT_EQ(CreatePushButtonControl(fWindow, &one, CFSTR("OK"), &first), noErr);
    ASSERT_EQ(CreatePushButtonControl(fWindow, &two, CFSTR("Cancel"), &second), noErr);
    // Asks the button itself, not the window, as it is the button's own flag that makes it look
    // like the default.
    auto isDefault = [](HIViewRef button) {
        Boolean flag = false;
        GetControlData(button, kControlEntireControl, kControlPushButtonDefaultTag, sizeof flag, &flag, nullptr);
        return flag != 0;
    };
    ControlRef found = nullptr;
    ASSERT_EQ(SetWindowDefaultButton(fWindow, first), noErr);
    EXPECT_TRUE(isDefault(first));
    // Naming a new default must also clear the flag on the old one, or two buttons would be drawn
    // as default.
    ASSERT_EQ(SetWindowDefaultButton(fWindow, second), noErr);
    EXPECT_FALSE(isDefault(first));
    EXPECT_TRUE(isDefault(second));
    ASSERT_EQ(SetWindowCancelButton(fWindow, first), noErr);
    EXPECT_FALSE(isDefault(first));
    GetWindowCancelButton(fWindow, &found);
    EXPECT_EQ(found, first);

    WindowRef other = NewWindow(kDocumentWindowClass, kWindowCompositingAttribute, At(50, 600, 150, 800));
    Rect elsewhere = At(10, 10, 30, 90);
    HIViewRef foreign = nullptr;
    ASSERT_EQ(CreatePushButtonControl(other, &elsewhere, CFSTR("No"), &foreign), noErr);
    // A button in another window is refused, and the refusal leaves the earlier default in place.
    EXPECT_EQ(SetWindowDefaultButton(fWindow, foreign), errUnknownControl);
    GetWindowDefaultButton(fWindow, &found);
    EXPECT_EQ(found, second);

    // A disposed button is no longer the window's.
    DisposeControl(second);
    DisposeControl(first);
    // The variable still holds the button just disposed of, so the call must write null to it and
    // not merely return.
    GetWindowDefaultButton(fWindow, &found);
    EXPECT_EQ(found, nullptr);
    GetWindowCancelButton(fWindow, &found);
    EXPECT_EQ(found, nullptr);
}

} // namespace
