// Filtered edit fields of nib dialogs: which keys reach the text, what the
// final check says, and when a paste from the Edit menu is refused.
#include "tests/hiview/CharacterClassFixture.h"

#include "carbon/scrap/Scrap.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/menus/CBartender.h"
#include "src/hiview/inline/CEditTextFilterAttachment.h"
#include "src/hiview/inline/CIntegerEditTextFilter.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Sends keys and menu commands to a Unicode edit control and checks the resulting text, the beeps,
// the alerts and the texts its filter was shown. The fixture makes the control without a filter; a
// case either attaches one, so that events pass through it, or calls the filter directly. Key and
// paste events go straight to the control's event target. A paste also depends on the scrap, which
// PutClip must fill first, and on the global clipboard and bartender, which SetUp sets and
// TearDown clears.
constexpr MenuItemIndex kPasteItem = 5;

// An integer field that, as the program's own number fields do, sets its
// range; and notes every text it is shown after a change.
class NumberFilter : public CIntegerEditTextFilter {
public:
    NumberFilter() = default;
    NumberFilter(long minimum, long maximum) { SetRange(minimum, maximum); }
    void Monitor(const TCFString& text) override { monitored.push_back(text); }
    std::vector<TCFString> monitored;
};

// Notes every character it is asked about; takes them all.
class AskedFilter : public CEditTextFilter {
public:
    bool IsValid(unsigned long character) override {
        asked.push_back(character);
        return true;
    }
    std::vector<unsigned long> asked;
};

// Tells when it goes.
class GoingFilter : public CEditTextFilter {
public:
    explicit GoingFilter(bool* gone) : fGone(gone) {}
    // Writes through the pointer given at construction, so the flag must outlive the filter.
    ~GoingFilter() override { *fGone = true; }

private:
    bool* fGone;
};

// The Edit menu is menu 3, its fifth item Paste.
class EditMenuBartender : public CBartender {
public:
    // The title is a Pascal string: its first byte, 4, is the length of "Edit".
    EditMenuBartender() : CBartender(0, 0, false) { fEdit = NewMenu(3, reinterpret_cast<const UInt8*>("\4Edit")); }
    ~EditMenuBartender() override { DisposeMenu(fEdit); }
    void UpdateAllMenus() override {}
    MenuRef FindMacMenu(short menuID) override { return menuID == 3 ? fEdit : nullptr; }
    // Item 5 of menu 3 gives the paste command; any other pair gives 0. PasteFromMenu fills in the
    // same menu and item.
    long FindCmdNumber(short menuID, short item) override {
        return menuID == 3 && item == kPasteItem ? long(kPasteCommand) : 0L;
    }
    MenuRef fEdit = nullptr;
};

class EditTextFilter : public NameFieldTest {
protected:
    void SetUp() override {
        NameFieldTest::SetUp();
        fWindow = NewWindow(kDocumentWindowClass, kWindowCompositingAttribute, Rect{100, 100, 300, 400});
        ShowWindow(fWindow);
        Rect bounds{20, 20, 42, 220};
        ControlRef field = nullptr;
        ASSERT_EQ(CreateEditUnicodeTextControl(fWindow, &bounds, CFSTR(""), false, nullptr, &field), noErr);
        fField = CHIView(field);
        // The scrap is emptied before the clipboard object is made, so a clip from an earlier case
        // can't leak into this one.
        ClearCurrentScrap();
        fClipboard = std::make_unique<CClipboard>(false);
        gClipboard = fClipboard.get();
        gBartender = &fBartender;
    }
    void TearDown() override {
        // Both globals are cleared before the clipboard object is destroyed, so neither is left
        // pointing at something that is gone.
        gBartender = nullptr;
        gClipboard = nullptr;
        fClipboard.reset();
        ClearCurrentScrap();
        NameFieldTest::TearDown();
    }

    // The filter must come from new, because the attachment deletes it. The pointer handed back is
    // for looking at the filter while the view lives, not for deleting.
    template <class F> F* Attach(F* filter) {
        new CEditTextFilterAttachment(fField, filter);
        return filter;
    }

    // A raw key down as the keyboard sends it to the focused field.
    OSStatus Key(UInt8 macChar, const std::vector<UniChar>& text, UInt32 modifiers = 0) {
        TCarbonEvent key(kEventClassKeyboard, kEventRawKeyDown);
        // The Mac character and the Unicode text are separate parameters, so a case can make them
        // disagree, as with 'x' and the text "123".
        key.SetParameter(kEventParamKeyMacCharCodes, typeChar, 1, &macChar);
        key.SetParameter(kEventParamKeyModifiers, modifiers);
        key.SetParameter(kEventParamKeyUnicodes, typeUnicodeText, text.size() * sizeof(UniChar), text.data());
        return SendEventToEventTarget(key, fField.GetEventTarget());
    }
    // Meant for ASCII, where the Mac character and the Unicode character have the same value.
    OSStatus Type(char c) { return Key(UInt8(c), {UniChar(c)}); }

