// The application as a scripting object, started as the program starts it:
// the bundle's resources open, the Apple Event Manager fresh, the switchboard
// having installed the object model's handlers. Events go to the program
// itself and are handled before AESend returns; windows and documents are
// made as the tests need them.
#pragma once

#include "appleevents/AEDataModel.h"
#include "appleevents/AEObjects.h"
#include "appleevents/AppleEvents.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/windows/MacWindows.h"
#include "resources/Resources.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/documents/CDocument.h"
#include "src/framework/scripting/CAppleEventObject.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/Utf8.h"

#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace appscripting {

// A system window of the class and attributes wrapped in a framework window
// of the director, brought to the front.
inline CWindow* MakeWindow(CDirector* director, WindowClass windowClass, WindowAttributes attributes, Rect bounds) {
    WindowRef ref = nullptr;
    EXPECT_EQ(CreateNewWindow(windowClass, attributes, &bounds, &ref), noErr);
    auto* window = new CWindow;
    window->IWindowFromRef(ref, false, gDesktop, director);
    director->SetWindow(window);
    window->Select();
    return window;
}

// A document with a window of its own that notes what happens to it.
class TestDocument : public CDocument {
public:
    TestDocument(std::vector<std::string>* log, std::string name) : fLog(log), fName(std::move(name)) {
        MakeWindow(this, kDocumentWindowClass, kWindowStandardDocumentAttributes, Rect{100, 100, 300, 400});
        GetWindow()->SetTitle(TCFString(fName.c_str()));
    }
    ~TestDocument() override {
        if (fLog) fLog->push_back("closed " + fName);
    }
    bool DoSave() override {
        if (fLog) fLog->push_back("saved " + fName);
        return true;
    }
    void DoCommand(long command) override {
        if (command == kPrintCommand && fLog) fLog->push_back("printed " + fName);
        CDocument::DoCommand(command);
    }
    void ForgetLog() { fLog = nullptr; }

private:
    std::vector<std::string>* fLog;
    std::string fName;
};

// Makes a test document for New and for each file opened.
class ScriptedApplication : public CApplication {
public:
    // The documents go with the application's base, after the log.
    ~ScriptedApplication() override {
        for (long item = 1; GetDirectors() && item <= GetDirectors()->GetNumItems(); ++item)
            if (auto* document = dynamic_cast<TestDocument*>(GetDirectors()->NthItem(item))) document->ForgetLog();
    }
    void CreateDocument() override {
        ++documentsMade;
        new TestDocument(&log, "untitled " + std::to_string(documentsMade));
    }
    void OpenDocument(const TFSSpec& spec) override {
        std::string name = Utf8(spec.GetName());
        log.push_back("opened " + name);
        new TestDocument(&log, name);
    }
    void DoShowPreferencesEvent(CAppleEvent*) override { log.push_back("preferences"); }

    int documentsMade = 0;
    std::vector<std::string> log;
};

class AppScriptingTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        AEResetManagerForTesting();
        SetInteractionPolicy(&fUser);
        fApplication = std::make_unique<ScriptedApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        AEInitializeDesc(&fReply);
    }
    void TearDown() override {
        AEDisposeDesc(&fReply);
        fApplication.reset();
        SetInteractionPolicy(nullptr);
        AEResetManagerForTesting();
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    // --- Events and specifiers

    static AppleEvent NewEvent(AEEventClass eventClass, AEEventID eventID) {
        AEAddressDesc self;
        ProcessSerialNumber psn{0, kCurrentProcess};
        EXPECT_EQ(AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &self), noErr);
        AppleEvent event;
        EXPECT_EQ(AECreateAppleEvent(eventClass, eventID, &self, kAutoGenerateReturnID, kAnyTransactionID, &event),
                  noErr);
        AEDisposeDesc(&self);
        return event;
    }
    static void Put(AppleEvent* event, AEKeyword key, DescType type, const void* data, Size size) {
        EXPECT_EQ(AEPutParamPtr(event, key, type, data, size), noErr);
    }
    // Takes over the descriptor.
    static void PutDesc(AppleEvent* event, AEKeyword key, AEDesc desc) {
        EXPECT_EQ(AEPutParamDesc(event, key, &desc), noErr);
        AEDisposeDesc(&desc);
    }
    // The element of the class by index of container (null: the
    // application); takes over the container.
    static AEDesc Element(DescType elementClass, SInt32 index, AEDesc* container = nullptr) {
        AEDesc none, key, spec;
        AEInitializeDesc(&none);
        EXPECT_EQ(AECreateDesc(typeSInt32, &index, sizeof index, &key), noErr);
        EXPECT_EQ(CreateObjSpecifier(elementClass, container ? container : &none, formAbsolutePosition, &key, true,
                                     &spec),
                  noErr);
        return spec;
    }
    static AEDesc Property(DescType property, AEDesc* container = nullptr) {
        AEDesc none, key, spec;
        AEInitializeDesc(&none);
        EXPECT_EQ(AECreateDesc(typeType, &property, sizeof property, &key), noErr);
        EXPECT_EQ(CreateObjSpecifier(typeProperty, container ? container : &none, formPropertyID, &key, true, &spec),
                  noErr);
        return spec;
    }

    // Sends the event to the program and waits for its handling (the event
    // is disposed of); answers the reply's error number, 0 without one.
    OSErr Send(AppleEvent event) {
        AEDisposeDesc(&fReply);
        OSErr sent = AESend(&event, &fReply, kAEWaitReply | kAECanInteract, kAENormalPriority, kAEDefaultTimeout,
                            nullptr, nullptr);
        AEDisposeDesc(&event);
        if (sent != noErr) return sent;
        SInt32 number = 0;
        DescType type;
        Size size;
        if (AEGetParamPtr(&fReply, keyErrorNumber, typeSInt32, &type, &number, sizeof number, &size) != noErr)
            return noErr;
        return OSErr(number);
    }
    // 'core' 'getd' of a specifier (taken over).
    OSErr GetData(AEDesc specifier) {
        AppleEvent event = NewEvent(kAECoreSuite, kAEGetData);
        PutDesc(&event, keyDirectObject, specifier);
        return Send(event);
    }
    // 'core' 'setd' of a specifier to data (both taken over).
    OSErr SetData(AEDesc specifier, AEDesc data) {
        AppleEvent event = NewEvent(kAECoreSuite, kAESetData);
        PutDesc(&event, keyDirectObject, specifier);
        PutDesc(&event, keyAEData, data);
        return Send(event);
    }
    template <class T> static AEDesc Desc(DescType type, const T& value) {
        AEDesc desc;
        EXPECT_EQ(AECreateDesc(type, &value, sizeof value, &desc), noErr);
        return desc;
    }
    // The reply's '----' as the type (size bytes).
    template <class T> T Answer(DescType type) {
        T value{};
        DescType actual;
        Size size = 0;
        EXPECT_EQ(AEGetParamPtr(&fReply, keyDirectObject, type, &actual, &value, sizeof value, &size), noErr);
        EXPECT_EQ(size, Size(sizeof value));
        return value;
    }
    // The reply's '----' as it came, and its type.
    std::vector<UInt8> AnswerBytes(DescType* type = nullptr) {
        AEDesc answer;
        EXPECT_EQ(AEGetParamDesc(&fReply, keyDirectObject, typeWildCard, &answer), noErr);
        std::vector<UInt8> bytes(size_t(AEGetDescDataSize(&answer)));
        if (!bytes.empty()) {
            EXPECT_EQ(AEGetDescData(&answer, bytes.data(), Size(bytes.size())), noErr);
        }
        if (type) *type = answer.descriptorType;
        AEDisposeDesc(&answer);
        return bytes;
    }
    std::string AnswerText() {
        AEDesc answer;
        EXPECT_EQ(AEGetParamDesc(&fReply, keyDirectObject, typeWildCard, &answer), noErr);
        TCFString text;
        CAppleEventObject::GetDescTCFString(&answer, text);
        AEDisposeDesc(&answer);
        return Utf8(text);
    }
    std::string ErrorText() {
        char text[256] = {};
        DescType type;
        Size size = 0;
        if (AEGetParamPtr(&fReply, keyErrorString, typeChar, &type, text, 255, &size) != noErr) return "";
        return std::string(text, size_t(size));
    }

    short fResources = -1;
    ScriptedPolicy fUser;
    std::unique_ptr<ScriptedApplication> fApplication;
    AppleEvent fReply;
};

} // namespace appscripting
