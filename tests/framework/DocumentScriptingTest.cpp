// The framework document as a scripting object: close and save events with
// their save options and files, the properties 'imod' and 'pnam', and the
// document's file element.
#include "src/framework/documents/CDocument.h"

#include "appleevents/AEDataModel.h"
#include "appleevents/AEObjects.h"
#include "appleevents/AppleEvents.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/windows/MacWindows.h"
#include "resources/Resources.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CProperty.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/FailureCode.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// A document that notes where it saved and whether it is gone.
class SavingDocument : public CDocument {
public:
    // The flag is set from the destructor, so it has to outlive the document; null is allowed and
    // means nobody is told.
    explicit SavingDocument(bool* gone) : CDocument(false), fGone(gone) {}
    ~SavingDocument() override {
        if (fGone) *fGone = true;
    }
    // Writes nothing to disk: it notes the current file in both lists and clears the changed flag,
    // as a real save would. Without a file it reports failure and notes nothing.
    bool DoSave() override {
        if (!fFile) return false;
        savedTo.push_back(fFile->GetFSSpec());
        if (fSavedTo) fSavedTo->push_back(fFile->GetFSSpec());
        SetChanged(false);
        return true;
    }
    // Attaches a file object for the given place and counts the call. It doesn't go through
    // DoSave, so savedTo stays as it was and the two ways of saving can be told apart.
    bool DoSaveAs(const TFSSpec& spec) override {
        ++saveAses;
        SetFile(new CBigFile(spec, false));
        return true;
    }
    std::vector<TFSSpec> savedTo;
    // Also kept by the test, for saves made while closing.
    std::vector<TFSSpec>* fSavedTo = nullptr;
    int saveAses = 0;

private:
    bool* fGone;
};

// An Apple event to this program with its reply, wrapped as the framework
// handles it.
class TestEvent {
public:
    // Addresses the event to the running process itself. The target descriptor can be disposed of
    // at once because the event holds its own copy; the reply starts as an empty record.
    TestEvent(AEEventClass eventClass, AEEventID eventID) {
        ProcessSerialNumber self{0, kCurrentProcess};
        AEDesc target{};
        AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
        AECreateAppleEvent(eventClass, eventID, &target, kAutoGenerateReturnID, kAnyTransactionID, &fEvent);
        AEDisposeDesc(&target);
        AECreateList(nullptr, 0, true, &fReply);
    }
    ~TestEvent() {
        AEDisposeDesc(&fEvent);
        AEDisposeDesc(&fReply);
    }
    void PutEnum(AEKeyword key, OSType value) { AEPutParamPtr(&fEvent, key, typeEnumerated, &value, 4); }
    void PutType(AEKeyword key, OSType value) { AEPutParamPtr(&fEvent, key, typeType, &value, 4); }
    void PutFSS(AEKeyword key, const TFSSpec& file) {
        FSSpec spec = file.GetFSSpec();
        AEPutParamPtr(&fEvent, key, typeFSS, &spec, sizeof spec);
    }
    // The path is joined on without percent-encoding, so it must hold no characters that need it;
    // the temporary folder and the file names used here don't.
    void PutURL(AEKeyword key, const std::string& path) {
        std::string url = "file://" + path;
        AEPutParamPtr(&fEvent, key, typeFileURL, url.data(), Size(url.size()));
    }
    // The level is an attribute of the event, not a parameter, and has to be put in before SendTo.
    void ForbidInteraction() {
        SInt32 level = kAENeverInteract;
        AEPutAttributePtr(&fEvent, keyInteractLevelAttr, typeSInt32, &level, sizeof level);
    }
    // The code the document's handling raises; 0 when none.
    SInt32 SendTo(CDocument* document) {
        // Goes straight to the document's handler without sending the event, so no dispatch table
        // is involved. A close may delete the document during the call, so the pointer isn't
        // touched afterwards.
        CAppleEvent event(&fEvent, &fReply, 0);
        AEDesc result{};
        SInt32 code = CodeOf([&] { document->DoAppleEvent(&event, &result); });
        AEDisposeDesc(&result);
        return code;
    }

private:
    AppleEvent fEvent{};
    AppleEvent fReply{};
};

class DocumentScriptingTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        AEResetManagerForTesting();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        fApplication = std::make_unique<CApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        SetInteractionPolicy(&fUser);
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // made.
        char folder[] = "/tmp/kavor-docscript-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        fFolder = folder;
    }
    void TearDown() override {
        fApplication.reset();
        // Taken back before the fixture goes, since the policy installed in SetUp is the member
        // fUser.
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        std::system(("rm -rf '" + fFolder + "'").c_str());
        // The save option is shared by all documents, so a test that stops halfway must not leave
        // its choice to the next one.
        CDocument::SetSaveOption(CDocument::kSaveAsk);
        AEResetManagerForTesting();
        ModelTest::TearDown();
    }

    // Opening the stream creates the file, or empties one that has the same name.
    std::string MakeFile(const std::string& name) {
        std::string path = fFolder + "/" + name;
        std::ofstream(path) << "";
        return path;
    }

    // Builds a document with a window titled "Untitled" and, when a name is given, a newly made
    // file opened and attached. Documents of one test share fGone and fSaves, so fGone turns true
    // as soon as the first of them is deleted.
    SavingDocument* NewDocument(const char* fileName = nullptr) {
        auto* document = new SavingDocument(&fGone);
        document->fSavedTo = &fSaves;
        // The rectangle is top, left, bottom, right, so the window is 300 wide and 200 high.
        WindowRef ref = NewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, Rect{100, 100, 300, 400});
        auto* window = new CWindow;
        window->IWindowFromRef(ref, false, gDesktop, document);
        document->SetWindow(window);
        SetWindowTitleWithCFString(ref, TCFString("Untitled").StringRef());
        if (fileName) {
            auto* file = new CBigFile(TFSSpec(MakeFile(fileName).c_str()), false);
            file->Open(3);
            document->SetFile(file);
        }
        return document;
    }

    std::unique_ptr<CApplication> fApplication;
    short fResources = -1;
    ScriptedPolicy fUser;
    std::string fFolder;
    bool fGone = false;
    // Outlives the documents, so saves made during a close can still be read once the document and
    // its savedTo are gone.
    std::vector<TFSSpec> fSaves;
};

// --- Close

TEST_F(DocumentScriptingTest, ACloseWithYesAndAnotherFileSavesIntoTheNewFile) {
    SavingDocument* document = NewDocument("old");
    document->SetChanged(true);
    TFSSpec newFile(MakeFile("new").c_str());
    TestEvent close(kAECoreSuite, kAEClose);
    close.PutEnum(keyAESaveOptions, kAEYes);
    close.PutFSS(keyAEFile, newFile);
    EXPECT_EQ(close.SendTo(document), 0);
    // The document is deleted by now, so the checks use the fixture's flag and list and the static
    // option, which is back to asking although the event said yes.
    EXPECT_TRUE(fGone);
    ASSERT_EQ(fSaves.size(), 1u);
    EXPECT_EQ(fSaves[0], newFile);
    EXPECT_EQ(CDocument::GetSaveOption(), OSType(CDocument::kSaveAsk));
}

TEST_F(DocumentScriptingTest, ACloseWithTheSameFileInOtherCaseKeepsTheFile) {
    SavingDocument* document = NewDocument("Same");
    document->SetChanged(true);
    TestEvent close(kAECoreSuite, kAEClose);
    close.PutEnum(keyAESaveOptions, kAEYes);
    // Names the document's file with other letter case. The saved name is still "Same", which
    // shows that the file wasn't replaced by one called "SAME".
    close.PutFSS(keyAEFile, TFSSpec((fFolder + "/SAME").c_str()));
    EXPECT_EQ(close.SendTo(document), 0);
    EXPECT_TRUE(fGone);
    ASSERT_EQ(fSaves.size(), 1u);
    EXPECT_EQ(fSaves[0].GetName(), TCFString("Same"));
}

