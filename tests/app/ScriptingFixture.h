// The program started as it starts, with a document that notes what the
// scripting suite asks of it, and events sent to the program itself (handled
// before AESend returns).
#pragma once

#include "appleevents/AEDataModel.h"
#include "appleevents/AEObjects.h"
#include "appleevents/AppleEvents.h"
#include "appleevents/MessageFileURL.h"
#include "src/app/scripting/CDiscAE.h"
#include "src/disc/tWriteOptions.h"
#include "src/foundation/core/Fail.h"
#include "tests/support/DocumentFixture.h"

#include <string>
#include <vector>

namespace scripting {

// Records the calls the suite makes; writing and opening do nothing else.
class NotingDocument : public CRiduDORURDoc {
public:
    // Only the length is kept, so a test can tell one opening of three files (a single 3) from
    // three openings.
    void OpenFiles(std::vector<TFSSpec>& list) override { openedLists.push_back(list.size()); }
    void WriteCD(tWriteOptions* options) override {
        // The options are copied before the failure is raised, so a write that fails is noted too,
        // and a test may read the copy after the event has been handled.
        written.push_back(*options);
        if (writeFails) Fail(writeFails);
    }
    // WriteCD never sets this flag; a test sets it by hand to put the program in the state of a
    // running write.
    bool IsWriting() override { return writing; }
    bool PrepareToWrite(bool) override { return true; }
    void RefreshContentsPane(bool rebuild, bool refresh) override {
        // Just the calls with rebuild false and refresh true count as quick ones. The call is
        // still passed on, so the real pane is refreshed as usual.
        if (!rebuild && refresh) ++quickRefreshes;
        CRiduDORURDoc::RefreshContentsPane(rebuild, refresh);
    }

