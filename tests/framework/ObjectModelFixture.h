// A small tree of scriptable objects for the object model's tests: an
// application with named items, each item with temporary notes made afresh
// whenever one is asked for; the generic handlers and object callbacks
// installed as the switchboard installs them, and the bundle's error texts
// open.
#pragma once

#include "tests/support/Utf8.h"
#include "appleevents/AEDataModel.h"
#include "appleevents/AEObjects.h"
#include "appleevents/AppleEvents.h"
#include "carbon/processes/FrontProcess.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CAppleEventObject.h"
#include "src/framework/scripting/CProperty.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace objectmodel {

constexpr DescType kItemClass = 'itm ';
constexpr DescType kNoteClass = 'note';
// A settable 'long' property of items.
constexpr DescType kValueProperty = 'valu';

inline TCFString Text(const char* text) {
    return TCFString(text, kCFStringEncodingUTF8);
}

// Objects of one class among the live ones.
inline int LiveObjectsOf(DescType objectClass) {
    int count = 0;
    for (CAppleEventObject* o = CAppleEventObject::FirstLiveObject(); o; o = o->NextLiveObject())
        if (o->GetClassID() == objectClass) ++count;
    return count;
}

// Made for one request only: gone with its token or its event.
class TestNote : public CAppleEventObject {
public:
    // Passing true to the base marks the note as temporary; items and the application pass false
    // and are owned by the test tree instead.
    TestNote(CAppleEventObject* item, long index) : CAppleEventObject(true), fItem(item), fIndex(index) {}
    CAppleEventObject* GetContainer() override { return fItem; }
    DescType GetClassID() override { return kNoteClass; }
    DescType GetDefaultType() override { return typeObjectSpecifier; }
    // A note's name is its index as text, so looking up the name "3" finds the third note.
    TCFString GetElementName() override { return TCFString::Int(fIndex); }
    // Two requests for the same note give two separate objects, so identity is the item plus the
    // index and not the address. The dynamic_cast yields null for a null pointer or another class,
    // which then compares as unequal.
    bool EqualObject(CAppleEventObject* other) override {
        auto* note = dynamic_cast<TestNote*>(other);
        return note && note->fItem == fItem && note->fIndex == fIndex;
    }

private:
    CAppleEventObject* fItem;
    long fIndex;
};

// A permanent element of the application, found by name or index. It holds a fixed number of notes
// and one property of its own that can be both read and set, while everything else goes to the
// generic object.
class TestItem : public CAppleEventObject {
public:
    TestItem(CAppleEventObject* application, const char* name, long notes)
        : CAppleEventObject(false), fApplication(application), fName(Text(name)), fNotes(notes) {}

