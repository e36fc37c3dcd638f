// The application as the root of the scripting object model: the required
// events, the refusal of events while the user is busy, quitting with a save
// option, the dictionary, its properties and elements, and commands sent to
// itself while a script recorder records.
#include "tests/framework/AppScriptingFixture.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "carbon/windows/Sheets.h"
#include "files/Files.h"
#include "src/framework/scripting/CAppleEvent.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace appscripting;

namespace {

// Sends Apple events from the program to itself and checks the reply, the log kept by the test
// documents and the application's state. An event is built, Send delivers it and keeps the reply
// in fReply, and the Answer functions read that reply, which lasts until the next Send. Two
// helpers go round AESend and wrap an event in a CAppleEvent themselves, one to run the
// application's handling and one to try just the busy check. Windows, dialogs and sheets are put
// in front beforehand, since the busy check and the order of elements depend on them.
constexpr DescType kClassProperty = 'pcls';

// A dialog's director: a window, no document.
class DialogDirector : public CDirector {
public:
    DialogDirector() : CDirector(gApplication) {}
};

// A modal dialog (not a sheet) in front of everything.
CWindow* ShowModalDialog() {
    auto* director = new DialogDirector;
    CWindow* dialog = MakeWindow(director, kMovableModalWindowClass, 0, Rect{80, 80, 200, 300});
    dialog->SetModal(true);
    // MakeWindow has already selected the window, but before it was modal; selecting it again
    // brings it forward as a modal one.
    dialog->Select();
    return dialog;
}

// A sheet on the document's window, in front.
CWindow* ShowSheet(CDirector* document) {
    // The sheet's director is made under the document, not under the application as a dialog's is.
    // The document must have its window by now, because the sheet is attached to it below.
    auto* director = new CDirector(document);
    CWindow* sheet = MakeWindow(director, kSheetWindowClass, 0, Rect{120, 120, 200, 300});
    sheet->SetSheetWindowParent(document->GetWindow());
    sheet->Select();
    return sheet;
}

// Adds builders for file and quit events, the two direct calls and a temporary folder that lives
// as long as one test.
class AppScripting : public AppScriptingTest {
protected:
    // An 'odoc' or 'pdoc' event for files made in a temporary folder.
    AppleEvent FilesEvent(AEEventID eventID, const std::vector<std::string>& names) {
        AppleEvent event = NewEvent(kCoreEventClass, eventID);
        AEDescList list;
        EXPECT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
        for (const std::string& name : names) {
            std::string path = Folder() + "/" + name;
            // The file has to exist before FSPathMakeRef can make a reference to it. The stream is
            // a temporary, so the file is written and closed by the end of this statement.
            std::ofstream(path) << name;
            FSRef ref;
            EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
            // Index 0 appends, which keeps the list in the order of the names; the tests compare
            // the log in that order.
            EXPECT_EQ(AEPutPtr(&list, 0, typeFSRef, &ref, sizeof ref), noErr);
        }
        PutDesc(&event, keyDirectObject, list);
        return event;
    }
    // Makes the folder on first use, so tests without files leave nothing on disk. mkdtemp
    // replaces the X characters in the string itself, and the string then holds the real path.
    const std::string& Folder() {
        if (fFolder.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "kavor-appscript-XXXXXX").string();
            EXPECT_NE(mkdtemp(pattern.data()), nullptr);
            fFolder = pattern;
        }
        return fFolder;
    }
    void TearDown() override {
        // The application and its documents go first, and the files they were opened from after
        // them.
        AppScriptingTest::TearDown();
        if (!fFolder.empty()) std::filesystem::remove_all(fFolder);
    }
    AppleEvent QuitEvent(OSType saving) {
        AppleEvent quit = NewEvent(kCoreEventClass, kAEQuitApplication);
        Put(&quit, keyAESaveOptions, typeEnumerated, &saving, sizeof saving);
        return quit;
    }
    // The application's wrapping of an event, for the operations no
    // installed handler reaches.
    void HandleDirectly(AEEventClass eventClass, AEEventID eventID, AEDesc* result) {
        AppleEvent event = NewEvent(eventClass, eventID);
        AppleEvent reply;
        AEInitializeDesc(&reply);
        {
            // The wrapper holds pointers to the event and the reply, so the inner scope ends it
            // before the event is disposed of.
            CAppleEvent wrapped(&event, &reply, 0);
            fApplication->DoAppleEvent(&wrapped, result);
        }
        AEDisposeDesc(&event);
    }
    // Tells whether the busy check lets an event through, without handling it. A refusal is an
    // LException with paramErr; returning normally means passed.
    bool PassesWhileBusy(AEEventClass eventClass, AEEventID eventID) {
        AppleEvent event = NewEvent(eventClass, eventID);
        AppleEvent reply;
        AEInitializeDesc(&reply);
        bool passed = true;
        {
            CAppleEvent wrapped(&event, &reply, 0);
            try {
                fApplication->FailEventIfBusy(&wrapped);
            } catch (const LException& e) {
                EXPECT_EQ(e.GetErrorCode(), paramErr);
                passed = false;
            }
        }
        AEDisposeDesc(&event);
        return passed;
    }

