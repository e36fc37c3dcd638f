#include "carbon/HeadlessPresenter.h"
#include "src/app/CKavorPrefs.h"
#include "src/foundation/messages/UMessenger.h"
#include "tests/disc/DiscTestSupport.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/DocumentFixture.h"

namespace {

class WritingDocument : public CRiduDORURDoc {
public:
    void SetWriting(bool writing) { fWriting = writing; }
};

TEST_F(DocumentTest, ClosingDuringAWriteBeepsAndKeepsTheDocument) {
    auto& document = StartWithDocumentOf<WritingDocument>();
    document.SetWriting(true);
    UInt32 beeps = HeadlessPresenter::BeepCount();
    EXPECT_FALSE(document.Close(false));
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 1);
    EXPECT_EQ(gDoc, &document);
    EXPECT_TRUE(fApplication->IsRunning());
    document.SetWriting(false);
}

// Command-Option-Control-Delete puts a new, empty document in place of the
// present one, unless a disc is being written.
TEST_F(DocumentTest, TheResetChordReplacesTheDocumentButNotDuringAWrite) {
    auto& document = StartWithDocumentOf<WritingDocument>();
    EventRecord chord{};
    chord.what = keyDown;
    chord.modifiers = cmdKey | optionKey | controlKey;
    document.SetWriting(true);
    UInt32 beeps = HeadlessPresenter::BeepCount();
    fApplication->DoKeyDown(8, kVK_Delete, &chord);
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 1);
    EXPECT_EQ(gDoc, &document);

    document.SetWriting(false);
    fApplication->DoKeyDown(8, kVK_Delete, &chord);
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 1);
    ASSERT_NE(gDoc, nullptr);
    EXPECT_EQ(dynamic_cast<WritingDocument*>(gDoc), nullptr) << "the document was not replaced";
    EXPECT_EQ(gDoc->GetDisc()->GetDiscType(), 13);
    EXPECT_TRUE(fApplication->IsRunning());
}

TEST_F(DocumentTest, ClosingTheDocumentQuits) {
    CRiduDORURDoc& document = StartWithDocument();
    UInt32 beeps = HeadlessPresenter::BeepCount();
    EXPECT_TRUE(document.Close(false));
    EXPECT_EQ(gDoc, nullptr);
    EXPECT_FALSE(fApplication->IsRunning());
    EXPECT_TRUE(fApplication->QuitAccepted()) << "the run ends as a quit, not as a failure";
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps);
}

// A document that keeps test discs as the discs of their types.
class KeptDiscsDocument : public CRiduDORURDoc {
public:
    // A test disc in place of the current disc.
    TestDisc* ReplaceCurrent() {
        TestDisc* disc = Keep(fDiscType);
        fDisc = disc;
        return disc;
    }
    TestDisc* Keep(short discType) {
        auto* disc = new TestDisc(discType);
        delete fDiscs[size_t(discType)];
        fDiscs[size_t(discType)] = disc;
        return disc;
    }
};

// Never-saved changed discs with tracks: the kinds the user fills by hand
// ask, the others may go; unchanged, empty or missing discs always may.
TEST_F(DocumentTest, WhichUnsavedDiscsMayGoWithoutAsking) {
    auto& document = StartWithDocumentOf<KeptDiscsDocument>();
    struct {
        short discType;
        bool mayGo;
    } const kCases[] = {{1, true}, {2, false}, {3, false}, {4, true}, {10, true}, {14, false}, {19, true}};
    for (const auto& c : kCases) {
        TestDisc* disc = document.Keep(c.discType);
        EXPECT_TRUE(document.CanCloseDisc(c.discType)) << "empty " << c.discType;
        disc->AddData(300);
        disc->SetChanged(false);
        EXPECT_TRUE(document.CanCloseDisc(c.discType)) << "unchanged " << c.discType;
        disc->SetChanged(true);
        EXPECT_EQ(document.CanCloseDisc(c.discType), c.mayGo) << c.discType;
    }
    EXPECT_TRUE(document.CanCloseDisc(5)) << "no disc";
    EXPECT_TRUE(document.CanCloseDisc(0));
    EXPECT_TRUE(document.CanCloseDisc(20));
}

// Quitting with a changed ISO 9660 disc that was never saved asks only when
// new documents are to be saved; closing asks the same with its own words.
TEST_F(DocumentTest, AChangedNeverSavedDiscAsksOnlyWhenNewDocumentsAreSaved) {
    ScriptedPolicy user;
    AlertRecorder alerts;
    SetInteractionPolicy(&user);
    SetInteractionObserver(&alerts);
    auto& document = StartWithDocumentOf<KeptDiscsDocument>();
    document.SetDiscType(2);
    TestDisc* disc = document.ReplaceCurrent();
    disc->AddData(300);
    disc->SetChanged(true);
    auto* prefs = static_cast<CKavorPrefs*>(gPrefs);
    EXPECT_FALSE(IsWindowModified(MainWindow()));
    NullEvent();
    EXPECT_TRUE(IsWindowModified(MainWindow())) << "the disc may not go without asking";
    prefs->SetAlwaysSaveAtQuit(false);
    EXPECT_TRUE(document.ConfirmClose(true));
    EXPECT_TRUE(alerts.shown.empty());

    prefs->SetAlwaysSaveAtQuit(true);
    // The question's buttons from the right: Save, Cancel, Don't Save.
    struct {
        bool quitting;
        SInt16 answer;
        bool closes;
        const char* words;
    } const kQuestions[] = {{true, 3, true, "quitting"}, {false, 2, false, "closing"}};
    for (const auto& q : kQuestions) {
        alerts.shown.clear();
        user.QueueAnswer(q.answer);
        EXPECT_EQ(document.ConfirmClose(q.quitting), q.closes) << q.words;
        ASSERT_EQ(alerts.shown.size(), 1u) << q.words;
        EXPECT_EQ(alerts.shown[0].alertID, UMessenger::UsingSheets() ? 153 : 152);
        ASSERT_FALSE(alerts.shown[0].texts.empty());
        EXPECT_NE(alerts.shown[0].texts[0].find(q.words), std::string::npos) << alerts.shown[0].texts[0];
        EXPECT_NE(alerts.shown[0].texts[0].find("ISO 9660"), std::string::npos) << alerts.shown[0].texts[0];
    }
    SetInteractionObserver(nullptr);
    SetInteractionPolicy(&fRefusing);
}

} // namespace