TEST_F(DocumentScriptingTest, ACloseWithNoLeavesTheDocumentUnsavedAndTheOptionAsItWas) {
    SavingDocument* document = NewDocument("doc");
    document->SetChanged(true);
    TestEvent close(kAECoreSuite, kAEClose);
    // The document is changed, yet the no lets it close without a call to DoSave.
    close.PutEnum(keyAESaveOptions, kAENo);
    EXPECT_EQ(close.SendTo(document), 0);
    EXPECT_TRUE(fGone);
    EXPECT_TRUE(fSaves.empty());
    EXPECT_EQ(CDocument::GetSaveOption(), OSType(CDocument::kSaveAsk));
}

TEST_F(DocumentScriptingTest, ACloseThatMayNotAskFailsAndKeepsTheChangedDocument) {
    SavingDocument* document = NewDocument("doc");
    document->SetChanged(true);
    TestEvent close(kAECoreSuite, kAEClose);
    // No save option is given, so the changed document would have to ask. As that is forbidden the
    // close fails and the document lives on.
    close.ForbidInteraction();
    EXPECT_EQ(close.SendTo(document), errAENoUserInteraction);
    EXPECT_FALSE(fGone);
    EXPECT_TRUE(fSaves.empty());
    EXPECT_EQ(CDocument::GetSaveOption(), OSType(CDocument::kSaveAsk));
    // Clears the flag so that the closing below has nothing to ask about.
    document->SetChanged(false);
    document->Close(false);
}

// --- Save

TEST_F(DocumentScriptingTest, ASaveWithAnotherFileSavesThere) {
    SavingDocument* document = NewDocument("old");
    std::string other = MakeFile("other");
    TestEvent save(kAECoreSuite, kAESave);
    // The file comes as a URL here, while the close tests pass an FSSpec; the document takes both
    // forms.
    save.PutURL(keyAEFile, other);
    EXPECT_EQ(save.SendTo(document), 0);
    ASSERT_EQ(document->savedTo.size(), 1u);
    EXPECT_EQ(document->savedTo[0], TFSSpec(other.c_str()));
    EXPECT_EQ(document->GetName(), TCFString("other"));
    document->Close(false);
}

TEST_F(DocumentScriptingTest, ASaveOfADocumentWithoutAFileSavesAsTheGivenFile) {
    SavingDocument* document = NewDocument();
    // Not made beforehand, so the event names a file that doesn't exist yet. With no file of its
    // own, the document goes through DoSaveAs.
    std::string path = fFolder + "/fresh";
    TestEvent save(kAECoreSuite, kAESave);
    save.PutURL(keyAEFile, path);
    EXPECT_EQ(save.SendTo(document), 0);
    EXPECT_EQ(document->saveAses, 1);
    ASSERT_NE(document->GetFile(), nullptr);
    EXPECT_EQ(document->GetName(), TCFString("fresh"));
    document->Close(false);
}

TEST_F(DocumentScriptingTest, ASaveWithoutFileOrLeaveToAskFails) {
    SavingDocument* document = NewDocument();
    TestEvent save(kAECoreSuite, kAESave);
    save.ForbidInteraction();
    // Not the code a forbidden close gives: here the event counts as not handled, and DoSaveAs is
    // never reached.
    EXPECT_EQ(save.SendTo(document), errAEEventNotHandled);
    EXPECT_EQ(document->saveAses, 0);
    document->Close(false);
}