    std::string fFolder;
};

} // namespace

TEST_F(AppScripting, TheApplicationIsClassCappNamedByANullSpecifier) {
    // Without a container, Property puts the null descriptor in its place, and that stands for the
    // application.
    ASSERT_EQ(GetData(Property(kClassProperty)), noErr) << ErrorText();
    EXPECT_EQ(Answer<DescType>(typeType), CApplication::kApplicationClass);

    ASSERT_EQ(GetData(Property('pisf')), noErr);
    EXPECT_TRUE(Answer<Boolean>(typeBoolean));

    // Its own specifier is the null descriptor: a get-data of the
    // application answers nothing.
    AEDesc none;
    AEInitializeDesc(&none);
    AppleEvent event = NewEvent(kAECoreSuite, kAEGetData);
    PutDesc(&event, keyDirectObject, none);
    ASSERT_EQ(Send(event), noErr);
    AEDesc answer;
    EXPECT_EQ(AEGetParamDesc(&fReply, keyDirectObject, typeWildCard, &answer), errAEDescNotFound);
}

TEST_F(AppScripting, TheVersionIsTheVersionResource) {
    ASSERT_EQ(GetData(Property('vers')), noErr) << ErrorText();
    DescType type = 0;
    std::vector<UInt8> bytes = AnswerBytes(&type);
    EXPECT_EQ(type, DescType('vers'));
    Handle version = GetResource('vers', 1);
    ASSERT_NE(version, nullptr);
    const auto* stored = reinterpret_cast<const UInt8*>(*version);
    // The answer must match the resource byte for byte, so the handle's size decides how much is
    // compared.
    EXPECT_EQ(bytes, std::vector<UInt8>(stored, stored + GetHandleSize(version)));
    // The short text is the build's version, which the numbers repeat.
    ASSERT_GE(bytes.size(), 7u);
    // In a version resource byte 6 is the length of the short text and byte 7 its first character.
    std::string shortText(reinterpret_cast<const char*>(&bytes[7]), bytes[6]);
    char numbers[16];
    // The major number is binary-coded decimal, hence %x, and the minor one is the upper half of
    // the second byte: 0x01 0x20 gives "1.2". Just the start of the text is compared, so "1.2.3"
    // would match too.
    std::snprintf(numbers, sizeof numbers, "%x.%d", bytes[0], bytes[1] >> 4);
    EXPECT_EQ(shortText.substr(0, std::string(numbers).size()), numbers);
}

TEST_F(AppScripting, ADictionaryRequestAnswersTheWholeDictionaryOnlyInItsLanguage) {
    Handle dictionary = GetResource('aete', 0);
    ASSERT_NE(dictionary, nullptr);
    const auto* stored = reinterpret_cast<const UInt8*>(*dictionary);
    // After two version bytes the dictionary holds its language and script, two big-endian bytes
    // each, read here as one number.
    SInt32 own = SInt32(ReadBE32(stored + 2));

    AppleEvent other = NewEvent('ascr', 'gdte');
    // Adding 1 << 16 raises the language by one and leaves the script alone: 0 becomes 65536,
    // language 1 and script 0.
    SInt32 french = own + (1 << 16);
    Put(&other, keyDirectObject, typeSInt32, &french, sizeof french);
    EXPECT_EQ(Send(other), errAEEventNotHandled);

    AppleEvent right = NewEvent('ascr', 'gdte');
    Put(&right, keyDirectObject, typeSInt32, &own, sizeof own);
    ASSERT_EQ(Send(right), noErr) << ErrorText();
    DescType type = 0;
    EXPECT_EQ(AnswerBytes(&type), std::vector<UInt8>(stored, stored + GetHandleSize(dictionary)));
    EXPECT_EQ(type, DescType('aete'));
}

