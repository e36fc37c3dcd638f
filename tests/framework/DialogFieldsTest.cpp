// The whole-number field (what it reads, what it refuses, keeping the focus
// while refused) and the password field (the password and its bullets kept
// in step, the Edit menu kept off).
#include "tests/framework/DialogTextFixture.h"

#include "src/framework/dialogs/CIntegerText.h"
#include "src/framework/dialogs/CPasswordField.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Notes which menus were switched on (+id) and off (-id).
class MenuRecorder : public panes::QuietBartender {
public:
    void EnableMenu(short id) override { switched.push_back(id); }
    void DisableMenu(short id) override { switched.push_back(short(-id)); }
    // Both calls append to one list, so their order is kept and back() is the latest switch; the
    // sign tells on from off.
    std::vector<short> switched;
};

class DialogFields : public dialogtext::DialogTextFixture {
protected:
    void SetUp() override {
        DialogTextFixture::SetUp();
        // Set after the base SetUp, so the recorder is the bartender whatever that call left
        // there.
        gBartender = &fMenus;
    }

    // The text goes in through SetTextPtr, which accepts text that is no number, so a test can
    // start from a field that is already wrong. Loops delete their field before making the next
    // one at the same place.
    CIntegerText* Integer(const char* text) {
        auto* field = new CIntegerText;
        field->IIntegerText(fWindow, fListener.get(), 120, 16, 10, 10, sizFIXEDSTICKY, sizFIXEDSTICKY, 0);
        field->SetTextPtr(text, long(std::strlen(text)));
        return field;
    }
    CPasswordField* Password() {
        auto* field = new CPasswordField;
        field->IDialogText(fWindow, fListener.get(), 120, 16, 10, 40, sizFIXEDSTICKY, sizFIXEDSTICKY, 0);
        return field;
    }
    // 512 bytes are ample for the 255 characters that a password field keeps at most.
    static std::string Plain(const TCFString& text) {
        char buffer[512];
        return text.CString(sizeof buffer, buffer);
    }
    static void Key(CDialogText* field, char theChar, Byte keyCode = 0, short modifiers = 0) {
        // The message holds the character in its low byte and the key code in the next: Tab (9,
        // 0x30) becomes 0x3009. The cast to UInt8 comes first because a signed char such as 0x8E
        // would otherwise extend its sign over the key code bits.
        EventRecord event{keyDown, UInt32(UInt8(theChar)) | (UInt32(keyCode) << 8), 0, {}, EventModifiers(modifiers)};
        field->DoKeyDown(theChar, keyCode, &event);
    }
    static void Type(CDialogText* field, const char* text) {
        for (; *text; ++text) Key(field, *text);
    }

    MenuRecorder fMenus;
};

// The cases lie right at the 32-bit limits and one step beyond. The longer numbers catch a reader
// that lets the sum wrap: in 32 bits 21474836470 would come out as -10, and 99999999999 as the
// plausible 1215752191.
TEST_F(DialogFields, OnlyASignAndDigitsWithinThirtyTwoBitsAreANumber) {
    struct Case {
        const char* text;
        bool valid;
        long value; // the value read, or left alone (-1) when invalid
    } cases[] = {
        {"-2147483648", true, -2147483647L - 1},
        {"2147483647", true, 2147483647},
        {"+7", true, 7},
        {"007", true, 7},
        {"-0", true, 0},
        {"2147483648", false, -1},
        {"-2147483649", false, -1},
        {"21474836470", false, -1},
        {"99999999999", false, -1},
        {"-", false, -1},
        {"+", false, -1},
        {"12a", false, -1},
        {" 7", false, -1},
        {"7 ", false, -1},
        {"1.5", false, -1},
        {"--1", false, -1},
        {"0x10", false, -1},
    };
    for (const Case& c : cases) {
        auto* field = Integer(c.text);
        long value = -1;
        // Starts as the opposite of what is expected, so a call that never sets the flag fails the
        // test. The value starts at -1, which no valid case reads.
        bool valid = !c.valid;
        field->ConvertToInteger(&value, &valid);
        EXPECT_EQ(valid, c.valid) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(field->Validate(), c.valid) << c.text;
        EXPECT_EQ(Complaint(), c.valid ? "" : "Please enter a number.") << c.text;
        delete field;
    }
}

