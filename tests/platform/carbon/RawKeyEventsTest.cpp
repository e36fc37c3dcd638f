// Keys typed at a focused view arrive first as raw key events carrying the
// Mac Roman character, the Unicode text, the modifiers and the key code; what
// the view's handlers pass on becomes its text input, with the text they
// leave in the raw event.
#include "HIViewFixture.h"

#include "base/MacErrors.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/hiview/ControlEvents.h"

#include <string>
#include <vector>

namespace {

struct RawKey {
    UInt8 character = 0;
    std::vector<UniChar> text;
    UInt32 modifiers = 0;
    UInt32 keyCode = 0;
};

// Answers an empty text when the event lacks the parameter.
std::vector<UniChar> TextParameter(EventRef event, EventParamName name) {
    ByteCount size = 0;
    // The first call passes no buffer and asks for the size in bytes; the second fills a vector of
    // that size. Two bytes make one UniChar.
    if (GetEventParameter(event, name, typeUnicodeText, nullptr, 0, &size, nullptr) != noErr) return {};
    std::vector<UniChar> text(size / sizeof(UniChar));
    GetEventParameter(event, name, typeUnicodeText, nullptr, size, nullptr, text.data());
    return text;
}

// Uses EXPECT, so a missing parameter is reported while the key keeps its zero and the rest is
// still read. A missing text is not reported here but comes back empty.
RawKey Read(EventRef raw) {
    RawKey key;
    EXPECT_EQ(GetEventParameter(raw, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &key.character),
              noErr);
    EXPECT_EQ(GetEventParameter(raw, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof key.modifiers, nullptr,
                                &key.modifiers),
              noErr);
    EXPECT_EQ(GetEventParameter(raw, kEventParamKeyCode, typeUInt32, nullptr, sizeof key.keyCode, nullptr,
                                &key.keyCode),
              noErr);
    key.text = TextParameter(raw, kEventParamKeyUnicodes);
    return key;
}

// What the view heard: raw keys seen by the handler on top, and the text
// that reached the view's text input.
struct Field {
    std::vector<RawKey> raw;
    std::vector<std::vector<UniChar>> typed;
    // Grows in step with typed: one entry for each text, true when the text event carried a
    // keyboard event along.
    std::vector<bool> typedCarriesRawKey;
    // The raw key handler's answer: pass the key on, replace its text with
    // this character first, or consume it.
    enum class Answer { pass, replace, consume } answer = Answer::pass;
    // Used only when the answer is replace.
    UniChar replacement = 0;
};

// Serves both event kinds the fixture installs it for: it records and consumes text input, and
// accepts the focus for anything else.
OSStatus FieldEvents(EventHandlerCallRef, EventRef event, void* data) {
    auto* f = static_cast<Field*>(data);
    if (GetEventClass(event) == kEventClassTextInput) {
        f->typed.push_back(TextParameter(event, kEventParamTextInputSendText));
        // Stays null if the parameter is missing, and the test below then records false without
        // touching the event.
        EventRef raw = nullptr;
        GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, nullptr, sizeof raw, nullptr,
                          &raw);
        f->typedCarriesRawKey.push_back(raw && GetEventClass(raw) == kEventClassKeyboard);
        return noErr;
    }
    // Naming a part is how the view tells that it took the focus.
    ControlPartCode part = kControlEditTextPart;
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    return noErr;
}

// Records the key before acting on the answer, so a consumed key still appears in raw.
OSStatus RawKeys(EventHandlerCallRef call, EventRef event, void* data) {
    auto* f = static_cast<Field*>(data);
    f->raw.push_back(Read(event));
    // Returning without calling the next handler ends the event here, and no text input follows.
    if (f->answer == Field::Answer::consume) return noErr;
    if (f->answer == Field::Answer::replace)
        SetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, sizeof f->replacement, &f->replacement);
    // Runs the handlers below this one with the event as it now stands, so a replaced text is what
    // they see and type.
    return CallNextEventHandler(call, event);
}

