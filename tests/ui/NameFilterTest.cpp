// The filters of classic dialog fields that hold names for a disc: what
// typing shows, and the final check of the text.
#include "tests/framework/DialogTextFixture.h"
#include "tests/support/Utf8.h"

#include "carbon/HeadlessPresenter.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/dialogs/CVersatileDialogText.h"
#include "src/ui/CISOACharsFilter.h"
#include "src/ui/CISODCharsFilter.h"
#include "src/ui/CISOFileNameFilter.h"
#include "src/ui/CISOText.h"
#include "src/ui/CMacCharsFilter.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks what the name filters do to a dialog text field, both as characters are typed and when
// the finished text is validated. Make builds the filter for a kind, Field attaches it to a new
// field in the fixture's window, and the tests then compare text, beeps, alerts and selection. The
// loops that validate share the fixture's list of alerts, so each clears it before the next row.
enum class Kind { kMac, kDChars, kAChars, kFileName, kDOSFileName };

// Both file name kinds use the same filter class and differ only in whether DOS names are allowed.
std::unique_ptr<CVersatileTextFilter> Make(Kind kind) {
    switch (kind) {
    case Kind::kMac:
        return std::make_unique<CMacCharsFilter>();
    case Kind::kDChars:
        return std::make_unique<CISODCharsFilter>();
    case Kind::kAChars:
        return std::make_unique<CISOACharsFilter>();
    case Kind::kFileName:
        return std::make_unique<CISOFileNameFilter>();
    case Kind::kDOSFileName: {
        auto filter = std::make_unique<CISOFileNameFilter>();
        filter->SetAllowDosNames(true);
        return filter;
    }
    }
    return nullptr;
}

class NameFilter : public dialogtext::DialogTextFixture {
protected:
    // The filter is stored in fFilters before the field gets its plain pointer. When the vector
    // grows it moves the owning pointers, not the filters, so earlier fields stay valid.
    CVersatileDialogText* Field(Kind kind, bool required = false) {
        fFilters.push_back(Make(kind));
        auto* field = new CVersatileDialogText;
        field->IDialogText(fWindow, fListener.get(), 200, 16, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0);
        field->SetConstraints(required, 255);
        field->SetFilter(fFilters.back().get());
        return field;
    }
    // Sets the text without typing it, so characters that typing would convert or drop still reach
    // Validate.
    static void SetText(CVersatileDialogText* field, const char* text) {
        field->SetTextString(TCFString(text, kCFStringEncodingMacRoman));
    }
    // The -1 start values make the check fail if GetSelection writes nothing. An empty field with
    // its caret at 0 would also pass, so this is used with non-empty texts.
    static bool AllSelected(CVersatileDialogText* field) {
        long start = -1, end = -1;
        field->GetSelection(&start, &end);
        return start == 0 && end == field->GetLength();
    }

    // Fields hold their filters without owning them.
    std::vector<std::unique_ptr<CVersatileTextFilter>> fFilters;
};

// Each row types into a new field, so the text is exactly what the filter let through: ':' becomes
// "-" under kMac without a beep, while '$' is dropped under kFileName but kept under kDOSFileName.
TEST_F(NameFilter, TypingShowsTheConvertedCharacterOrBeeps) {
    struct Case {
        Kind kind;
        char typed;
        const char* shown; // "": dropped with a beep
    } cases[] = {
        {Kind::kDChars, 'a', "A"},      {Kind::kDChars, '-', ""},       {Kind::kDChars, '.', ""},
        {Kind::kDChars, '_', "_"},      {Kind::kAChars, 'a', "A"},      {Kind::kAChars, ' ', " "},
        {Kind::kAChars, '?', "?"},      {Kind::kAChars, '$', ""},       {Kind::kMac, ':', "-"},
        {Kind::kMac, 'a', "a"},         {Kind::kFileName, 'a', "A"},    {Kind::kFileName, '.', "."},
        {Kind::kFileName, ';', ";"},    {Kind::kFileName, '$', ""},     {Kind::kFileName, ' ', ""},
        {Kind::kDOSFileName, '$', "$"}, {Kind::kDOSFileName, '~', "~"}, {Kind::kDOSFileName, 'a', "A"},
    };
    for (const Case& c : cases) {
        CVersatileDialogText* field = Field(c.kind);
        // The beep count runs on across rows, so only the difference is compared.
        UInt32 beeps = HeadlessPresenter::BeepCount();
        field->TypeChar(c.typed, 0);
        EXPECT_EQ(Text(field), c.shown) << int(c.kind) << " " << c.typed;
        EXPECT_EQ(HeadlessPresenter::BeepCount() - beeps, *c.shown ? 0u : 1u) << int(c.kind) << " " << c.typed;
    }
}