    CAppleEventObject* GetContainer() override { return fApplication; }
    DescType GetClassID() override { return kItemClass; }
    DescType GetDefaultType() override { return typeObjectSpecifier; }
    TCFString GetElementName() override { return fName; }
    void CountObjects(DescType elementClass, long* count) override {
        if (elementClass != kNoteClass) CAppleEventObject::CountObjects(elementClass, count);
        *count = fNotes;
    }
    void GetElementByIndex(DescType elementClass, long index, AEDesc* token) override {
        if (elementClass != kNoteClass) CAppleEventObject::GetElementByIndex(elementClass, index, token);
        // Makes a new note for each request and keeps no pointer to it. The token carries it from
        // here, and it is deleted along with its token or event.
        auto* note = new TestNote(this, index);
        note->MakeToken(token);
    }
    void AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType keyForm,
                      const AEDesc* keyData, AEDesc* token, long refCon) override {
        // The property 'valu' is unknown to the generic object, so the item makes the CProperty
        // itself, with itself as the owner. Reading or setting that property then comes back to
        // the two methods below. Other keys take the generic route.
        if (desiredClass == cProperty && GetProperty(keyData) == kValueProperty) {
            (new CProperty(this, kValueProperty, typeSInt32))->MakeToken(token);
            return;
        }
        CAppleEventObject::AccessObject(desiredClass, container, containerClass, keyForm, keyData, token, refCon);
    }
    // Answers 'valu' as a long whatever type was requested; other properties are left to the
    // generic object.
    void DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) override {
        if (property == kValueProperty)
            CreateLongDesc(typeSInt32, value, result);
        else
            CAppleEventObject::DoPropertyGetDataEvent(property, requestedType, result);
    }
    void DoPropertySetDataEvent(DescType property, const AEDesc* data) override {
        if (property != kValueProperty) CAppleEventObject::DoPropertySetDataEvent(property, data);
        value = GetDescLong(data);
    }
    // Creates no element. It records which class was asked for and at which position, so that a
    // test can read both afterwards. GetInsertionLoc also fills in a token, which is not needed
    // here and is disposed of at once.
    void DoCreateElementEvent(CAppleEvent* event, AEDesc*) override {
        event->GetRequiredParamPtr(keyAEObjectClass, typeType, sizeof createdClass, &createdClass);
        AEDesc token;
        AEInitializeDesc(&token);
        event->GetInsertionLoc(true, &token, &createdAt);
        AEDisposeDesc(&token);
    }

    // Public so that a test can compare what a set-data event stored without sending a second
    // event to read it.
    long value = 0;
    DescType createdClass = 0;
    DescType createdAt = 0;

private:
    CAppleEventObject* fApplication;
    TCFString fName;
    long fNotes;
};

// Items "one" to "five" by default; notes the events it handles itself.
class TestApplication : public CAppleEventObject {
public:
    // The root of the tree: it has no container, and a null descriptor stands for it in
    // specifiers.
    TestApplication() : CAppleEventObject(false) {}

    // The new item goes to the end, so its index is the number of items after the call.
    void AddItem(const char* name, long notes = 3) {
        items.push_back(std::make_unique<TestItem>(this, name, notes));
    }
    // Indexes count from 1, so Item(1) is items[0]. at() throws std::out_of_range for 0, which
    // wraps to a huge size_t, and for anything past the end.
    TestItem* Item(long index) { return items.at(size_t(index - 1)).get(); }

    CAppleEventObject* GetContainer() override { return nullptr; }
    DescType GetClassID() override { return cApplication; }
    DescType GetDefaultType() override { return typeNull; }
    CAppleEventObject* GetSelection() override { return selection; }
    void CountObjects(DescType elementClass, long* count) override {
        if (elementClass == cDocument)
            *count = document ? 1 : 0;
        else if (elementClass == kItemClass)
            *count = long(items.size());
        else
            CAppleEventObject::CountObjects(elementClass, count);
    }
    // A document is offered at index 1 while one is set. Without one, or at another index, the
    // request falls through to the generic object.
    void GetElementByIndex(DescType elementClass, long index, AEDesc* token) override {
        if (elementClass == cDocument && document && index == 1)
            document->MakeToken(token);
        else if (elementClass == kItemClass)
            Item(index)->MakeToken(token);
        else
            CAppleEventObject::GetElementByIndex(elementClass, index, token);
    }
    // The ID is noted before the event is passed on, so the list also holds events that the
    // generic object then refuses. Events of the core class are accepted by being noted, with no
    // further handling.
    void DoAppleEvent(CAppleEvent* event, AEDesc* result) override {
        handled.push_back(event->GetEventID());
        if (event->GetEventClass() != kCoreEventClass) CAppleEventObject::DoAppleEvent(event, result);
    }

    // Owned through pointers, so an item keeps its address when the vector grows. Shrinking the
    // vector deletes the items cut off.
    std::vector<std::unique_ptr<TestItem>> items;
    std::vector<AEEventID> handled;
    // Not owned; it may point to an item or to the application itself.
    CAppleEventObject* selection = nullptr;
    // Document 1, when there is one.
    CAppleEventObject* document = nullptr;
};

