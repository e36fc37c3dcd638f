// Dialog text fields: what they refuse and the complaint they show, keeping
// the focus while refused, the dialog keys passed on, typing told to the
// supervisors; the number field's reading, range, default and its own
// number texts.
#include "tests/framework/DialogTextFixture.h"

#include "src/framework/dialogs/CDoubleText.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using dialogtext::Listener;

// Each case works on fields that Field makes in the fixture's window with its Listener as
// supervisor, so keys the field passes up and the changes it tells land in fListener. Alerts
// gather in fAlerts, and Complaint() empties that list as it reads, so a check speaks only for the
// steps since the previous one.
class DialogText : public dialogtext::DialogTextFixture {
protected:
    template <class T> T* Field(const char* text) {
        auto* field = new T;
        // if constexpr drops the branch not taken, so a T without IDoubleText still compiles.
        if constexpr (std::is_same_v<T, CDoubleText>)
            field->IDoubleText(fWindow, fListener.get(), 120, 16, 10, 10, sizFIXEDSTICKY, sizFIXEDSTICKY, 0);
        else
            field->IDialogText(fWindow, fListener.get(), 120, 16, 10, 10, sizFIXEDSTICKY, sizFIXEDSTICKY, 0);
        // Set after the initializer, with the length in bytes; "" makes an empty field.
        field->SetTextPtr(text, long(std::strlen(text)));
        return field;
    }
};

// A bound for SpecifyRange, not to be confused with CDialogText::kNoLimit, which stands for no
// maximum length. From minus to plus infinity every finite number is in range, so only unreadable
// text is refused.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// The range decides the wording: "nan" gets the plain complaint without limits, but the one naming
// the range when it is 1 to 10. Leading digits are enough, so "12abc" reads as 12, and both ends
// belong to the range.
TEST_F(DialogText, NumberFieldsRefuseWhatIsNoNumberInTheirRange) {
    const std::string kNotANumber = "Please enter a number.";
    const std::string kOneToTen = "Please enter a number from 1.0000 to 10.0000.";
    struct Case {
        const char* text;
        double minimum, maximum;
        std::string complaint; // "" when valid
        double value;
    } cases[] = {
        {"12abc", -kNoLimit, kNoLimit, "", 12},
        {"-0.25", -kNoLimit, kNoLimit, "", -0.25},
        {"abc", -kNoLimit, kNoLimit, kNotANumber, 0},
        {"nan", -kNoLimit, kNoLimit, kNotANumber, 0},
        {"1", 1, 10, "", 1},
        {"10", 1, 10, "", 10},
        {"10.5", 1, 10, kOneToTen, 10.5},
        {"0.99", 1, 10, kOneToTen, 0.99},
        {"ten", 1, 10, kOneToTen, 0},
        {"nan", 1, 10, kOneToTen, 0},
    };
    for (const Case& c : cases) {
        auto* field = Field<CDoubleText>(c.text);
        field->SpecifyRange(c.minimum, c.maximum);
        EXPECT_EQ(field->Validate(), c.complaint.empty()) << c.text;
        EXPECT_EQ(Complaint(), c.complaint) << c.text;
        // A refused row still checks its value if it holds a number: "10.5" is out of range yet
        // reads as 10.5. Rows such as "ten" carry 0, which here only means that the value is left
        // unchecked.
        if (c.complaint.empty() || c.value != 0) {
            EXPECT_DOUBLE_EQ(field->GetDoubleValue(), c.value) << c.text;
        }
        // A refusal leaves the whole text selected, for "10.5" from 0 to 4.
        if (!c.complaint.empty()) {
            long start, end;
            field->GetSelection(&start, &end);
            EXPECT_EQ(start, 0) << c.text;
            EXPECT_EQ(end, long(std::strlen(c.text))) << c.text;
        }
        delete field;
    }
}

TEST_F(DialogText, AnEmptyNumberFieldIsItsDefaultOrRefusedWhenRequired) {
    auto* field = Field<CDoubleText>("");
    field->SpecifyRange(1, 10);
    field->SetConstraints(true, CDialogText::kNoLimit);
    EXPECT_FALSE(field->Validate());
    EXPECT_EQ(Complaint(), "Please fill in this field.");
    // The field is still empty and still required; the default alone turns the refusal into a
    // pass, and 7 then stands as its value.
    field->SpecifyDefaultValue(7);
    EXPECT_TRUE(field->Validate());
    EXPECT_EQ(Complaint(), "");
    EXPECT_DOUBLE_EQ(field->GetDoubleValue(), 7);
}

