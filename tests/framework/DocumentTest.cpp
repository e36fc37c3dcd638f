// The framework document: the question before a changed document closes
// (and when it is not asked), Revert, Save and Save As with what a script
// recorder is sent, the enabled document commands, names and save types, the
// close and save events with a file of their own, the document's scripting
// properties and its file element, and the printing side's page bookkeeping.
#include "src/framework/documents/CDocument.h"

#include "appleevents/AEDataModel.h"
#include "appleevents/AppleEvents.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/windows/MacWindows.h"
#include "resources/Resources.h"
#include "src/foundation/files/CBigFile.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/FailureCode.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// What a scripted user answers in a standard alert: its buttons by place.
constexpr SInt16 kAnswerDefault = 1;
constexpr SInt16 kAnswerCancel = 2;
constexpr SInt16 kAnswerOther = 3;

// The application with the file types a test offers and a recorder that is
// on or off.
class TestApplication : public CApplication {
public:
    // The base runs first and fills in its defaults. A non-empty list then replaces the count and
    // the types together, so the two agree, while an empty list leaves the base's choice in force.
    void SetUpFileParameters() override {
        CApplication::SetUpFileParameters();
        if (!offered.empty()) {
            fFileTypeCount = short(offered.size());
            fFileTypes = offered;
        }
    }
    void SetRecording(bool recording) { fRecording = recording; }

    // Static, because the list has to be in place before the application is made and set up. A
    // test that fills it builds a second application afterwards, and TearDown empties it so that
    // the next test starts with the base's choice.
    static inline std::vector<OSType> offered;
};

// An event the document sent itself: its class and id, its send mode and
// the file it carried, if any.
struct SentEvent {
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    AESendMode mode = 0;
    bool hasFile = false;
    FSSpec file{};
    // The files of the direct parameter, when it is a list of them.
    std::vector<FSSpec> directFiles;
};

// A document that counts its saves and reverts, keeps a window, notes its
// end and catches the events it sends itself instead of sending them.
class TestDocument : public CDocument {
public:
    // Both pointers are borrowed from the fixture, which outlives the document, so the results can
    // still be read once the document is deleted.
    TestDocument(bool* gone, int* allSaves) : CDocument(false), fGone(gone), fAllSaves(allSaves) {}
    // The flag tells a test that Close really deleted the document. After that the test's pointer
    // is stale and only the fixture's own counters may be read.
    ~TestDocument() override {
        if (fGone) *fGone = true;
    }