TEST_F(AppScripting, AnOpenEventUnderAModalDialogIsRefusedWhileGetDataPasses) {
    ShowModalDialog();
    // The refusal comes back through the whole path as the reply's error number, and the empty log
    // shows that it came before any file was opened.
    EXPECT_EQ(Send(FilesEvent(kAEOpenDocuments, {"a"})), paramErr);
    EXPECT_TRUE(fApplication->log.empty()) << "nothing was opened";
    EXPECT_EQ(GetData(Property(kClassProperty)), noErr);
    EXPECT_TRUE(PassesWhileBusy(kAECoreSuite, kAEGetData));
}

TEST_F(AppScripting, UnderASheetOnlyTheRequiredScriptingAndMiscClassesPass) {
    // No log is given, since this test looks at the busy check alone.
    auto* document = new TestDocument(nullptr, "doc");
    ShowSheet(document);
    struct Case {
        AEEventClass eventClass;
        AEEventID eventID;
        bool passes;
    };
    // The class alone does not decide: get data and close are both in the core suite, yet one
    // passes and the other is refused. Open documents passes here, though a modal dialog stops it.
    const Case cases[] = {
        {kCoreEventClass, kAEOpenDocuments, true}, {'ascr', 'gdte', true},     {kAEMiscStandards, 'actv', true},
        {kAECoreSuite, kAEGetData, true},          {kAECoreSuite, kAEClose, false}, {'ZAv3', 'wrIt', false},
    };
    for (const Case& c : cases) {
        // Unpacks the four-character class from its highest byte down, so that a failure names it,
        // as in "ascr"; the closing 0 ends the string.
        char name[5] = {char(c.eventClass >> 24), char(c.eventClass >> 16), char(c.eventClass >> 8),
                        char(c.eventClass), 0};
        EXPECT_EQ(PassesWhileBusy(c.eventClass, c.eventID), c.passes) << name;
    }
}

TEST_F(AppScripting, NothingInTheWayLetsEveryEventThrough) {
    new TestDocument(nullptr, "doc");
    // The same event is refused under a sheet, so it is the window in front that makes the
    // difference.
    EXPECT_TRUE(PassesWhileBusy('ZAv3', 'wrIt'));
    EXPECT_TRUE(PassesWhileBusy(kCoreEventClass, kAEQuitApplication));
}

TEST_F(AppScripting, OpeningAndPrintingGoFileByFile) {
    ASSERT_EQ(Send(FilesEvent(kAEOpenDocuments, {"a", "b"})), noErr) << ErrorText();
    EXPECT_EQ(fApplication->log, (std::vector<std::string>{"opened a", "opened b"}));
    EXPECT_EQ(fApplication->CountDirectors(), 3) << "the two opened and the clipboard";

    // Clearing the log leaves the entries of the print event alone to be compared.
    fApplication->log.clear();
    ASSERT_EQ(Send(FilesEvent(kAEPrintDocuments, {"c", "d"})), noErr) << ErrorText();
    // A file is opened, printed and closed before the next is opened; opening both first would
    // give another order.
    EXPECT_EQ(fApplication->log, (std::vector<std::string>{"opened c", "printed c", "closed c", "opened d",
                                                           "printed d", "closed d"}));
    EXPECT_EQ(fApplication->CountDirectors(), 3) << "the two opened before stay, with the clipboard";
}

TEST_F(AppScripting, QuitWithoutSavingClosesAChangedDocumentUnasked) {
    auto* document = new TestDocument(&fApplication->log, "doc");
    // An unchanged document would close without a question under any option, so the change is what
    // puts kAENo to the test.
    document->SetChanged(true);
    ASSERT_EQ(Send(QuitEvent(kAENo)), noErr) << ErrorText();
    EXPECT_EQ(fApplication->log, (std::vector<std::string>{"closed doc"}));
    EXPECT_FALSE(fApplication->IsRunning());
    // The save option belongs to the class and not to one document. It must be back at ask after
    // the quit, or a later close would go by the answer given to this one.
    EXPECT_EQ(CDocument::GetSaveOption(), kAEAsk);
}