TEST_F(DialogText, SetDoubleValueShowsNoDecimalsAndKeepsTheTextWhenRefused) {
    auto* field = Field<CDoubleText>("5");
    field->SpecifyRange(1, 10);
    field->SetDoubleValue(2.4);
    EXPECT_EQ(Text(field), "2");
    EXPECT_EQ(Complaint(), "");
    // 20 is outside 1 to 10, so the alert comes up and the "2" from the accepted 2.4 stays.
    field->SetDoubleValue(20);
    EXPECT_EQ(Complaint(), "Please enter a number from 1.0000 to 10.0000.");
    EXPECT_EQ(Text(field), "2");
}

TEST_F(DialogText, NumbersAndTheirTexts) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{1, "1.0000"}, {10, "10.0000"}, {-0.5, "-0.5000"}, {123456.25, "123456.2500"}};
    for (const Case& c : cases) {
        Str255 text;
        DoubleToString(c.value, text);
        // A Str255 holds its length in byte 0 and its characters from byte 1.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), c.text);
    }
    struct Reading {
        const char* text;
        short read;
        double value;
    } readings[] = {{"12abc", 1, 12}, {" 3.5", 1, 3.5}, {"x1", 0, -1}, {"", 0, -1}};
    for (const Reading& r : readings) {
        Str255 text;
        text[0] = UInt8(std::strlen(r.text));
        std::memcpy(text + 1, r.text, text[0]);
        // -1 is a marker: for "x1" and "" the reading answers 0 and must leave the variable as it
        // was.
        double value = -1;
        EXPECT_EQ(StringToDouble(text, &value), r.read) << r.text;
        EXPECT_DOUBLE_EQ(value, r.value) << r.text;
    }
}

TEST_F(DialogText, ATextLongerThanTheMaximumIsRefusedWithTheMaximum) {
    // Three runs of ten digits and one more make 31 characters, exactly the maximum. Inserting the
    // "x" is not stopped; the 32nd character is refused only by Validate.
    auto* field = Field<CDialogText>("0123456789012345678901234567890");
    field->SetConstraints(false, 31);
    EXPECT_TRUE(field->Validate());
    field->InsertTextPtr("x", 1, false);
    EXPECT_FALSE(field->Validate());
    EXPECT_EQ(Complaint(), "This field holds at most 31 characters.");
}

TEST_F(DialogText, ARefusedFieldKeepsTheFocus) {
    auto* field = Field<CDialogText>("");
    field->SetConstraints(true, CDialogText::kNoLimit);
    ASSERT_TRUE(field->BecomeGopher(true));
    ASSERT_EQ(gGopher, field);
    // The window can become the gopher only if the field gives way, and an empty required field
    // does not. Once it holds "x", the same request succeeds.
    EXPECT_FALSE(fWindow->BecomeGopher(true));
    EXPECT_EQ(gGopher, field);
    EXPECT_EQ(Complaint(), "Please fill in this field.");
    field->SetTextPtr("x", 1);
    EXPECT_TRUE(fWindow->BecomeGopher(true));
    EXPECT_EQ(gGopher, fWindow);
}

TEST_F(DialogText, DialogKeysGoToTheSupervisorAndTypingIsTold) {
    auto* field = Field<CDialogText>("");
    field->SetID(42);
    struct Key {
        char c;
        Byte code;
        bool toDialog;
    } keys[] = {{13, 0x24, true}, {3, 0x4C, true}, {9, 0x30, true}, {27, 0x35, true}, {'a', 0, false}};
    for (const Key& k : keys) {
        // The message carries the character in its low byte and the key code in the next: 13 with
        // code 0x24 gives 0x240D.
        EventRecord event{keyDown, UInt32(UInt8(k.c)) | (UInt32(k.code) << 8), 0, {}, 0};
        field->DoKeyDown(k.c, k.code, &event);
    }
    EXPECT_EQ(fListener->keys, (std::vector<char>{13, 3, 9, 27}));
    EXPECT_EQ(Text(field), "a");
    // The four passed keys leave the text alone and tell nothing, so the field's ID arrives once,
    // for the "a".
    EXPECT_EQ(fListener->typedIds, (std::vector<short>{42}));
}

} // namespace