    // Without a file the call goes through DoSaveFileAs and is not counted here. When a place is
    // picked, DoSaveAs sets the file and calls back into this method, so one Save command counts
    // as one save. A cancelled pick counts as none.
    bool DoSave() override {
        if (!fFile) return DoSaveFileAs();
        ++saves;
        if (fAllSaves) ++*fAllSaves;
        savedTo.push_back(fFile->GetFSSpec());
        // A failed save leaves the changed mark alone, as the tests of refused closes need.
        if (saveSucceeds) SetChanged(false);
        return saveSucceeds;
    }
    // The new file object is set but not opened or written. It only has to be there, so that
    // DoSave takes its counting branch instead of asking for a place again.
    bool DoSaveAs(const TFSSpec& spec) override {
        ++saveAses;
        SetFile(new CBigFile(spec, false));
        return DoSave();
    }
    // Clearing the changed mark makes a revert visible in two ways: the count goes up and
    // GetChanged turns false.
    void DoRevert() override {
        ++reverts;
        SetChanged(false);
    }
    // The real dialog takes precedence when a test asks for it. Otherwise a null pickAnswer plays
    // the user who cancels, and a set one is copied out as the chosen place.
    bool PickFileName(TFSSpec& spec) override {
        ++picks;
        if (realDialog) return CDocument::PickFileName(spec);
        if (!pickAnswer) return false;
        spec = *pickAnswer;
        return true;
    }
    // Throwing here is how the document refuses. ChangeName reaches this method, so a test can
    // check what is left untouched when it fails.
    void FailOpen(FSSpec* spec) override {
        if (refuseOpen) LException::Throw(-49);
        CDocument::FailOpen(spec);
    }
    // Reads out what the tests compare and sends nothing on, so no handler runs. The event is only
    // borrowed for the call, which is why its contents are copied into a SentEvent.
    void SendEventNoReply(const AppleEvent* event, AESendMode mode) override {
        SentEvent sent;
        AEGetAttributePtr(event, keyEventClassAttr, typeType, nullptr, &sent.eventClass, 4, nullptr);
        AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &sent.eventID, 4, nullptr);
        sent.mode = mode;
        Size size = 0;
        DescType type = 0;
        // The result code doubles as the answer: an event without a file parameter gives an error,
        // so hasFile stays false and the file stays zeroed.
        sent.hasFile = AEGetParamPtr(event, keyAEFile, typeFSS, &type, &sent.file, sizeof sent.file, &size) ==
                       noErr;
        // Starts out empty, so that the disposal below has a valid descriptor to work on even when
        // the event has no direct parameter.
        AEDescList list{};
        long count = 0;
        if (AEGetParamDesc(event, keyDirectObject, typeAEList, &list) == noErr && AECountItems(&list, &count) == noErr) {
            // Apple event lists count from 1 up to and including the count. An item that cannot be
            // had as a file specification is skipped.
            for (long i = 1; i <= count; ++i) {
                FSSpec spec{};
                AEKeyword key;
                if (AEGetNthPtr(&list, i, typeFSS, &key, &type, &spec, sizeof spec, &size) == noErr)
                    sent.directFiles.push_back(spec);
            }
        }
        AEDisposeDesc(&list);
        sentEvents.push_back(sent);
    }

    int saves = 0;
    int saveAses = 0;
    int reverts = 0;
    int picks = 0;
    bool saveSucceeds = true;
    bool refuseOpen = false;
    // Borrowed, so the specification must live as long as the document may ask for a place. Null
    // means the user cancels.
    const TFSSpec* pickAnswer = nullptr;
    bool realDialog = false;
    std::vector<TFSSpec> savedTo;
    std::vector<SentEvent> sentEvents;

private:
    bool* fGone;
    int* fAllSaves;
};

// Sees every alert: its id, texts and the answer.
class AlertLog : public InteractionObserver {
public:
    void AlertAnswered(const AlertRequest& alert, SInt16 item) override {
        ids.push_back(alert.alertID);
        // The alert's texts are joined into one string, a line each, so a test can search for a
        // word without knowing which of them carries it.
        std::string all;
        for (const std::string& text : alert.texts) all += text + "\n";
        texts.push_back(all);
        answers.push_back(item);
    }
    std::vector<SInt16> ids;
    std::vector<std::string> texts;
    std::vector<SInt16> answers;
};

// Remembers the commands the document enables.
class RecordingBartender : public CBartender {
public:
    // Does not call the base, so the command is only noted. A command enabled twice appears once
    // in the set.
    void EnableCmd(long command) override { enabled.insert(command); }
    std::set<long> enabled;
};

// Every document from the helpers reports to the same fGone and fAllSaves. A test that makes
// several in a loop therefore has to reset the flag and compare the save count with its value
// before the close.
class DocumentTest : public ModelTest {
protected:
    // The resource file is opened before the application is made and closed only after it is gone.
    // The event manager is reset before the first and after the last use by the application, so
    // that nothing is carried from test to test.
    void SetUp() override {
        ModelTest::SetUp();
        AEResetManagerForTesting();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        fApplication = std::make_unique<TestApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        // The save option belongs to the class and not to a document, so it outlives each test.
        // Setting it here gives every test the same start even if an earlier one stopped before
        // putting it back.
        CDocument::SetSaveOption(CDocument::kSaveAsk);
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/kavor-document-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        fFolder = folder;
    }
    // The application goes first, while the policy, the observer and the resource file are still
    // in place. The policy and the observer are members of this fixture, so the global pointers to
    // them must be cleared before it is destroyed.
    void TearDown() override {
        fApplication.reset();
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        TestApplication::offered.clear();
        CloseResFile(fResources);
        std::system(("rm -rf '" + fFolder + "'").c_str());
        AEResetManagerForTesting();
        ModelTest::TearDown();
    }