// A text value as UTF-8; a list of texts joined by ",".
inline std::string DescText(const AEDesc& desc) {
    if (desc.descriptorType == typeAEList) {
        long count = 0;
        EXPECT_EQ(AECountItems(&desc, &count), noErr);
        std::string joined;
        for (long i = 1; i <= count; ++i) {
            AEDesc item;
            AEKeyword key;
            // Positions in a descriptor list count from 1. The wild card fetches the item in its
            // own type, which keeps inner lists recognisable. The result is a copy that must be
            // disposed of.
            EXPECT_EQ(AEGetNthDesc(&desc, i, typeWildCard, &key, &item), noErr);
            joined += (i > 1 ? "," : "") + DescText(item);
            AEDisposeDesc(&item);
        }
        return joined;
    }
    return Utf8(CAppleEventObject::GetDescTCFString(&desc));
}

// The base of the object model's tests. SetUp builds the tree and makes it the application object;
// the static helpers build specifiers that take over their parts, so calls can be nested without
// cleanup; Send runs a request and leaves its reply in fReply for Answer, AnswerText and ErrorText
// to read.
class ObjectModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        // Handlers and accessors belong to the process and not to a test, so they are cleared
        // before setting up and again in TearDown. Otherwise one test could see another's
        // installations.
        AEResetManagerForTesting();
        ASSERT_EQ(AEObjectInit(), noErr);
        InstallHandlers();
        // The order fixes the indexes that the tests rely on: "one" is 1 and "five" is 5.
        for (const char* name : {"one", "two", "three", "four", "five"}) fApp.AddItem(name);
        CAppleEventObject::SetApplicationObject(&fApp);
        fReply = NewReply();
    }
    // The application object is unset while fApp still exists, because the pointer set in SetUp
    // would outlive this fixture otherwise.
    void TearDown() override {
        AEDisposeDesc(&fReply);
        CAppleEventObject::SetApplicationObject(nullptr);
        AEResetManagerForTesting();
        CloseResFile(fResources);
    }

    // Returns void because the ASSERT macros used in it need that.
    static void InstallHandlers() {
        using H = CAppleEventObject;
        for (AEEventID id : {kAEClone, kAECountElements, kAEGetData, kAEGetDataSize, kAEMove, kAESetData})
            ASSERT_EQ(AEInstallEventHandler(kAECoreSuite, id, H::GenericResultHandler, 0, false), noErr);
        ASSERT_EQ(AEInstallEventHandler(kAECoreSuite, kAECreateElement, H::GenericInsertionHandler, 0, false),
                  noErr);
        ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEOpenApplication, H::GenericAppHandler, 0, false), noErr);
        // Wild cards for both the wanted class and the container type send every resolving step to
        // one accessor.
        ASSERT_EQ(AEInstallObjectAccessor(typeWildCard, typeWildCard, H::MyAccessObject, 0, false), noErr);
        // The null is the place of the token disposal callback; without one the platform disposes
        // of tokens as plain descriptors.
        ASSERT_EQ(AESetObjectCallbacks(H::MyCompareObjects, H::MyCountObjects, nullptr, H::MyGetMarkToken,
                                       H::MyMarkObject, H::MyAdjustMarks, H::MyGetErrDesc),
                  noErr);
    }

    // --- Building events and specifiers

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
    static AppleEvent NewReply() { return NewEvent(kCoreEventClass, kAEAnswer); }

    // AECreateDesc copies the bytes, which is why the helpers below can pass the address of a
    // parameter.
    static AEDesc Desc(DescType type, const void* data, Size size) {
        AEDesc desc;
        EXPECT_EQ(AECreateDesc(type, data, size, &desc), noErr);
        return desc;
    }
    static AEDesc Long(SInt32 value) { return Desc(typeSInt32, &value, sizeof value); }
    static AEDesc Code(DescType type, FourCharCode code) { return Desc(type, &code, sizeof code); }
    // The length leaves out the terminating zero, since a text descriptor carries its own size.
    static AEDesc CText(const char* text) { return Desc(typeChar, text, Size(strlen(text))); }

    // The element of class of container (null: the application) by form and
    // key; takes over container and key.
    static AEDesc Specifier(DescType elementClass, DescType form, AEDesc key, AEDesc* container = nullptr) {
        AEDesc none, spec;
        AEInitializeDesc(&none);
        // The true argument makes CreateObjSpecifier dispose of its inputs, which is how the key
        // and container are taken over. A null descriptor as container means the application. A
        // descriptor passed in must not be used again: a second request needs a newly built one.
        EXPECT_EQ(CreateObjSpecifier(elementClass, container ? container : &none, form, &key, true, &spec), noErr);
        return spec;
    }
    static AEDesc ItemAt(AEDesc key) { return Specifier(kItemClass, formAbsolutePosition, key); }
    // Takes the container by value so that calls nest, as in PropertyOf(pName, ItemAt(Long(1))),
    // with just the outermost specifier left to hand over.
    static AEDesc PropertyOf(DescType property, AEDesc container) {
        return Specifier(cProperty, formPropertyID, Code(typeType, property), &container);
    }

    // --- Handling

    // A 'core' event on the direct object through the result handler; the
    // reply is left in fReply.
    OSErr Send(AEEventID eventID, AEDesc direct, AEDesc* requestedType = nullptr) {
        AppleEvent event = NewEvent(kAECoreSuite, eventID);
        EXPECT_EQ(AEPutParamDesc(&event, keyDirectObject, &direct), noErr);
        if (requestedType) {
            // A requested type is optional, and the sender says so.
            EXPECT_EQ(AEPutParamDesc(&event, keyAERequestedType, requestedType), noErr);
            AEDescList optional;
            AEKeyword key = keyAERequestedType;
            EXPECT_EQ(AECreateList(nullptr, 0, false, &optional), noErr);
            EXPECT_EQ(AEPutPtr(&optional, 0, typeKeyword, &key, sizeof key), noErr);
            EXPECT_EQ(AEPutAttributeDesc(&event, keyOptionalKeywordAttr, &optional), noErr);
            AEDisposeDesc(&optional);
        }
        AEDisposeDesc(&direct);
        // The old reply goes first, so the answer or error text read later belongs to the latest
        // request and not to an earlier one.
        AEDisposeDesc(&fReply);
        fReply = NewReply();
        OSErr err = CAppleEventObject::GenericResultHandler(&event, &fReply, 0);
        AEDisposeDesc(&event);
        return err;
    }
    OSErr GetData(AEDesc direct, AEDesc* requestedType = nullptr) { return Send(kAEGetData, direct, requestedType); }

    // The reply's '----' in its own type.
    AEDesc Answer() {
        AEDesc answer;
        AEInitializeDesc(&answer);
        EXPECT_EQ(AEGetParamDesc(&fReply, keyDirectObject, typeWildCard, &answer), noErr);
        return answer;
    }
    // The reply's '----' as text (also from a list of texts, joined by ",").
    std::string AnswerText() {
        AEDesc answer = Answer();
        std::string text = DescText(answer);
        AEDisposeDesc(&answer);
        return text;
    }
    // The reply's 'errs', empty when it has none.
    std::string ErrorText() {
        char text[256] = {};
        DescType type;
        Size size = 0;
        if (AEGetParamPtr(&fReply, keyErrorString, typeChar, &type, text, 255, &size) != noErr) return "";
        return std::string(text, size_t(size));
    }

    TestApplication fApp;
    // Starts as a null descriptor because TearDown also runs when SetUp stops early, and it
    // disposes of the reply in either case.
    AppleEvent fReply = {typeNull, nullptr};
    short fResources = -1;
};

} // namespace objectmodel