class RawKeyEvents : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        fWindow = NewCompositingWindow();
        SelectWindow(fWindow);
        HIViewRef view = AddPlainView(Content(fWindow), CGRectMake(0, 0, 80, 20));
        // The view has to support the focus before SetKeyboardFocus asks it to take it.
        HIViewChangeFeatures(view, kControlSupportsFocus, 0);
        static const EventTypeSpec kFieldTypes[] = {{kEventClassControl, kEventControlSetFocusPart},
                                                    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};
        // Both handlers get the same Field, so raw keys and typed text end up in one record.
        InstallEventHandler(HIObjectGetEventTarget(view), FieldEvents, 2, kFieldTypes, &fField, nullptr);
        static const EventTypeSpec kRawTypes[] = {{kEventClassKeyboard, kEventRawKeyDown}};
        InstallEventHandler(HIObjectGetEventTarget(view), RawKeys, 1, kRawTypes, &fField, nullptr);
        // Focusing sends the view its set-focus event, so FieldEvents must be installed by now.
        ASSERT_EQ(SetKeyboardFocus(fWindow, view, kControlFocusNextPart), noErr);
        // Works off the events left by opening and selecting the window, before any key is sent.
        Loop();
    }

    // Runs the event loop until nothing is waiting; with a sleep of 0 it returns at once then. The
    // cases call it after sending a key and before reading fField.
    static void Loop() {
        EventRecord e;
        while (WaitNextEvent(everyEvent, &e, 0, nullptr)) {
        }
    }

    WindowRef fWindow = nullptr;
    Field fField;
};

TEST_F(RawKeyEvents, ATypedKeyCarriesItsCharacterTextModifiersAndKey) {
    // TypeText gets just the text, so the key code and the shift are worked out from it: 'a' and
    // 'A' share a key and differ in the shift. A character no key has arrives with key code 0.
    struct Case {
        const char* typed;
        UInt8 character;
        UniChar unicode;
        bool shifted;
        UInt32 keyCode;
    } cases[] = {
        {"a", 'a', u'a', false, kVK_ANSI_A},
        {"A", 'A', u'A', true, kVK_ANSI_A},
        {":", ':', u':', true, 0x29},
        {"\xC3\xA9", 0x8E, 0x00E9, false, 0}, // é: Mac Roman 0x8E, on no US key
    };
    for (const Case& c : cases) {
        // The view and its record are shared by the rounds, so the earlier key has to go.
        fField.raw.clear();
        HeadlessPresenter::TypeText(c.typed);
        Loop();
        // Fatal, because the first entry is read next.
        ASSERT_EQ(fField.raw.size(), 1u) << c.typed;
        const RawKey& key = fField.raw[0];
        EXPECT_EQ(key.character, c.character) << c.typed;
        EXPECT_EQ(key.text, std::vector<UniChar>{c.unicode}) << c.typed;
        EXPECT_EQ((key.modifiers & shiftKey) != 0, c.shifted) << c.typed;
        EXPECT_EQ(key.keyCode, c.keyCode) << c.typed;
    }
}

TEST_F(RawKeyEvents, TheViewTypesWhatTheRawKeyHandlersPassOn) {
    // The same key is typed with each answer: passed on it types 'b', replaced it types 'B', and
    // consumed it types nothing.
    struct Case {
        Field::Answer answer;
        std::vector<std::vector<UniChar>> typed;
    } cases[] = {
        {Field::Answer::pass, {{u'b'}}},
        {Field::Answer::replace, {{u'B'}}},
        {Field::Answer::consume, {}},
    };
    for (const Case& c : cases) {
        fField.typed.clear();
        fField.typedCarriesRawKey.clear();
        fField.answer = c.answer;
        fField.replacement = u'B';
        HeadlessPresenter::TypeText("b");
        Loop();
        EXPECT_EQ(fField.typed, c.typed) << int(c.answer);
        // Typed text must still bring its raw key event along, also when the text was replaced.
        // After a consumed key the list is empty and nothing is checked.
        for (bool carries : fField.typedCarriesRawKey) EXPECT_TRUE(carries);
    }
}

TEST_F(RawKeyEvents, KeysPressedByCodeReachTheViewRawToo) {
    // Here a key code and a modifier go in and no text, so the character has to come from the
    // layout. The answer is still pass, and the 'S' reaches the text input as well.
    HeadlessPresenter::PressKey(kVK_ANSI_S, shiftKey);
    Loop();
    ASSERT_EQ(fField.raw.size(), 1u);
    EXPECT_EQ(fField.raw[0].character, 'S');
    EXPECT_EQ(fField.raw[0].text, std::vector<UniChar>{u'S'});
    EXPECT_EQ(fField.raw[0].keyCode, UInt32(kVK_ANSI_S));
    EXPECT_EQ(fField.typed, (std::vector<std::vector<UniChar>>{{u'S'}}));
}

} // namespace