TEST_F(AppScripting, QuitSavingSavesFirst) {
    auto* document = new TestDocument(&fApplication->log, "doc");
    document->SetChanged(true);
    ASSERT_EQ(Send(QuitEvent(kAEYes)), noErr) << ErrorText();
    // The order matters: a document closed first would be gone before it could be saved.
    EXPECT_EQ(fApplication->log, (std::vector<std::string>{"saved doc", "closed doc"}));
    EXPECT_EQ(CDocument::GetSaveOption(), kAEAsk);
}

// The sender allows interaction, but headless nobody is there to be asked.
TEST_F(AppScripting, AQuitThatMustAskButMayNotKeepsTheProgramRunning) {
    auto* document = new TestDocument(&fApplication->log, "doc");
    document->SetChanged(true);
    // Any error will do; what counts is that the quit fails and the changed document is neither
    // saved nor closed.
    EXPECT_NE(Send(QuitEvent(kAEAsk)), noErr);
    EXPECT_TRUE(fApplication->log.empty()) << "the document stays";
    EXPECT_TRUE(fApplication->IsRunning());
    EXPECT_EQ(CDocument::GetSaveOption(), kAEAsk);
}

TEST_F(AppScripting, AQuitRefusedByADocumentFails) {
    class Stubborn : public TestDocument {
    public:
        Stubborn() : TestDocument(nullptr, "stubborn") {}
        // Refuses whatever the argument, so even a quit that asks nothing and saves nothing is
        // stopped by the document itself.
        bool Close(bool) override { return false; }
    };
    new Stubborn;
    EXPECT_EQ(Send(QuitEvent(kAENo)), errAEEventNotHandled);
    EXPECT_TRUE(fApplication->IsRunning());
    // The option goes back to ask after a failed quit as well.
    EXPECT_EQ(CDocument::GetSaveOption(), kAEAsk);

    // The failure carries its own explanation.
    AppleEvent quit = QuitEvent(kAENo);
    AppleEvent reply;
    AEInitializeDesc(&reply);
    std::string message;
    {
        CAppleEvent wrapped(&quit, &reply, 0);
        try {
            // Called directly, because Send yields just the error number, while the exception also
            // carries the message.
            fApplication->DoQuitApplicationEvent(&wrapped);
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), errAEEventNotHandled);
            message = Utf8(e.GetMessage());
        }
    }
    AEDisposeDesc(&quit);
    EXPECT_EQ(message, Utf8(GetErrorMsgText(errAEEventNotHandled, 7)));
    // Without a throw the message stays empty, and this check keeps two empty texts from passing
    // as equal.
    EXPECT_FALSE(message.empty());
}

TEST_F(AppScripting, OpenApplicationMakesTheStartUpDocument) {
    ASSERT_EQ(Send(NewEvent(kCoreEventClass, kAEOpenApplication)), noErr) << ErrorText();
    EXPECT_EQ(fApplication->documentsMade, 1);
    // With the start-up document switched off the event still succeeds, but the count stays at 1.
    fApplication->SetStartupNewDocument(false);
    ASSERT_EQ(Send(NewEvent(kCoreEventClass, kAEOpenApplication)), noErr);
    EXPECT_EQ(fApplication->documentsMade, 1);
    ASSERT_EQ(Send(NewEvent(kCoreEventClass, 'pref')), noErr);
    // Making the start-up document writes nothing to the log, so the preferences entry stands
    // alone.
    EXPECT_EQ(fApplication->log, (std::vector<std::string>{"preferences"}));
}

TEST_F(AppScripting, ActivateAsksToComeForward) {
    // The counter may not start at 0, so just the rise by one is checked.
    UInt32 before = FrontProcessRequests();
    AEDesc result;
    AEInitializeDesc(&result);
    // 'actv' has no installed handler, as the last test confirms, so a sent event would not reach
    // the application's own handling.
    HandleDirectly(kAEMiscStandards, 'actv', &result);
    EXPECT_EQ(FrontProcessRequests(), before + 1);
}