    // Paste as the Edit menu sends it.
    OSStatus PasteFromMenu() {
        HICommand command{};
        command.commandID = kHICommandPaste;
        // The menu and item are what mark this paste as chosen in the Edit menu; the select-all
        // command further down leaves them zero.
        command.menu.menuRef = fBartender.fEdit;
        command.menu.menuItemIndex = kPasteItem;
        TCarbonEvent event(kEventClassCommand, kEventCommandProcess);
        event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof command, &command);
        return SendEventToEventTarget(event, fField.GetEventTarget());
    }

    // An empty argument leaves that flavour off the scrap altogether instead of adding one of zero
    // bytes. This is how a case offers text in one form but not the other.
    static void PutClip(const std::string& roman, const std::vector<UniChar>& unicode) {
        ClearCurrentScrap();
        ScrapRef scrap = nullptr;
        GetCurrentScrap(&scrap);
        if (!roman.empty()) PutScrapFlavor(scrap, 'TEXT', kScrapFlavorMaskNone, Size(roman.size()), roman.data());
        if (!unicode.empty())
            PutScrapFlavor(scrap, 'utxt', kScrapFlavorMaskNone, Size(unicode.size() * sizeof(UniChar)),
                           unicode.data());
    }

    std::string Text() const {
        char out[256];
        return fField.GetEditText().UTF8(sizeof out - 1, out);
    }

    WindowRef fWindow = nullptr;
    CHIView fField;
    std::unique_ptr<CClipboard> fClipboard;
    EditMenuBartender fBartender;
};

TEST_F(EditTextFilter, AnIntegerFieldTakesDigitsAndTheMinusWhileNegativesArePossible) {
    // A range refuses the minus once its minimum is zero or more: 1 to 99 and 0 to 9 refuse it, -5
    // to 5 takes it, and so does a field without a range. 0xFF10 lies outside the ASCII digits '0'
    // to '9' and is refused.
    struct Case {
        bool range;
        long minimum, maximum;
        unsigned long ch;
        bool valid;
    } cases[] = {
        {false, 0, 0, '0', true},  {false, 0, 0, '9', true},  {false, 0, 0, '-', true},
        {false, 0, 0, 'a', false}, {false, 0, 0, '+', false}, {false, 0, 0, ' ', false},
        {true, 1, 99, '5', true},  {true, 1, 99, '-', false}, {true, 0, 9, '-', false},
        {true, -5, 5, '-', true},  {true, -5, 5, '.', false}, {false, 0, 0, 0xFF10, false},
    };
    for (const Case& c : cases) {
        NumberFilter filter = c.range ? NumberFilter(c.minimum, c.maximum) : NumberFilter();
        EXPECT_EQ(filter.IsValid(c.ch), c.valid) << c.range << c.minimum << " " << c.ch;
    }
}