// "a:b" passes for kMac although typing a colon gives a hyphen: that filter converts on typing but
// does not refuse the colon at the final check.
TEST_F(NameFilter, ANameWithACharacterOutsideItsClassIsExplainedAndRefused) {
    struct Case {
        Kind kind;
        const char* text;
        const char* named; // nullptr: accepted
    } cases[] = {
        {Kind::kDChars, "DISC_1", nullptr}, {Kind::kDChars, "", nullptr},     {Kind::kDChars, "DISC.1", "“.”"},
        {Kind::kDChars, "VOLUMEa", "“a”"},  {Kind::kAChars, "MY DISC!", nullptr}, {Kind::kAChars, "MY DISc", "“c”"},
        {Kind::kMac, "a:b", nullptr},
    };
    for (const Case& c : cases) {
        CVersatileDialogText* field = Field(c.kind);
        SetText(field, c.text);
        // The selection is collapsed first, so a full selection afterwards must come from
        // Validate.
        field->SetSelection(0, 0, false);
        EXPECT_EQ(field->Validate(), c.named == nullptr) << c.text;
        if (c.named) {
            ASSERT_EQ(fAlerts.shown.size(), 1u) << c.text;
            EXPECT_EQ(fAlerts.shown[0].alertID, 129);
            EXPECT_NE(fAlerts.shown[0].texts[0].find(c.named), std::string::npos) << fAlerts.shown[0].texts[0];
            EXPECT_TRUE(AllSelected(field)) << c.text;
        }
        // Accepted or refused, the text must come out of Validate unchanged.
        EXPECT_EQ(Text(field), c.text);
        fAlerts.shown.clear();
    }
}

// The field's own rules come first: an empty required field is told so,
// not checked character by character.
TEST_F(NameFilter, TheFieldsOwnCheckComesFirst) {
    for (Kind kind : {Kind::kDChars, Kind::kAChars, Kind::kFileName, Kind::kMac}) {
        CVersatileDialogText* field = Field(kind, true);
        EXPECT_FALSE(field->Validate()) << int(kind);
        ASSERT_EQ(fAlerts.shown.size(), 1u);
        EXPECT_EQ(fAlerts.shown[0].texts[0], Utf8(TCFString(133, 1))) << int(kind);
        fAlerts.shown.clear();
    }
}

// Answer 1 takes the suggested name and passes; answer 2 keeps the typed name and fails.
// "NINE_CHAR" has nine characters and no dot, so the first eight become the name and the ninth the
// extension: "NINE_CHA.R".
TEST_F(NameFilter, AFileNameThatDoesNotFitIsOfferedIts83Form) {
    struct Case {
        const char* typed;
        Kind kind;
        SInt16 answer; // 0: no alert expected
        bool passes;
        const char* kept;
    } cases[] = {
        {"README.TXT", Kind::kFileName, 0, true, "README.TXT"},
        {"README.TXT;1", Kind::kFileName, 0, true, "README.TXT;1"},
        {"", Kind::kFileName, 0, true, ""},
        {"README.TEXT", Kind::kFileName, 1, true, "README.TEX"},
        {"README.TEXT", Kind::kFileName, 2, false, "README.TEXT"},
        {"NINE_CHAR", Kind::kFileName, 1, true, "NINE_CHA.R"},
        {"A$B.TXT", Kind::kDOSFileName, 0, true, "A$B.TXT"},
        {"A$B.TXT", Kind::kFileName, 1, true, "A_B.TXT"},
    };
    for (const Case& c : cases) {
        CVersatileDialogText* field = Field(c.kind);
        SetText(field, c.typed);
        field->SetSelection(0, 0, false);
        // The answer has to be waiting before Validate runs, because the alert is raised inside
        // that call.
        if (c.answer) fUser.QueueAnswer(c.answer);
        EXPECT_EQ(field->Validate(), c.passes) << c.typed;
        EXPECT_EQ(Text(field), c.kept) << c.typed;
        ASSERT_EQ(fAlerts.shown.size(), c.answer ? 1u : 0u) << c.typed;
        if (c.answer) {
            EXPECT_EQ(fAlerts.shown[0].alertID, 7014);
            EXPECT_EQ(UMessenger::Param(1), TCFString(c.typed));
            // After answer 1 the field holds the suggestion itself; after answer 2 it holds the
            // typed text, so the suggestion for the one such row is written out.
            EXPECT_EQ(UMessenger::Param(2), TCFString(c.answer == 1 ? c.kept : "README.TEX"));
            EXPECT_TRUE(AllSelected(field)) << c.typed;
        }
        fAlerts.shown.clear();
    }
    // A queued answer left over would mean that an expected question was not asked.
    EXPECT_EQ(fUser.PendingAnswers(), 0u);
}

// The dialog chooses each field's rule from the filters the field carries.
TEST_F(NameFilter, AnISOTextFieldTypesFreelyUntilGivenOneOfItsFilters) {
    auto* field = new CISOText;
    field->IDialogText(fWindow, fListener.get(), 200, 16, 10, 40, sizFIXEDLEFT, sizFIXEDTOP, 0);
    EXPECT_EQ(field->GetFilter(), nullptr);
    field->TypeChar(':', 0);
    field->SetFilter(field->GetMacCharsFilter());
    field->TypeChar(':', 0);
    field->SetFilter(field->GetISODCharsFilter());
    field->TypeChar('a', 0);
    field->SetFilter(field->GetISOACharsFilter());
    field->TypeChar(' ', 0);
    // The space typed earlier stays although this filter drops typed spaces: changing the filter
    // does not rework text already in the field.
    field->SetFilter(field->GetISOFileNameFilter());
    field->TypeChar('.', 0);
    field->TypeChar('$', 0);
    EXPECT_EQ(Text(field), ":-A .");
}

} // namespace