TEST_F(AppScripting, WindowsAndDocumentsAreElementsInTheirOrders) {
    new TestDocument(nullptr, "back");
    // This director is made without a window, so it can upset the count of documents but not the
    // order of windows.
    new DialogDirector; // a director that is no document
    new TestDocument(nullptr, "front");

    AppleEvent count = NewEvent(kAECoreSuite, kAECountElements);
    AEDesc application;
    AEInitializeDesc(&application);
    PutDesc(&count, keyDirectObject, application);
    DescType documentClass = CApplication::kDocumentClass;
    Put(&count, keyAEObjectClass, typeType, &documentClass, sizeof documentClass);
    ASSERT_EQ(Send(count), noErr) << ErrorText();
    EXPECT_EQ(Answer<SInt32>(typeSInt32), 2);

    // Indexes start at 1. Property takes over the element's descriptor and GetData the finished
    // specifier, so the test disposes of neither.
    AEDesc document = Element(CApplication::kDocumentClass, 1);
    ASSERT_EQ(GetData(Property('pnam', &document)), noErr) << ErrorText();
    EXPECT_EQ(AnswerText(), "front") << "the director list leads with the one activated last";
    AEDesc second = Element(CApplication::kDocumentClass, 2);
    ASSERT_EQ(GetData(Property('pnam', &second)), noErr) << ErrorText();
    EXPECT_EQ(AnswerText(), "back") << "the dialog's director is no document";

    AEDesc window = Element(CWindow::kWindowClass, 1);
    ASSERT_EQ(GetData(Property('pnam', &window)), noErr) << ErrorText();
    EXPECT_EQ(AnswerText(), "front") << "the desktop's front window is the first";

    // One past the desktop's own count is too large however many windows there are.
    EXPECT_EQ(GetData(Element(CWindow::kWindowClass, SInt32(gDesktop->GetNumWindows() + 1))), errAEIndexTooLarge);
    EXPECT_EQ(GetData(Element(CApplication::kDocumentClass, 3)), errAEIndexTooLarge);
}

TEST_F(AppScripting, MakingANewDocumentAnswersItsSpecifier) {
    AppleEvent make = NewEvent(kAECoreSuite, kAECreateElement);
    DescType documentClass = CApplication::kDocumentClass;
    Put(&make, keyAEObjectClass, typeType, &documentClass, sizeof documentClass);
    ASSERT_EQ(Send(make), noErr) << ErrorText();
    EXPECT_EQ(fApplication->documentsMade, 1);
    DescType type = 0;
    // The call is made for the type alone; the bytes of the specifier are not compared.
    AnswerBytes(&type);
    EXPECT_EQ(type, typeObjectSpecifier);

    AppleEvent window = NewEvent(kAECoreSuite, kAECreateElement);
    DescType windowClass = CWindow::kWindowClass;
    Put(&window, keyAEObjectClass, typeType, &windowClass, sizeof windowClass);
    // Windows cannot be made this way, and the refused request must not make a document in their
    // place.
    EXPECT_EQ(Send(window), errAEEventNotHandled);
    EXPECT_EQ(fApplication->documentsMade, 1);
}