    // A document with a titled window, owned by the application.
    TestDocument* NewDocument(const char* title = "Untitled") {
        // The test never deletes the document: a successful Close does. A test whose close was
        // refused has to clear the changed mark, or set the save option to no, and close again.
        auto* document = new TestDocument(&fGone, &fAllSaves);
        WindowRef ref = NewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, Rect{100, 100, 300, 400});
        auto* window = new CWindow;
        window->IWindowFromRef(ref, false, gDesktop, document);
        document->SetWindow(window);
        SetWindowTitleWithCFString(ref, TCFString(title).StringRef());
        return document;
    }

    // An empty file in the scratch folder.
    std::string MakeFile(const std::string& name) {
        std::string path = fFolder + "/" + name;
        // The stream is a temporary, so the file is created, or emptied if it exists, and closed
        // again by the end of this statement.
        std::ofstream(path) << "";
        return path;
    }

    // A document whose file is an existing file of that name.
    TestDocument* NewDocumentWithFile(const std::string& name) {
        TestDocument* document = NewDocument();
        std::string path = MakeFile(name);
        auto* file = new CBigFile(TFSSpec(path.c_str()), false);
        file->Open(3);
        document->SetFile(file);
        return document;
    }

    std::unique_ptr<TestApplication> fApplication;
    short fResources = -1;
    ScriptedPolicy fUser;
    AlertLog fAlerts;
    std::string fFolder;
    bool fGone = false;
    // Saves of every document, also of those that are gone.
    int fAllSaves = 0;
};

// --- Closing

TEST_F(DocumentTest, AnUnchangedDocumentClosesWithoutAQuestionWhateverTheSaveOption) {
    // Three options times two ways of closing make six documents, and not one alert may be seen
    // for them.
    for (OSType option : {CDocument::kSaveAsk, CDocument::kSaveYes, CDocument::kSaveNo}) {
        for (bool quitting : {false, true}) {
            fGone = false;
            TestDocument* document = NewDocument();
            CDocument::SetSaveOption(option);
            EXPECT_TRUE(document->Close(quitting));
            EXPECT_TRUE(fGone);
        }
    }
    CDocument::SetSaveOption(CDocument::kSaveAsk);
    EXPECT_TRUE(fAlerts.ids.empty());
}