TEST_F(DialogFields, TabbingOutOfAFieldThatHoldsNoNumberKeepsTheFocusWithAllSelected) {
    struct Case {
        bool ranged;
        std::string complaint;
    } cases[] = {{false, "Please enter a number."}, {true, "Please enter a number from -5 to 10."}};
    for (const Case& c : cases) {
        auto* field = Integer("12a");
        if (c.ranged) field->SpecifyRange(-5, 10);
        ASSERT_TRUE(field->BecomeGopher(true));
        // An insertion point at the end, so the selection of 0 to 3 found later must come from the
        // refusal.
        field->SetSelection(3, 3, false);
        Key(field, 9, 0x30);
        // The field doesn't insert the Tab but hands it to its supervisor. The listener only notes
        // it, so the test itself then asks for the focus to move.
        EXPECT_EQ(fListener->keys, std::vector<char>{9});
        fListener->keys.clear();
        EXPECT_FALSE(fWindow->BecomeGopher(true));
        EXPECT_EQ(gGopher, field);
        EXPECT_EQ(Complaint(), c.complaint);
        long start, end;
        field->GetSelection(&start, &end);
        EXPECT_EQ(std::make_pair(start, end), std::make_pair(0L, 3L));
        // 7 is valid with and without the range, so the field now lets go of the focus before it
        // is deleted.
        field->SetTextPtr("7", 1);
        EXPECT_TRUE(fWindow->BecomeGopher(true));
        delete field;
    }
}

// Both ends belong to the range: -5 and 10 pass, while -6 and 11, one step outside, are refused.
TEST_F(DialogFields, ARangeRefusesNumbersOutsideItWithItsEnds) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"-5", true}, {"10", true}, {"-6", false}, {"11", false}, {"-2147483648", false}};
    for (const Case& c : cases) {
        auto* field = Integer(c.text);
        field->SpecifyRange(-5, 10);
        EXPECT_EQ(field->Validate(), c.valid) << c.text;
        EXPECT_EQ(Complaint(), c.valid ? "" : "Please enter a number from -5 to 10.") << c.text;
        delete field;
    }
    // The whole 32-bit range is no range: the plain complaint.
    auto* field = Integer("x");
    field->SpecifyRange(CIntegerText::kLowest, CIntegerText::kHighest);
    EXPECT_FALSE(field->Validate());
    EXPECT_EQ(Complaint(), "Please enter a number.");
}

TEST_F(DialogFields, AnEmptyFieldIsItsDefaultUnlessRequired) {
    auto* field = Integer("");
    EXPECT_TRUE(field->Validate());
    EXPECT_EQ(field->GetIntValue(), 0);
    field->SetConstraints(true, CDialogText::kNoLimit);
    EXPECT_FALSE(field->Validate());
    EXPECT_EQ(Complaint(), "Please fill in this field.");
    // A default satisfies the requirement: the text is still empty, yet the field validates and
    // reads as 42.
    field->SpecifyDefaultValue(42);
    EXPECT_TRUE(field->Validate());
    EXPECT_EQ(field->GetIntValue(), 42);
    EXPECT_EQ(Complaint(), "");
}

TEST_F(DialogFields, SetIntValueKeepsTheTextWhenTheValueIsRefused) {
    auto* field = Integer("5");
    field->SpecifyRange(1, 10);
    // The range is checked before the text is replaced, so a refused value shows the complaint and
    // leaves the 5 standing.
    field->SetIntValue(-3);
    EXPECT_EQ(Complaint(), "Please enter a number from 1 to 10.");
    EXPECT_EQ(Text(field), "5");
    field->SetIntValue(9);
    EXPECT_EQ(Text(field), "9");
    EXPECT_EQ(field->GetIntValue(), 9);
}