TEST_F(AppScripting, WhileRecordingQuitAndNewGoThroughEventsToItself) {
    new TestDocument(&fApplication->log, "doc");
    fApplication->DoCommand(kNewCommand);
    EXPECT_EQ(fApplication->documentsMade, 1) << "not recording: made at once";

    ASSERT_EQ(Send(NewEvent(kCoreEventClass, 'rec1')), noErr);
    EXPECT_TRUE(fApplication->IsRecording());
    // The queue may already hold events, so the counts below are relative to this one.
    long queued = AECountQueuedEvents();
    fApplication->DoCommand(kNewCommand);
    EXPECT_EQ(fApplication->documentsMade, 1);
    // While recording, the command just queues an event; the document is made when that event is
    // handled.
    EXPECT_EQ(AECountQueuedEvents(), queued + 1);
    fApplication->DoCommand(kQuitCommand);
    EXPECT_TRUE(fApplication->IsRunning()) << "the quit waits for its event";
    EXPECT_EQ(AECountQueuedEvents(), queued + 2);

    // The windows' own activate and update events come first.
    for (int pass = 0; pass < 20 && AECountQueuedEvents() > queued + 1; ++pass) {
        gSleepTime = 0;
        fApplication->Process1Event();
    }
    // One document was made before recording and one by its event. That the program still runs
    // shows that New was handled ahead of Quit.
    EXPECT_EQ(fApplication->documentsMade, 2);
    EXPECT_TRUE(fApplication->IsRunning());
    for (int pass = 0; pass < 20 && fApplication->IsRunning(); ++pass) {
        gSleepTime = 0;
        fApplication->Process1Event();
    }
    EXPECT_FALSE(fApplication->IsRunning());
    // Must come before the next Send, which would replace the record. The mask leaves the
    // interaction bits, and these show that the quit allows questions to the user.
    EXPECT_EQ(AEGetLastSendRecord().sendMode & kAEInteractionModeMask, kAEAlwaysInteract);

    ASSERT_EQ(Send(NewEvent(kCoreEventClass, 'rec0')), noErr);
    EXPECT_FALSE(fApplication->IsRecording());
}

TEST_F(AppScripting, OutsideAnEventInteractionIsFree) {
    // No event is being handled here, so there is no sender whose interaction setting could forbid
    // it.
    EXPECT_TRUE(fApplication->RequestInteraction(true));
    EXPECT_FALSE(fApplication->Factoring());
    fApplication->SetFactoringMode(2);
    EXPECT_TRUE(fApplication->Factoring());
}

TEST_F(AppScripting, TheSwitchboardInstallsEachSuiteEventWithItsHandler) {
    using O = CAppleEventObject;
    struct Case {
        AEEventClass eventClass;
        AEEventID eventID;
        AEEventHandlerUPP handler;
    };
    // The class does not fix the handler: within the miscellaneous suite copy and undo go to the
    // gopher handler, revert to the one without a result and 'begi' to the application's.
    const Case cases[] = {
        {kCoreEventClass, kAEOpenApplication, O::GenericAppHandler},
        {kCoreEventClass, kAEQuitApplication, O::GenericAppHandler},
        {kCoreEventClass, 'obit', O::GenericAppHandler},
        {kCoreEventClass, kAEPrintDocuments, O::GenericNoResultHandler},
        {kAECoreSuite, kAEGetData, O::GenericResultHandler},
        {kAECoreSuite, kAEClone, O::GenericResultHandler},
        {kAECoreSuite, kAEClose, O::GenericNoResultHandler},
        {kAECoreSuite, kAESave, O::GenericNoResultHandler},
        {kAECoreSuite, kAECreateElement, O::GenericInsertionHandler},
        {kAECoreSuite, kAEDoObjectsExist, O::GenericAppHandler},
        {kAEMiscStandards, 'begi', O::GenericAppHandler},
        {kAEMiscStandards, kAECopy, O::GenericGopherHandler},
        {kAEMiscStandards, kAEUndo, O::GenericGopherHandler},
        {kAEMiscStandards, kAERevert, O::GenericNoResultHandler},
        {'ascr', 'gdte', O::GenericAppHandler},
    };
    for (const Case& c : cases) {
        AEEventHandlerUPP handler = nullptr;
        // Starts at -1, so that the 0 expected below must have been written by the lookup.
        SRefCon refCon = -1;
        ASSERT_EQ(AEGetEventHandler(c.eventClass, c.eventID, &handler, &refCon, false), noErr);
        EXPECT_EQ(handler, c.handler);
        EXPECT_EQ(refCon, 0);
    }
    AEEventHandlerUPP none = nullptr;
    SRefCon refCon = 0;
    // The suite has handlers for its other events listed above, but none for activate.
    EXPECT_EQ(AEGetEventHandler(kAEMiscStandards, 'actv', &none, &refCon, false), errAEHandlerNotFound);
    OSLAccessorUPP accessor = nullptr;
    // One accessor is installed under wildcards for both the class wanted and the container's
    // type, so lookups of any pair can end in the same function.
    ASSERT_EQ(AEGetObjectAccessor(typeWildCard, typeWildCard, &accessor, &refCon, false), noErr);
    EXPECT_EQ(accessor, O::MyAccessObject);
}