TEST_F(DocumentTest, AChangedDocumentIsSavedOrNotWithoutAQuestionWhenTheOptionsSaySo) {
    struct Case {
        const char* what;
        OSType option;
        bool askToSave;
        int saves;
    };
    // A save option of yes or no decides alone. Ask-to-save counts only under kSaveAsk, where
    // turning it off means saving silently. So the last row saves nothing, although ask-to-save is
    // off there as it is in the first row.
    const Case cases[] = {
        {"ask-to-save off", CDocument::kSaveAsk, false, 1},
        {"save option yes", CDocument::kSaveYes, true, 1},
        {"save option no", CDocument::kSaveNo, true, 0},
        {"save option no, ask-to-save off", CDocument::kSaveNo, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fGone = false;
        // The distance of c from the start of the array is its index, so the files are doca to
        // docd. This works only because c is a reference into the array and not a copy.
        TestDocument* document = NewDocumentWithFile(std::string("doc") + char('a' + (&c - cases)));
        document->SetChanged(true);
        document->SetAskToSave(c.askToSave);
        CDocument::SetSaveOption(c.option);
        // The document is deleted by the close, so its own count could not be read afterwards. The
        // fixture's total survives, and the difference gives the saves of this case.
        int before = fAllSaves;
        EXPECT_TRUE(document->Close(false));
        EXPECT_TRUE(fGone);
        EXPECT_EQ(fAllSaves - before, c.saves);
    }
    CDocument::SetSaveOption(CDocument::kSaveAsk);
    EXPECT_TRUE(fAlerts.ids.empty());
}

TEST_F(DocumentTest, WithoutAQuestionTheSaveDecidesWhetherTheDocumentCloses) {
    TestDocument* document = NewDocumentWithFile("doc");
    document->SetChanged(true);
    document->SetAskToSave(false);
    document->saveSucceeds = false;
    EXPECT_FALSE(document->Close(false));
    EXPECT_FALSE(fGone);
    // The document is still alive here because its close was refused, so its own count may be
    // read.
    EXPECT_EQ(document->saves, 1);

    // The same document is still changed and its save would still fail. With the option set to no,
    // the save is not tried and the document goes.
    CDocument::SetSaveOption(CDocument::kSaveNo);
    EXPECT_TRUE(document->Close(false));
    EXPECT_TRUE(fGone);
    CDocument::SetSaveOption(CDocument::kSaveAsk);
    EXPECT_TRUE(fAlerts.ids.empty());
}

TEST_F(DocumentTest, TheSaveChangesQuestionSavesClosesOrKeepsTheDocument) {
    struct Case {
        const char* what;
        SInt16 answer;
        bool closes;
        int saves;
    };
    const Case cases[] = {
        {"Save", kAnswerDefault, true, 1},
        {"Don't Save", kAnswerOther, true, 0},
        {"Cancel", kAnswerCancel, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fGone = false;
        TestDocument* document = NewDocumentWithFile(std::string("doc-") + c.what);
        document->SetChanged(true);
        int before = fAllSaves;
        // The answer has to be queued before the call, because the question is put and answered
        // inside Close.
        fUser.QueueAnswer(c.answer);
        EXPECT_EQ(document->Close(false), c.closes);
        EXPECT_EQ(fGone, c.closes);
        EXPECT_EQ(fAllSaves - before, c.saves);
        // A cancelled close leaves the document both alive and changed. Clearing the mark lets it
        // go without a second question, which would upset the count of three alerts checked below.
        if (!c.closes) {
            EXPECT_TRUE(document->GetChanged());
            document->SetChanged(false);
            EXPECT_TRUE(document->Close(false));
        }
    }
    ASSERT_EQ(fAlerts.ids.size(), 3u);
    for (SInt16 id : fAlerts.ids) EXPECT_EQ(id, 151);
}

TEST_F(DocumentTest, TheQuestionNamesTheDocumentAndWhatTheCloseIsPartOf) {
    for (bool quitting : {false, true}) {
        TestDocument* document = NewDocument("Holiday Pictures");
        document->SetChanged(true);
        fUser.QueueAnswer(kAnswerCancel);
        EXPECT_FALSE(document->Close(quitting));
        // Has to stop the test when it fails, since back() on an empty vector is undefined.
        ASSERT_FALSE(fAlerts.texts.empty());
        const std::string& text = fAlerts.texts.back();
        EXPECT_NE(text.find("Holiday Pictures"), std::string::npos) << text;
        // The same alert serves both cases, and only the word for the larger action differs:
        // quitting for true, closing for false.
        EXPECT_NE(text.find(quitting ? "quitting" : "closing"), std::string::npos) << text;
        document->SetChanged(false);
        document->Close(false);
    }
}

TEST_F(DocumentTest, AFailedSaveFromTheQuestionKeepsTheDocumentOpen) {
    TestDocument* document = NewDocumentWithFile("doc");
    document->SetChanged(true);
    document->saveSucceeds = false;
    fUser.QueueAnswer(kAnswerDefault);
    // A failed save counts like Cancel: Close reports false, and the document keeps its changes
    // for another try.
    EXPECT_FALSE(document->Close(false));
    EXPECT_FALSE(fGone);
    EXPECT_EQ(document->saves, 1);
    document->SetChanged(false);
    EXPECT_TRUE(document->Close(false));
}

TEST_F(DocumentTest, NobodyToAskKeepsAChangedDocumentOpen) {
    // With no policy there is no answer to be had. That must work as Cancel and not as Don't Save,
    // even while quitting, or the changes would be lost without anyone having agreed.
    SetInteractionPolicy(nullptr);
    TestDocument* document = NewDocumentWithFile("doc");
    document->SetChanged(true);
    EXPECT_FALSE(document->Close(true));
    EXPECT_FALSE(fGone);
    EXPECT_EQ(document->saves, 0);
    document->SetChanged(false);
    EXPECT_TRUE(document->Close(false));
}

// A policy that, while the question is up, closes the same document again,
// as a script's close event arriving during the alert would.
class ReenteringPolicy : public InteractionPolicy {
public:
    // Runs inside the outer Close, which is still waiting for this answer. Checking the alert's id
    // keeps other alerts from starting a close. Don't Save is returned in the end, so the outer
    // close goes on and deletes the document.
    SInt16 AnswerAlert(const AlertRequest& alert) override {
        if (document && alert.alertID == 151) {
            innerAnswer = document->Close(false) ? 1 : 0;
            ++asked;
        }
        return kAnswerOther;
    }
    CDocument* document = nullptr;
    // Stays at -1 if the inner close was never tried, which sets that apart from a refused one (0)
    // and an accepted one (1).
    int innerAnswer = -1;
    int asked = 0;
};

TEST_F(DocumentTest, ACloseWhileTheQuestionIsUpIsRefusedAndTheDocumentGoesOnce) {
    ReenteringPolicy user;
    SetInteractionPolicy(&user);
    TestDocument* document = NewDocument();
    document->SetChanged(true);
    user.document = document;
    EXPECT_TRUE(document->Close(false));
    // A count of 1 shows that the inner close put no question of its own. Had it done so,
    // AnswerAlert would have been entered again and the count would be higher.
    EXPECT_EQ(user.asked, 1);
    EXPECT_EQ(user.innerAnswer, 0);
    EXPECT_TRUE(fGone);
}

// --- Revert

TEST_F(DocumentTest, RevertHappensOnlyWhenTheFirstButtonIsChosen) {
    TestDocument* document = NewDocumentWithFile("doc");
    for (SInt16 answer : {kAnswerCancel, kAnswerDefault}) {
        // Set anew in each round, because a revert clears the mark and the command is to meet a
        // changed document both times.
        document->SetChanged(true);
        fUser.QueueAnswer(answer);
        document->DoCommand(kRevertCommand);
    }
    ASSERT_EQ(fAlerts.ids, (std::vector<SInt16>{150, 150}));
    EXPECT_EQ(document->reverts, 1);
    // Nobody to ask: the document stays as it is.
    SetInteractionPolicy(nullptr);
    document->SetChanged(true);
    document->DoCommand(kRevertCommand);
    EXPECT_EQ(document->reverts, 1);
    // DoRevert would have cleared the mark, so this confirms that it did not run.
    EXPECT_TRUE(document->GetChanged());
    document->SetChanged(false);
    document->Close(false);
}

// --- Save, Save As and the script recorder

TEST_F(DocumentTest, SaveWhileRecordingRecordsAnEventWithTheFileOnlyWhenOneWasChosen) {
    std::string path = MakeFile("chosen");
    TFSSpec chosen(path.c_str());
    TestDocument* document = NewDocument();
    document->pickAnswer = &chosen;
    document->SetChanged(true);
    fApplication->SetRecording(true);

    // The document has no file yet, so this save asks for a place, and the recorded event has to
    // name it.
    document->DoCommand(kSaveCommand);
    ASSERT_EQ(document->sentEvents.size(), 1u);
    const SentEvent& first = document->sentEvents[0];
    EXPECT_EQ(first.eventClass, AEEventClass(kAECoreSuite));
    EXPECT_EQ(first.eventID, AEEventID(kAESave));
    // The save has been carried out already. The flag lets the event be recorded without being
    // executed, which would save a second time.
    EXPECT_TRUE(first.mode & kAEDontExecute);
    ASSERT_TRUE(first.hasFile);
    EXPECT_EQ(TFSSpec(first.file), chosen);

    // Now the file is known and nobody is asked. The event goes out without a file, so a script
    // played back saves each document where it belongs.
    document->SetChanged(true);
    document->DoCommand(kSaveCommand);
    ASSERT_EQ(document->sentEvents.size(), 2u);
    EXPECT_FALSE(document->sentEvents[1].hasFile);
    EXPECT_TRUE(document->sentEvents[1].mode & kAEDontExecute);
    EXPECT_EQ(document->saves, 2);
    EXPECT_EQ(document->picks, 1);

    fApplication->SetRecording(false);
    // The event count stays at two: with recording off, the command sends nothing.
    document->DoCommand(kSaveCommand);
    EXPECT_EQ(document->sentEvents.size(), 2u);
    document->Close(false);
}

TEST_F(DocumentTest, ACancelledSaveRecordsNothing) {
    TestDocument* document = NewDocument();
    document->SetChanged(true);
    fApplication->SetRecording(true);
    // No pickAnswer is set, so both commands reach PickFileName and are turned down there. This
    // explains two picks without a file or an event.
    document->DoCommand(kSaveCommand);
    document->DoCommand(kSaveAsCommand);
    EXPECT_EQ(document->picks, 2);
    EXPECT_TRUE(document->sentEvents.empty());
    EXPECT_EQ(document->GetFile(), nullptr);
    fApplication->SetRecording(false);
    // The document is still changed and has no file. The option no lets it close without a
    // question and without a save.
    CDocument::SetSaveOption(CDocument::kSaveNo);
    document->Close(false);
    CDocument::SetSaveOption(CDocument::kSaveAsk);
}

TEST_F(DocumentTest, SaveAsWhileRecordingRecordsTheNewFile) {
    std::string path = MakeFile("other");
    TFSSpec other(path.c_str());
    TestDocument* document = NewDocumentWithFile("doc");
    document->pickAnswer = &other;
    fApplication->SetRecording(true);
    document->DoCommand(kSaveAsCommand);
    ASSERT_EQ(document->sentEvents.size(), 1u);
    ASSERT_TRUE(document->sentEvents[0].hasFile);
    // The document already had a file of its own, so this tells the newly chosen file from the old
    // one.
    EXPECT_EQ(TFSSpec(document->sentEvents[0].file), other);
    EXPECT_EQ(document->saveAses, 1);
    fApplication->SetRecording(false);
    document->Close(false);
}

TEST_F(DocumentTest, PrintWhileRecordingIsRecordedOnlyForADocumentWithAPrinter) {
    TestDocument* document = NewDocument();
    fApplication->SetRecording(true);
    document->DoCommand(kPrintCommand);
    EXPECT_TRUE(document->sentEvents.empty());
    // Only the printer differs between the two print commands, so it alone accounts for the event
    // that the second one records.
    document->MakePrinter();
    document->DoCommand(kPrintCommand);
    ASSERT_EQ(document->sentEvents.size(), 1u);
    EXPECT_EQ(document->sentEvents[0].eventClass, AEEventClass(kCoreEventClass));
    EXPECT_EQ(document->sentEvents[0].eventID, AEEventID(kAEPrintDocuments));
    EXPECT_TRUE(document->sentEvents[0].mode & kAEDontExecute);
    fApplication->SetRecording(false);
    document->Close(false);
}

TEST_F(DocumentTest, AnOpenEventForTheDocumentsFileGoesToTheApplicationWithoutAsking) {
    TestDocument* document = NewDocumentWithFile("opened");
    document->SendOpen(kAEDontExecute);
    ASSERT_EQ(document->sentEvents.size(), 1u);
    const SentEvent& open = document->sentEvents[0];
    EXPECT_EQ(open.eventClass, AEEventClass(kCoreEventClass));
    EXPECT_EQ(open.eventID, AEEventID(kAEOpenDocuments));
    // The caller's mode is kept and kAENeverInteract is added to it. The file travels in the
    // direct parameter as a list of one, and not under keyAEFile as it does for a save.
    EXPECT_EQ(open.mode, kAEDontExecute | kAENeverInteract);
    ASSERT_EQ(open.directFiles.size(), 1u);
    EXPECT_EQ(TFSSpec(open.directFiles[0]), document->GetFile()->GetFSSpec());
    document->Close(false);
}

// A user who picks a place in the save dialog, noting what it showed.
class SavingUser : public ScriptedPolicy {
public:
    // An empty answer plays the user who cancels and gives -128, the code for a cancelled
    // operation. The request is noted in either case, so a cancelled dialog counts as asked too.
    OSStatus AnswerSaveFile(const SaveFileRequest& request, std::string& path, bool&) override {
        asked.push_back(request);
        path = answer;
        return answer.empty() ? -128 : 0;
    }
    std::string answer;
    std::vector<SaveFileRequest> asked;
};

TEST_F(DocumentTest, SaveAsAsksWithTheDocumentsNameAndSaveTypeAndSavesWhereTheUserSays) {
    SavingUser user;
    SetInteractionPolicy(&user);
    TestDocument* document = NewDocument("Holiday Pictures");
    // Sends PickFileName on to the framework's own version, which puts the request to the policy.
    // Otherwise pickAnswer would be used and no request would be seen.
    document->realDialog = true;
    document->SetSaveType('KAVR');
    user.answer = fFolder + "/Chosen Name";
    EXPECT_TRUE(document->DoSaveFileAs());
    ASSERT_EQ(user.asked.size(), 1u);
    EXPECT_EQ(user.asked[0].title, "Save As");
    // The document has no file yet, so the suggested name is the window's title. After the save
    // its name is that of the chosen file.
    EXPECT_EQ(user.asked[0].defaultName, "Holiday Pictures");
    EXPECT_EQ(user.asked[0].fileType, OSType('KAVR'));
    EXPECT_EQ(document->saveAses, 1);
    EXPECT_EQ(document->GetName(), TCFString("Chosen Name"));

    // Cancelled: nothing is saved.
    user.answer.clear();
    EXPECT_FALSE(document->DoSaveFileAs());
    EXPECT_EQ(document->saveAses, 1);
    EXPECT_EQ(user.asked.size(), 2u);
    document->Close(false);
}

// --- Menus

TEST_F(DocumentTest, TheDocumentCommandsAreEnabledByChangeFileAndPrinter) {
    struct Case {
        bool changed;
        bool file;
        bool printer;
        std::set<long> enabled;
    };
    // Save As is enabled in every row. Save needs a change, Revert needs both a change and a file,
    // and Page Setup and Print need a printer. The second and fourth rows differ only in the file,
    // and so only in Revert.
    const Case cases[] = {
        {false, false, false, {kSaveAsCommand}},
        {true, false, false, {kSaveAsCommand, kSaveCommand}},
        {false, true, false, {kSaveAsCommand}},
        {true, true, false, {kSaveAsCommand, kSaveCommand, kRevertCommand}},
        {false, false, true, {kSaveAsCommand, kPageSetupCommand, kPrintCommand}},
        {true, true, true, {kSaveAsCommand, kSaveCommand, kRevertCommand, kPageSetupCommand, kPrintCommand}},
    };
    // Only these five are compared. Other commands that UpdateMenus may enable are left out of the
    // result.
    const long documentCommands[] = {kSaveCommand, kSaveAsCommand, kRevertCommand, kPageSetupCommand,
                                     kPrintCommand};
    CBartender* saved = gBartender;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.changed << c.file << c.printer);
        TestDocument* document = c.file ? NewDocumentWithFile("doc") : NewDocument();
        document->SetChanged(c.changed);
        if (c.printer) document->MakePrinter();
        RecordingBartender bartender;
        // The global points to a local object, so it is put back right after the one call that
        // needs it and before the object goes out of scope.
        gBartender = &bartender;
        document->UpdateMenus();
        gBartender = saved;
        std::set<long> enabled;
        for (long command : documentCommands)
            if (bartender.enabled.count(command)) enabled.insert(command);
        EXPECT_EQ(enabled, c.enabled);
        document->SetChanged(false);
        document->Close(false);
        // The cases share the name doc, so the file is removed before the next round. Cases
        // without a file have nothing to remove, which -f accepts silently.
        std::system(("rm -f '" + fFolder + "/doc'").c_str());
    }
}