TEST_F(DialogFields, APasswordAndItsBulletsStayInStep) {
    constexpr Byte kLeftArrow = 123, kDelete = 0x33, kForwardDelete = 0x75;
    auto* field = Password();
    field->SetTextString(TCFString("secret"));
    EXPECT_EQ(Text(field), std::string(6, CPasswordField::kBullet));

    // All steps work on one field, and each starts from the password and selection that the one
    // before left, so their order matters. After "0" is typed at the start the insertion point is
    // at 1; the arrow moves it to 0, which is why "z" lands in front of the "0".
    struct Step {
        const char* name;
        long selStart, selEnd; // -1: the selection is left as it is
        const char* typed;
        Byte keyCode;
        const char* password;
    } steps[] = {
        {"typed at the end", 6, 6, "!", 0, "secret!"},
        {"typed in the middle", 3, 3, "XY", 0, "secXYret!"},
        {"replaces the selection", 0, 3, "a", 0, "aXYret!"},
        {"typed at the start", 0, 0, "0", 0, "0aXYret!"},
        {"arrow only moves", -1, -1, "\x1C", kLeftArrow, "0aXYret!"},
        {"typed after the arrow", -1, -1, "z", 0, "z0aXYret!"},
        {"control character ignored", -1, -1, "\x01", 0, "z0aXYret!"},
        {"delete empties it", -1, -1, "\x08", kDelete, ""},
        {"typed into the empty field", -1, -1, "pw", 0, "pw"},
        {"forward delete empties it", 1, 1, "\x7F", kForwardDelete, ""},
        {"accented letters are kept", -1, -1, "caf\x8E", 0, "caf\x8E"}, // é in Mac Roman
    };
    for (const Step& s : steps) {
        if (s.selStart >= 0) field->SetSelection(s.selStart, s.selEnd, false);
        // A step with a key code is a single key press; the others type their whole string with
        // key code 0.
        if (s.keyCode)
            Key(field, s.typed[0], s.keyCode);
        else
            Type(field, s.typed);
        std::string password = s.password;
        EXPECT_EQ(Plain(field->GetTextString()), password) << s.name;
        EXPECT_EQ(Text(field), std::string(password.size(), CPasswordField::kBullet)) << s.name;
    }
    // The field used up every key itself, even the control character that it ignored.
    EXPECT_TRUE(fListener->keys.empty());
}

TEST_F(DialogFields, APasswordFieldPassesDialogAndCommandKeysOn) {
    auto* field = Password();
    field->SetTextString(TCFString("pw"));
    Key(field, 13, 0x24);
    // With the Command key down the "c" is a command, so it must reach the supervisor and not the
    // password.
    Key(field, 'c', 8, cmdKey);
    Key(field, 27, 0x35);
    EXPECT_EQ(fListener->keys, (std::vector<char>{13, 'c', 27}));
    EXPECT_EQ(Plain(field->GetTextString()), "pw");
    EXPECT_EQ(Text(field), std::string(2, CPasswordField::kBullet));
}

TEST_F(DialogFields, APasswordKeepsAtMostWhatTheFieldShows) {
    auto* field = Password();
    std::string longText(300, 'k');
    field->SetTextString(TCFString(longText.c_str()));
    // The password itself is cut to 255, not just its bullets; otherwise the two would differ in
    // length and positions in one would not match the other.
    EXPECT_EQ(field->GetLength(), 255);
    EXPECT_EQ(Plain(field->GetTextString()), longText.substr(0, 255));
}

TEST_F(DialogFields, TextThatTheProgramPutsInAPasswordFieldIsNeverShown) {
    auto* field = Password();
    // The same field takes all three in turn, so each text must replace the last one completely,
    // and the empty one must clear both password and bullets.
    for (const std::string& text : {std::string("hunter2"), std::string(1000, 'k'), std::string()}) {
        field->SetTextPtr(text.data(), long(text.size()));
        std::string kept = text.substr(0, 255);
        EXPECT_EQ(Plain(field->GetTextString()), kept);
        EXPECT_EQ(Text(field), std::string(kept.size(), CPasswordField::kBullet));
    }
}

TEST_F(DialogFields, TheEditMenuStaysOffWhileAPasswordHasTheFocusInAModalDialog) {
    fWindow->SetModal(true);
    // The text must be a valid number, or this field would refuse to give up the focus to the
    // password.
    auto* plain = Integer("1");
    auto* password = Password();
    ASSERT_TRUE(plain->BecomeGopher(true));
    EXPECT_EQ(fMenus.switched.back(), 3);
    ASSERT_TRUE(password->BecomeGopher(true));
    // Menu 3 is switched off as the password takes the focus, and on again once the plain field
    // has it back.
    EXPECT_EQ(fMenus.switched.back(), -3);
    ASSERT_TRUE(plain->BecomeGopher(true));
    EXPECT_EQ(fMenus.switched.back(), 3);
}

} // namespace