TEST_F(EditTextFilter, ARefusedTextIsExplainedWithTheFieldFocusedAndSelected) {
    struct Case {
        bool number;
        long minimum, maximum; // a number range, when minimum <= maximum
        bool required;
        // Zero sets no limit, as "-120" is accepted with it. With 10, ten letters pass and eleven
        // give complaint 2.
        long longest;
        const char* text;
        // Complaint 1 is a required text left empty, 2 a text too long, 3 a text that is no
        // number, 4 a number out of range. "120" in 1 to 99 gives 4 with both limits as
        // parameters; "123" with a longest of 2 gives 2 although 1 to 999 would allow it.
        short complaint; // 0: accepted
        const char* p1;
        const char* p2;
    } cases[] = {
        {true, 1, 99, false, 0, "120", 4, "1", "99"},
        {true, 1, 99, false, 0, "0", 4, "1", "99"},
        {true, 1, 99, false, 0, "12a", 3, nullptr, nullptr},
        {true, 1, 99, false, 0, "99", 0, nullptr, nullptr},
        {true, 1, 999, false, 2, "123", 2, "2", nullptr},
        {true, 1, 0, false, 0, "-120", 0, nullptr, nullptr},
        {true, 1, 0, true, 0, "", 1, nullptr, nullptr},
        {false, 1, 0, true, 0, "", 1, nullptr, nullptr},
        {false, 1, 0, true, 10, "ABCDEFGHIJK", 2, "10", nullptr},
        {false, 1, 0, true, 10, "ABCDEFGHIJ", 0, nullptr, nullptr},
        {false, 1, 0, false, 0, "", 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CEditTextFilter> filter;
        if (c.number)
            filter = c.minimum <= c.maximum ? std::make_unique<NumberFilter>(c.minimum, c.maximum)
                                            : std::make_unique<NumberFilter>();
        else
            filter = std::make_unique<CEditTextFilter>();
        filter->SetConstraints(c.required, c.longest);
        // This filter is owned by the loop and has no attachment, so it must be told its field by
        // hand; Validate is passed just the text.
        filter->SetView(fField);
        fField.SetEditText(TCFString(c.text));
        // Focus is taken away first, so finding it on the field afterwards proves that Validate
        // put it there.
        ClearKeyboardFocus(fWindow);
        fAlerts.shown.clear();
        EXPECT_EQ(filter->Validate(TCFString(c.text)), c.complaint == 0) << c.text;
        ASSERT_EQ(fAlerts.shown.size(), c.complaint ? 1u : 0u) << c.text;
        // An accepted row ends here: the absence of an alert has been checked, and there are no
        // parameters or selection to look at.
        if (!c.complaint) continue;
        EXPECT_EQ(fAlerts.shown[0].alertID, 129);
        EXPECT_EQ(fAlerts.shown[0].cancelItem, 0);
        EXPECT_EQ(UMessenger::Param(0), TCFString(133, c.complaint)) << c.text;
        if (c.p1) {
            EXPECT_EQ(UMessenger::Param(1), TCFString(c.p1)) << c.text;
        }
        if (c.p2) {
            EXPECT_EQ(UMessenger::Param(2), TCFString(c.p2)) << c.text;
        }
        ControlRef focus = nullptr;
        GetKeyboardFocus(fWindow, &focus);
        EXPECT_EQ(focus, fField.Get()) << c.text;
        ControlEditTextSelectionRec selection{};
        fField.GetData(kControlEditTextSelectionTag, kControlEntireControl, sizeof selection, nullptr, &selection);
        EXPECT_EQ(selection.selStart, 0);
        // The whole text is selected, so "120" ends at 3 and an empty text at 0. The byte count
        // serves as the character count because the texts are ASCII.
        EXPECT_EQ(selection.selEnd, SInt16(std::string(c.text).size()));
    }
}

TEST_F(EditTextFilter, ARefusedKeyBeepsAndTypesNothing) {
    NumberFilter* filter = Attach(new NumberFilter(1, 99));
    SetKeyboardFocus(fWindow, fField, kControlEditTextPart);
    // A refused key still returns noErr: it counts as handled, and the beep is what tells the
    // user.
    EXPECT_EQ(Type('-'), noErr);
    EXPECT_EQ(Type('x'), noErr);
    EXPECT_EQ(Beeps(), 2u);
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(filter->monitored.empty());
}

TEST_F(EditTextFilter, TheKeyboardTypesOnlyWhatTheFilterTakes) {
    NumberFilter* filter = Attach(new NumberFilter(1, 99));
    SetKeyboardFocus(fWindow, fField, kControlEditTextPart);
    HeadlessPresenter::TypeText("1-2a0");
    EventRecord event;
    // Takes the typed keys out of the event queue with no waiting, until none is left; the text is
    // checked after that.
    while (WaitNextEvent(everyEvent, &event, 0, nullptr)) {
    }
    // The minus and the 'a' are refused, leaving "120" and two beeps. That is above the maximum of
    // 99: keys are judged by character, and the range is left to Validate.
    EXPECT_EQ(Text(), "120");
    EXPECT_EQ(Beeps(), 2u);
    EXPECT_EQ(filter->monitored.size(), 3u);
}

TEST_F(EditTextFilter, TypedAndSpecialKeysReachTheFieldAndTheFilterSeesTheText) {
    NumberFilter* filter = Attach(new NumberFilter);
    SetKeyboardFocus(fWindow, fField, kControlEditTextPart);
    Type('-');
    Type('4');
    Type('2');
    // Character 8 is backspace. It is neither digit nor minus, yet it passes without a beep and
    // removes the 2.
    Key(8, {8});
    EXPECT_EQ(Beeps(), 0u);
    EXPECT_EQ(Text(), "-4");
    // One text for each key, taken after the change: "-", "-4", "-42", then "-4".
    ASSERT_EQ(filter->monitored.size(), 4u);
    EXPECT_EQ(filter->monitored[2], TCFString("-42"));
    EXPECT_EQ(filter->monitored[3], TCFString("-4"));
}

// Menu shortcuts must reach the menus: Command-V is then checked as a paste.
TEST_F(EditTextFilter, CommandKeysAndEmptyOrLongKeyTextsAreLeftAlone) {
    NumberFilter* filter = Attach(new NumberFilter(1, 99));
    SetKeyboardFocus(fWindow, fField, kControlEditTextPart);
    // The result eventNotHandledErr lets the event travel on to whoever handles menu shortcuts.
    EXPECT_EQ(Key('v', {'v'}, cmdKey), eventNotHandledErr);
    // The same 'x' beeps when it comes with its own one-character text. With no characters or with
    // three there is no beep, and nothing is typed either.
    EXPECT_EQ(Key('x', {}), noErr);
    EXPECT_EQ(Key('x', {'1', '2', '3'}), noErr);
    EXPECT_EQ(Beeps(), 0u);
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(filter->monitored.empty());
}

TEST_F(EditTextFilter, APasteFromTheEditMenuThatTheFilterRefusesBeepsAndPastesNothing) {
    // A paste needs both flavours, and each must pass the filter. "4-2" fails on the minus since
    // the range starts at 1, a line end in either form fails, and so does a clip with one flavour
    // missing.
    struct Case {
        std::string roman;
        std::vector<UniChar> unicode;
        bool pasted;
    } cases[] = {
        {"42", {'4', '2'}, true},   {"4-2", {'4', '-', '2'}, false}, {"42\r", {'4', '2', '\r'}, false},
        {"42", {'4', '2', '\n'}, false}, {"", {'4', '2'}, false},   {"42", {}, false},
    };
    NumberFilter* filter = Attach(new NumberFilter(1, 99));
    for (const Case& c : cases) {
        fField.SetEditText(TCFString());
        // Cleared after the field is emptied, so the count below holds what the paste alone
        // caused.
        filter->monitored.clear();
        ClearBeeps();
        PutClip(c.roman, c.unicode);
        EXPECT_EQ(IsTextClipValid(filter), c.pasted) << c.roman;
        EXPECT_EQ(PasteFromMenu(), noErr) << c.roman;
        EXPECT_EQ(Text(), c.pasted ? "42" : "") << c.roman;
        EXPECT_EQ(Beeps(), c.pasted ? 0u : 1u) << c.roman;
        // A paste of two characters is one change and is shown to the filter once, as "42".
        EXPECT_EQ(filter->monitored.size(), c.pasted ? 1u : 0u) << c.roman;
    }
}

// Only a paste chosen in the Edit menu is checked; the field's own command
// and other commands pass.
TEST_F(EditTextFilter, OtherCommandsPassToTheField) {
    NumberFilter* filter = Attach(new NumberFilter(1, 99));
    fField.SetEditText(TCFString("12"));
    HICommand selectAll{};
    // No menu is filled in, so this command does not look like one chosen from the Edit menu.
    selectAll.commandID = kHICommandSelectAll;
    TCarbonEvent event(kEventClassCommand, kEventCommandProcess);
    event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof selectAll, &selectAll);
    EXPECT_EQ(SendEventToEventTarget(event, fField.GetEventTarget()), noErr);
    ControlEditTextSelectionRec selection{};
    fField.GetData(kControlEditTextSelectionTag, kControlEntireControl, sizeof selection, nullptr, &selection);
    EXPECT_EQ(selection.selEnd, 2);
    // Setting the text and selecting it together give one notice, since a selection changes no
    // text.
    EXPECT_EQ(filter->monitored.size(), 1u);
    EXPECT_EQ(Beeps(), 0u);
}