    std::vector<size_t> openedLists;
    std::vector<tWriteOptions> written;
    OSErr writeFails = noErr;
    bool writing = false;
    int quickRefreshes = 0;
};

// Each Send replaces fReply, and Answer and HasAnswer read from it. A test therefore has to look
// at an answer before it sends the next event, including one sent through Get or Set.
class ScriptingTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // Send disposes of the previous reply first, so before the first event fReply has to be a
        // valid null descriptor.
        AEInitializeDesc(&fReply);
    }
    void TearDown() override {
        AEDisposeDesc(&fReply);
        DocumentTest::TearDown();
    }

    NotingDocument& StartNoting() { return StartWithDocumentOf<NotingDocument>(); }

    static AppleEvent NewEvent(AEEventClass eventClass, AEEventID eventID) {
        AEAddressDesc self;
        // kCurrentProcess addresses the event to the running program itself. The caller owns the
        // returned event until Send, which disposes of it.
        ProcessSerialNumber psn{0, kCurrentProcess};
        EXPECT_EQ(AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &self), noErr);
        AppleEvent event;
        EXPECT_EQ(
            AECreateAppleEvent(eventClass, eventID, &self, kAutoGenerateReturnID, kAnyTransactionID, &event),
            noErr);
        AEDisposeDesc(&self);
        return event;
    }
    static void Put(AppleEvent* event, AEKeyword key, DescType type, const void* data, Size size) {
        EXPECT_EQ(AEPutParamPtr(event, key, type, data, size), noErr);
    }
    static void PutBool(AppleEvent* event, AEKeyword key, bool value) {
        Boolean b = value;
        Put(event, key, typeBoolean, &b, 1);
    }
    static void PutCode(AppleEvent* event, AEKeyword key, DescType type, FourCharCode code) {
        Put(event, key, type, &code, sizeof code);
    }
    static void PutText(AppleEvent* event, AEKeyword key, const std::u16string& text) {
        // The length is counted in bytes, two for each UTF-16 unit, and leaves out the terminator.
        // An empty text is put as a parameter of size 0, which differs from leaving the parameter
        // out.
        Put(event, key, typeUnicodeText, text.data(), Size(text.size() * 2));
    }
    // A list of file URLs of the paths.
    static void PutFiles(AppleEvent* event, AEKeyword key, const std::vector<std::string>& paths) {
        AEDescList list;
        EXPECT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
        for (const std::string& path : paths) {
            std::string url = MessageFileURL::FromPath(path);
            // Index 0 appends, so the list keeps the order of the paths.
            EXPECT_EQ(AEPutPtr(&list, 0, typeFileURL, url.data(), Size(url.size())), noErr);
        }
        EXPECT_EQ(AEPutParamDesc(event, key, &list), noErr);
        // The event received its own copy of the list, so the local one has to be released here.
        AEDisposeDesc(&list);
    }
    // A property of the application, or of the disc object ('cDsc').
    static AEDesc Property(DescType property, bool ofDisc = false) {
        AEDesc container, key, spec;
        AEInitializeDesc(&container);
        // A property of the disc nests two specifiers: Property('pnam', true) is 'pnam' of 'cDsc'
        // of the null container, which stands for the application. Without ofDisc the container
        // stays null.
        if (ofDisc) container = Property('cDsc');
        EXPECT_EQ(AECreateDesc(typeType, &property, sizeof property, &key), noErr);
        // The true argument lets the call dispose of container and key, so they must not be
        // disposed of again. The caller owns the returned specifier.
        EXPECT_EQ(CreateObjSpecifier(typeProperty, &container, formPropertyID, &key, true, &spec), noErr);
        return spec;
    }

    // Sends the event (disposed of) and answers the reply's error number.
    OSErr Send(AppleEvent event) {
        AEDisposeDesc(&fReply);
        OSErr sent = AESend(&event, &fReply, kAEWaitReply | kAENeverInteract, kAENormalPriority,
                            kAEDefaultTimeout, nullptr, nullptr);
        // The event was passed by value but shares its data with the caller's variable, so after
        // this the caller must not use or send that variable again.
        AEDisposeDesc(&event);
        if (sent != noErr) return sent;
        SInt32 number = 0;
        DescType type;
        Size size;
        // A failure to send was returned above; this is the handler's own error. A reply without
        // an error number means success.
        if (AEGetParamPtr(&fReply, keyErrorNumber, typeSInt32, &type, &number, sizeof number, &size) != noErr)
            return noErr;
        return OSErr(number);
    }
    OSErr SendSuite(AEEventID id) { return Send(NewEvent('ZAv3', id)); }
    OSErr Get(DescType property, bool ofDisc = false) {
        AppleEvent event = NewEvent(kAECoreSuite, kAEGetData);
        AEDesc spec = Property(property, ofDisc);
        EXPECT_EQ(AEPutParamDesc(&event, keyDirectObject, &spec), noErr);
        AEDisposeDesc(&spec);
        return Send(event);
    }
    OSErr Set(DescType property, bool ofDisc, DescType type, const void* data, Size size) {
        AppleEvent event = NewEvent(kAECoreSuite, kAESetData);
        AEDesc spec = Property(property, ofDisc);
        EXPECT_EQ(AEPutParamDesc(&event, keyDirectObject, &spec), noErr);
        AEDisposeDesc(&spec);
        Put(&event, keyAEData, type, data, size);
        return Send(event);
    }
    OSErr SetBool(DescType property, bool ofDisc, bool value) {
        Boolean b = value;
        return Set(property, ofDisc, typeBoolean, &b, 1);
    }
    OSErr SetCode(DescType property, FourCharCode code) {
        // Aims at the disc with an enumerated type. A code for the application itself has to go
        // through Set with ofDisc false.
        return Set(property, true, typeEnumerated, &code, sizeof code);
    }
    // The reply's '----' coerced to the type.
    template <class T> T Answer(DescType type) {
        // Zero-initialised, so a missing or uncoercible answer records a failure and returns 0
        // rather than an undefined value.
        T value{};
        DescType actual;
        Size size = 0;
        EXPECT_EQ(AEGetParamPtr(&fReply, keyDirectObject, type, &actual, &value, sizeof value, &size), noErr);
        return value;
    }
    bool HasAnswer() {
        AEDesc answer;
        if (AEGetParamDesc(&fReply, keyDirectObject, typeWildCard, &answer) != noErr) return false;
        // A null descriptor counts as no answer, just like a missing one.
        bool has = answer.descriptorType != typeNull;
        AEDisposeDesc(&answer);
        return has;
    }

    AppleEvent fReply;
};

} // namespace scripting