// --- Names and types

TEST_F(DocumentTest, TheNameIsTheFilesElseTheWindowsTitle) {
    TestDocument* document = NewDocument("Window Title");
    EXPECT_EQ(document->GetName(), TCFString("Window Title"));
    MakeFile("File Name");
    // The file is not opened, so the name comes from its specification alone. From here on it
    // takes precedence over the window's title, which has not changed.
    document->SetFile(new CBigFile(TFSSpec((fFolder + "/File Name").c_str()), false));
    EXPECT_EQ(document->GetName(), TCFString("File Name"));
    document->Close(false);
}

TEST_F(DocumentTest, ChangingTheNameRenamesWindowAndFileUnlessTheDocumentRefuses) {
    TestDocument* document = NewDocumentWithFile("before");
    document->refuseOpen = true;
    // The refusal must come before anything is renamed: window and file both keep their old names
    // when the failure leaves ChangeName.
    EXPECT_EQ(CodeOf([&] { document->ChangeName(TCFString("after")); }), -49);
    EXPECT_EQ(document->GetWindow()->GetTitle(), TCFString("Untitled"));
    EXPECT_EQ(document->GetName(), TCFString("before"));

    document->refuseOpen = false;
    document->ChangeName(TCFString("after"));
    EXPECT_EQ(document->GetWindow()->GetTitle(), TCFString("after"));
    EXPECT_EQ(document->GetName(), TCFString("after"));
    // Looks on the disk itself, since GetName alone would not show that the file had really moved
    // from one name to the other.
    EXPECT_TRUE(std::ifstream(fFolder + "/after").good());
    EXPECT_FALSE(std::ifstream(fFolder + "/before").good());
    document->Close(false);
}