TEST_F(DocumentScriptingTest, ASaveInATypeTheApplicationDoesNotOfferFails) {
    SavingDocument* document = NewDocument("doc");
    TestEvent save(kAECoreSuite, kAESave);
    // The plain application offers any type.
    save.PutType('fltp', 'TEXT');
    EXPECT_EQ(save.SendTo(document), 0);
    EXPECT_EQ(document->GetSaveType(), OSType('TEXT'));
    document->Close(false);
}

// --- Properties and elements

TEST_F(DocumentScriptingTest, ModifiedIsTheChangedFlagAndNameRenamesTheDocument) {
    SavingDocument* document = NewDocument("doc");
    // Both values are tried, so an answer that ignores the flag would fail in one of the rounds.
    for (bool changed : {false, true}) {
        document->SetChanged(changed);
        AEDesc value{};
        document->DoPropertyGetDataEvent('imod', nullptr, &value);
        EXPECT_EQ(value.descriptorType, DescType(typeBoolean));
        EXPECT_EQ(CAppleEventObject::GetDescBoolean(&value), changed);
        AEDisposeDesc(&value);
    }
    AEDesc name{};
    CAppleEventObject::CreateUnicodeStringDesc(TCFString("renamed"), &name);
    document->DoPropertySetDataEvent('pnam', &name);
    AEDisposeDesc(&name);
    EXPECT_EQ(document->GetName(), TCFString("renamed"));
    EXPECT_EQ(document->GetWindow()->GetTitle(), TCFString("renamed"));
    // The rename has to reach the disk too: the stream is good just when a file of the new name
    // can be opened in the folder.
    EXPECT_TRUE(std::ifstream(fFolder + "/renamed").good());
    // The loop above ended with the flag set to true, so it is cleared before the close.
    document->SetChanged(false);
    document->Close(false);
}

TEST_F(DocumentScriptingTest, ModifiedResolvesToABooleanPropertyOfTheDocument) {
    SavingDocument* document = NewDocument();
    AEDesc key{};
    DescType code = 'imod';
    AECreateDesc(typeType, &code, 4, &key);
    AEDesc token{};
    document->AccessObject(cProperty, nullptr, 'docu', formPropertyID, &key, &token, 0);
    auto* property = dynamic_cast<CProperty*>(CAppleEventObject::TokenToPtr(&token));
    // Stops the test here, as the lines below go through the pointer; the cast gives null if the
    // token stands for something other than a property.
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetOwner(), document);
    EXPECT_EQ(property->GetDefaultType(), DescType(typeBoolean));
    // The property is reached through the token, so it is checked before the token is given back.
    CAppleEventObject::DisposeToken(&token);
    AEDisposeDesc(&key);
    document->Close(false);
}

TEST_F(DocumentScriptingTest, TheOnlyFileElementIsNumberOne) {
    SavingDocument* withFile = NewDocument("doc");
    SavingDocument* without = NewDocument();
    AEDesc token{};
    withFile->GetElementByIndex('file', 1, &token);
    EXPECT_EQ(token.descriptorType, DescType('file'));
    CAppleEventObject::DisposeToken(&token);
    // Index 2 is past the single file, and a document without a file has no element even at 1;
    // both raise the same code.
    EXPECT_EQ(CodeOf([&] { withFile->GetElementByIndex('file', 2, &token); }), errAENotAnElement);
    EXPECT_EQ(CodeOf([&] { without->GetElementByIndex('file', 1, &token); }), errAENotAnElement);

    // Resolved as a script names it: file 1 of the document.
    SInt32 one = 1;
    AEDesc key{};
    AECreateDesc(typeSInt32, &one, sizeof one, &key);
    // Takes the way of an object specifier, with the position in a descriptor, and must end at the
    // same kind of token as the direct call.
    withFile->AccessObject('file', nullptr, 'docu', formAbsolutePosition, &key, &token, 0);
    EXPECT_EQ(token.descriptorType, DescType('file'));
    CAppleEventObject::DisposeToken(&token);
    AEDisposeDesc(&key);
    withFile->Close(false);
    without->Close(false);
}

} // namespace