TEST_F(EditTextFilter, ClipboardBytesFromTheHighHalfReachTheFilterSignExtended) {
    AskedFilter filter;
    PutClip("A\xE9", {'A', 0xE9});
    EXPECT_TRUE(IsTextClipValid(&filter));
    // The Roman bytes are asked about first, then the Unicode text. As a signed char 0xE9 is
    // negative, so widening it to 16 bits gives 0xFFE9, while the Unicode 0xE9 stays as it is.
    EXPECT_EQ(filter.asked, (std::vector<unsigned long>{'A', 0xFFE9, 'A', 0xE9}));
    PutClip("", {'A'});
    // Without a filter no character can be refused by one, but the clip must still have both
    // flavours and no return character.
    EXPECT_FALSE(IsTextClipValid(nullptr));
    PutClip("A\r", {'A'});
    EXPECT_FALSE(IsTextClipValid(nullptr));
    PutClip("A", {'A'});
    EXPECT_TRUE(IsTextClipValid(nullptr));
}

// The attachment deletes its filter as a CEditTextFilter: a subclass's own
// destructor must run too.
TEST_F(EditTextFilter, AFilterSubclassGoesWholeWithItsView) {
    bool gone = false;
    Attach(new GoingFilter(&gone));
    ControlRef field = fField.Get();
    // The fixture's handle is emptied before the control is disposed of, so it does not go on
    // naming a control that is gone.
    fField = CHIView::Null;
    DisposeControl(field);
    EXPECT_TRUE(gone);
}

} // namespace