TEST_F(DocumentTest, TheSaveTypeMustBeOneTheApplicationOffers) {
    TestDocument* document = NewDocument();
    // Offering any type: every type goes.
    document->SetSaveType('TEXT');
    EXPECT_EQ(document->GetSaveType(), OSType('TEXT'));
    document->Close(false);

    // The offered types are taken in when an application is set up, so the list has to be filled
    // between the end of the old application and the making of the new one. The first document is
    // closed before its application goes.
    fApplication.reset();
    TestApplication::offered = {'KAVR', 'KAVS'};
    fApplication = std::make_unique<TestApplication>();
    fApplication->IApplication(50, 102400, 102400, 102400);
    document = NewDocument();
    document->SetSaveType('KAVS');
    EXPECT_EQ(document->GetSaveType(), OSType('KAVS'));
    try {
        document->SetSaveType('TEXT');
        // Reached only if the type was accepted. Otherwise the exception skips it, and the handler
        // checks the code and that there is a text to show.
        ADD_FAILURE() << "no failure";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), errAEWrongDataType);
        EXPECT_STRNE(reinterpret_cast<const char*>(e.GetErrorString()), "");
    }
    // A refused type leaves the earlier one in force.
    EXPECT_EQ(document->GetSaveType(), OSType('KAVS'));
    document->Close(false);
}

} // namespace
