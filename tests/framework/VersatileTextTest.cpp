// Versatile text fields: the maximum held while typing and pasting, the
// filter's conversion and judgement, and in-place fields that follow their
// text's width within their enclosure.
#include "tests/framework/TextPaneFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/AlertRecorder.h"

#include "carbon/dialogs/InteractionPolicy.h"
#include "src/framework/dialogs/CVersatileDialogText.h"
#include "src/framework/dialogs/CVersatileTextFilter.h"

#include <string>
#include <utility>
#include <vector>

namespace textpanes {
namespace {

// Notes the changes its field tells, with the width change of 'ilEW'.
class Recorder : public CBureaucrat {
public:
    using CBureaucrat::CBureaucrat;
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override {
        reasons.push_back(reason);
        if (reason == CVersatileDialogText::kInlineWidthChanged) widthChanges.push_back(*static_cast<long*>(info));
        CBureaucrat::ProviderChanged(provider, reason, info);
    }
    std::vector<ChangeReason> reasons;
    std::vector<long> widthChanges;
};

// Capitals only: lower case becomes upper case, digits are dropped, '_'
// becomes a control character. Notes what it was asked.
class CapitalsFilter : public CVersatileTextFilter {
public:
    char ConvertChar(CVersatileDialogText*, char ch) override {
        asked.push_back(ch);
        if (ch >= '0' && ch <= '9') return 0;
        if (ch == '_') return 1;
        return ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
    }
    bool Validate(CVersatileDialogText*) override {
        ++validations;
        return answer;
    }
    std::string asked;
    int validations = 0;
    bool answer = false;
};

class VersatileText : public TextPaneTest {
protected:
    void SetUp() override {
        TextPaneTest::SetUp();
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        fRecorder = std::make_unique<Recorder>(fDirector);
        fField = MakeField(fWindow, 10, 130, 120);
        fField->SetConstraints(false, 5);
        ASSERT_TRUE(fField->BecomeGopher(true));
    }
    void TearDown() override {
        fApplication.reset();
        // The fields went with their windows and left the keyboard to the
        // recorder, whose own supervisor has gone too.
        gGopher = nullptr;
        fRecorder.reset();
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    CVersatileDialogText* MakeField(CView* enclosure, short h, short v, short width, short lineWidth = 0) {
        auto* field = new CVersatileDialogText;
        field->IDialogText(enclosure, fRecorder.get(), width, 16, h, v, sizFIXEDLEFT, sizFIXEDTOP, lineWidth);
        return field;
    }
    void Fill(const std::string& text, long selStart, long selEnd) {
        fField->SetTextPtr(text.data(), long(text.size()));
        fField->SetSelection(selStart, selEnd, false);
        fField->SelectionChanged();
    }
    std::pair<long, long> FieldSelection() const {
        long start, end;
        fField->GetSelection(&start, &end);
        return {start, end};
    }
    // Width and right edge in the enclosure's coordinates.
    static std::pair<long, long> WidthAndRight(CVersatileDialogText* field) {
        LongRect frame;
        field->GetFrame(&frame);
        long width = frame.right - frame.left;
        field->FrameToEnclR(&frame);
        return {width, frame.right};
    }

    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
    std::unique_ptr<Recorder> fRecorder;
    CVersatileDialogText* fField = nullptr;
};

TEST_F(VersatileText, AtTheMaximumEveryAddedCharacterBeepsAndTheEditingKeysStillWork) {
    struct Case {
        char typed;
        const char* name;
        bool beeps;
        std::string after;
        long insertion;
    } cases[] = {
        {'f', "a sixth character", true, "abcde", 5},
        {char(0x8E), "an accented letter", true, "abcde", 5},
        {'\t', "tab", true, "abcde", 5},
        {'\r', "return", true, "abcde", 5},
        {char(127), "Delete", true, "abcde", 5},
        {char(8), "backspace", false, "abcd", 4},
        {char(28), "left arrow", false, "abcde", 4},
        {char(29), "right arrow", false, "abcde", 5},
        {char(30), "up arrow", false, "abcde", 0},
        {char(31), "down arrow", false, "abcde", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill("abcde", 5, 5);
        UInt32 beeps = HeadlessPresenter::BeepCount();
        fField->TypeChar(c.typed, 0);
        EXPECT_EQ(HeadlessPresenter::BeepCount() - beeps, c.beeps ? 1u : 0u);
        EXPECT_EQ(Text(fField), c.after);
        EXPECT_EQ(FieldSelection().first, c.insertion);
    }
}

TEST_F(VersatileText, KeysTypedIntoTheFieldStopAtTheMaximum) {
    Fill("", 0, 0);
    UInt32 beeps = HeadlessPresenter::BeepCount();
    for (UInt16 key : {kVK_ANSI_K, kVK_ANSI_A, kVK_ANSI_V, kVK_ANSI_O, kVK_ANSI_R, kVK_ANSI_S})
        Press(key);
    EXPECT_EQ(Text(fField), "kavor");
    EXPECT_EQ(HeadlessPresenter::BeepCount() - beeps, 1u) << "only the sixth key beeps";
    Press(kVK_LeftArrow);
    Press(kVK_Delete);
    EXPECT_EQ(Text(fField), "kavr");
    Press(kVK_ANSI_S);
    EXPECT_EQ(Text(fField), "kavsr") << "with room again a key goes in where the insertion point is";
    Press(kVK_ANSI_A, cmdKey);
    EXPECT_EQ(FieldSelection(), std::make_pair(0L, 5L)) << "Command-A selects all";
    Press(kVK_ANSI_X);
    EXPECT_EQ(Text(fField), "x") << "a key replacing the whole selection fits";
    EXPECT_EQ(HeadlessPresenter::BeepCount() - beeps, 1u);
}

TEST_F(VersatileText, BelowTheMaximumLettersFromTheUpperHalfAreTyped) {
    Fill("abc", 3, 3);
    fField->TypeChar(char(0x8E), 0);
    fField->TypeChar(char(0xFF), 0);
    EXPECT_EQ(Text(fField), "abc\x8E\xFF");
    UInt32 beeps = HeadlessPresenter::BeepCount();
    fField->TypeChar('z', cmdKey);
    EXPECT_EQ(Text(fField), "abc\x8E\xFF") << "with Command down nothing is typed";
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps);
}

TEST_F(VersatileText, APasteThatWouldPassTheMaximumBeepsAndPastesNothing) {
    struct Case {
        std::string text;
        long selStart, selEnd;
        std::string clip;
        bool beeps;
        std::string after;
    } cases[] = {
        {"", 0, 0, "123456", true, ""},
        {"ab", 2, 2, "1234", true, "ab"},
        {"ab", 2, 2, "123", false, "ab123"},
        {"abcde", 0, 5, "12345", false, "12345"},
        {"abcde", 1, 3, "12", false, "a12de"},
        {"abcde", 1, 3, "123", true, "abcde"},
        {"ab", 2, 2, "\x8E\x9A\xA7", false, "ab\x8E\x9A\xA7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " + " + c.clip);
        Fill(c.text, c.selStart, c.selEnd);
        SetScrapText(c.clip);
        UInt32 beeps = HeadlessPresenter::BeepCount();
        Command(kVK_ANSI_V);
        EXPECT_TRUE(failures.empty());
        EXPECT_EQ(HeadlessPresenter::BeepCount() - beeps, c.beeps ? 1u : 0u);
        EXPECT_EQ(Text(fField), c.after);
    }
}

TEST_F(VersatileText, TheFilterConvertsTypedCharactersButNeverTheEditingKeys) {
    CapitalsFilter filter;
    fField->SetFilter(&filter);
    fField->SetConstraints(false, 10);
    Fill("", 0, 0);
    UInt32 beeps = HeadlessPresenter::BeepCount();
    for (char c : std::string("k4v_r")) fField->TypeChar(c, 0);
    EXPECT_EQ(Text(fField), "KVR") << "a dropped digit and a control character leave no trace";
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps) << "dropping is silent";
    for (char key : {char(8), char(28), char(29), char(127)}) fField->TypeChar(key, 0);
    EXPECT_EQ(filter.asked, "k4v_r") << "backspace, arrows and Delete bypass the filter";
    EXPECT_EQ(Text(fField), "KV");

    filter.answer = false;
    EXPECT_FALSE(fField->Validate());
    filter.answer = true;
    EXPECT_TRUE(fField->Validate());
    EXPECT_EQ(filter.validations, 2);

    fField->SetFilter(nullptr);
    fField->TypeChar('e', 0);
    EXPECT_EQ(Text(fField), "KVe") << "without a filter characters stay as typed";
}

TEST_F(VersatileText, ThePlainFilterJudgesAsADialogFieldDoes) {
    CVersatileTextFilter plain;
    fField->SetFilter(&plain);
    EXPECT_EQ(plain.ConvertChar(fField, char(0x8E)), char(0x8E));
    Fill("abcdef", 0, 0);
    EXPECT_FALSE(fField->Validate());
    ASSERT_EQ(fAlerts.shown.size(), 1u);
    EXPECT_EQ(fAlerts.shown[0].alertID, 129);
    EXPECT_EQ(FieldSelection(), std::make_pair(0L, 6L)) << "the refused text is selected";
    Fill("abc", 0, 0);
    EXPECT_TRUE(fField->Validate());
    EXPECT_EQ(fAlerts.shown.size(), 1u);
}

TEST_F(VersatileText, ResigningTellsTheSupervisorsFirstEvenWhenTheTextIsRefused) {
    fField->SetConstraints(true, 5);
    struct Case {
        const char* text;
        bool resigns;
        std::vector<ChangeReason> told;
    } cases[] = {
        {"", false, {CVersatileDialogText::kInlineResigned}},
        {"abc", true, {CVersatileDialogText::kInlineResigned, CBureaucrat::kResignedGopher}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(fField->BecomeGopher(true));
        Fill(c.text, 0, 0);
        fRecorder->reasons.clear();
        EXPECT_EQ(fDirector->BecomeGopher(true), c.resigns);
        EXPECT_EQ(gGopher == fField, !c.resigns);
        EXPECT_EQ(fRecorder->reasons, c.told);
    }
}

class InlineText : public VersatileText {
protected:
    void SetUp() override {
        VersatileText::SetUp();
        // A row 150 pixels wide at (20, 150); the field starts 30 pixels in.
        fRow = new CPane(fWindow, fWindow, 150, 18, 20, 150, sizFIXEDLEFT, sizFIXEDTOP);
        fRow->SetWantsClicks(true);
        fInline = MakeField(fRow, 30, 1, 40, 4000);
        fInline->SetIsInlineEdit(true);
        fRecorder->widthChanges.clear();
    }
    CPane* fRow = nullptr;
    CVersatileDialogText* fInline = nullptr;
};

TEST_F(InlineText, AnInPlaceFieldIsAsWideAsItsTextUpToItsEnclosuresRightEdge) {
    long width = WidthAndRight(fInline).first;
    long told = 0;
    const std::vector<std::string> texts = {"D", "Disc", "Disc name", "", std::string(60, 'W'), "Disc"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        size_t before = fRecorder->widthChanges.size();
        fInline->SetTextString(TCFString(text.c_str()));
        auto [newWidth, right] = WidthAndRight(fInline);
        if (newWidth != width) {
            ASSERT_EQ(fRecorder->widthChanges.size(), before + 1);
            EXPECT_EQ(fRecorder->widthChanges.back(), newWidth - width) << "the change is told";
        }
        told += newWidth - width;
        width = newWidth;
        EXPECT_LE(right, 150) << "never past the enclosure";
        if (text.empty()) {
            EXPECT_EQ(newWidth, 2) << "room for the insertion point";
        }
        if (text.size() == 60) {
            EXPECT_EQ(right, 150) << "a long text fills the room";
        }
    }
    long sum = 0;
    for (long change : fRecorder->widthChanges) sum += change;
    EXPECT_EQ(sum, told);
    ASSERT_GE(fRecorder->widthChanges.size(), 5u);
}

TEST_F(InlineText, AWiderTextGrowsTheFieldAndTypingThatKeepsTheWidthTellsNothing) {
    fInline->SetTextString(TCFString("Disc"));
    long disc = WidthAndRight(fInline).first;
    fInline->SetTextString(TCFString("Discs"));
    EXPECT_GT(WidthAndRight(fInline).first, disc);
    fInline->SetConstraints(false, 10);
    ASSERT_TRUE(fInline->BecomeGopher(true));
    fInline->SetSelection(0, 1, false);
    fRecorder->widthChanges.clear();
    fInline->TypeChar('D', 0);
    EXPECT_EQ(Text(fInline), "Discs");
    EXPECT_TRUE(fRecorder->widthChanges.empty()) << "the same width is not told";
    fInline->SetSelection(5, 5, false);
    fInline->TypeChar('W', 0);
    EXPECT_EQ(fRecorder->widthChanges.size(), 1u);
    EXPECT_GT(fRecorder->widthChanges[0], 0);
    fInline->TypeChar(char(8), 0);
    fInline->TypeChar(char(8), 0);
    EXPECT_EQ(Text(fInline), "Disc");
    EXPECT_EQ(WidthAndRight(fInline).first, disc) << "backspacing shrinks it again";
}

TEST_F(InlineText, AfterAClickAnInPlaceFieldLaysItsTextOutOnOneLongLine) {
    fInline->SetTextString(TCFString("Disc"));
    ASSERT_TRUE(fInline->BecomeGopher(true));
    LongRect frame;
    fInline->GetFrame(&frame);
    Rect window;
    fInline->FrameToWindR(&frame, &window);
    struct Case {
        short h;
        long insertion;
    } cases[] = {{short(window.left + 1), 0}, {short(window.right - 1), 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        fClock.Advance(1000000000);
        ClickAt(Point{short(window.top + 8), c.h});
        EXPECT_EQ(fInline->GetLineWidth(), 4000);
        const TERec& te = **fInline->GetMacTE();
        EXPECT_EQ(te.destRect.right - te.destRect.left, 4000);
        EXPECT_EQ(te.selStart, c.insertion);
        EXPECT_EQ(te.nLines, 1);
    }
}

TEST_F(InlineText, OnlyAFieldThatDoesNotEditInPlaceAutoScrolls) {
    for (auto [field, scrolls] : {std::make_pair(fInline, false), std::make_pair(fField, true)}) {
        SCOPED_TRACE(scrolls);
        field->SetTextPtr("a\rb\rc\rd", 7);
        LongRect frame;
        field->GetFrame(&frame);
        LongPt below{frame.bottom + 40, frame.left + 2};
        EXPECT_EQ(field->AutoScroll(&below), scrolls);
    }
}

} // namespace
} // namespace textpanes
