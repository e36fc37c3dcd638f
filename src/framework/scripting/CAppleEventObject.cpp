// CAppleEventObject: the live list and the event markers, the default answers
// of a scriptable object to events and generic properties, and how an object
// describes itself.
#include "src/framework/scripting/CAppleEventObject.h"

#include "appleevents/AEObjects.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CWatchDesc.h"

// Objects join at the head, so whatever is created while an event is handled lies in front of that
// event's marker. Ending the event relies on this order.
CAppleEventObject* CAppleEventObject::sListHead = nullptr;
// Only the entries below sEventDepth mean anything. A null marker stands for the end of the list:
// either nothing was live when the event began, or every older object has gone since.
CAppleEventObject* CAppleEventObject::sMarkers[kMaxEventDepth] = {};
short CAppleEventObject::sEventDepth = 0;
long CAppleEventObject::sNextElementID = 0;
CAppleEventObject* CAppleEventObject::sApplication = nullptr;
CAppleEventObject::EventPackager CAppleEventObject::sPackager = nullptr;

// --- Lifetime

CAppleEventObject::CAppleEventObject(bool temporary) : fElementID(sNextElementID++), fTemporary(temporary) {
    LinkObject();
}

CAppleEventObject::~CAppleEventObject() {
    DelinkObject();
    // Without this, a 'null' token and the root test in MakeSelfSpecifier would still refer to the
    // destroyed object.
    if (sApplication == this) sApplication = nullptr;
}

void CAppleEventObject::LinkObject() {
    fPrevious = nullptr;
    fNext = sListHead;
    if (sListHead) sListHead->fPrevious = this;
    sListHead = this;
}

void CAppleEventObject::DelinkObject() {
    // Must come first: it moves markers to fNext, which is cleared below.
    DestackObject();
    // A null fPrevious alone does not prove that this object is the head. An object already taken
    // out has null links too, and the second test keeps a repeated call from emptying the list.
    if (fPrevious)
        fPrevious->fNext = fNext;
    else if (sListHead == this)
        sListHead = fNext;
    if (fNext) fNext->fPrevious = fPrevious;
    fNext = fPrevious = nullptr;
}

// With C, B, A live and B as marker, deleting B makes A the marker, so the walk at the event's end
// still stops before A. Left pointing at B, the marker would never be met and the walk would run
// on into older objects. Nested events may share one marker, so the loop does not stop at the
// first match.
void CAppleEventObject::DestackObject() {
    for (short i = 0; i < sEventDepth; ++i)
        if (sMarkers[i] == this) sMarkers[i] = fNext;
}

// The caller must not touch the object after this call, since it may be gone.
void CAppleEventObject::DeleteObject() {
    if (fTemporary) delete this;
}

void CAppleEventObject::SetApplicationObject(CAppleEventObject* application) {
    sApplication = application;
}

void CAppleEventObject::SetEventPackager(EventPackager packager) {
    sPackager = packager;
}

// --- Events being handled

void CAppleEventObject::BeginEvent() {
    // Tested before the push, because a fourth nested event would write past the three markers.
    if (sEventDepth >= kMaxEventDepth) FailEvent();
    sMarkers[sEventDepth++] = sListHead;
}

// A call with no event begun does nothing. The walk is started through the newest live object, as
// DoEndEvent is virtual.
void CAppleEventObject::EndEvent() {
    if (sEventDepth == 0) return;
    CAppleEventObject* marker = sMarkers[--sEventDepth];
    if (sListHead) sListHead->DoEndEvent(marker);
}

// The object this runs on is usually the first one offered deletion, so after the head is read the
// loop uses locals only and no member of this. Permanent objects in front of the marker are passed
// over and stay linked.
void CAppleEventObject::DoEndEvent(CAppleEventObject* marker) {
    CAppleEventObject* object = sListHead;
    while (object && object != marker) {
        // Read before DeleteObject, which may free the object holding the link.
        CAppleEventObject* next = object->fNext;
        object->DeleteObject();
        object = next;
    }
}

// --- Events

void CAppleEventObject::DoAppleEvent(CAppleEvent* event, AEDesc* result) {
    using Operation = void (CAppleEventObject::*)(CAppleEvent*, AEDesc*);
    struct Entry {
        AEEventClass eventClass;
        AEEventID eventID;
        Operation operation;
    };
    // The entries point to virtual methods, so a call through them reaches the subclass's
    // override. Class and id must both match.
    static constexpr Entry kOperations[] = {
        {kAECoreSuite, kAEClone, &CAppleEventObject::DoCloneEvent},
        {kAECoreSuite, kAECountElements, &CAppleEventObject::DoCountElementsEvent},
        {kAECoreSuite, kAECreateElement, &CAppleEventObject::DoCreateElementEvent},
        {kAECoreSuite, kAEDelete, &CAppleEventObject::DoDeleteEvent},
        {kAECoreSuite, kAEGetData, &CAppleEventObject::DoGetDataEvent},
        {kAECoreSuite, kAEGetDataSize, &CAppleEventObject::DoGetDataSizeEvent},
        {kAECoreSuite, kAEMove, &CAppleEventObject::DoMoveEvent},
        {kAECoreSuite, kAESetData, &CAppleEventObject::DoSetDataEvent},
        {kAEMiscStandards, kAECut, &CAppleEventObject::DoCutEvent},
        {kAEMiscStandards, kAECopy, &CAppleEventObject::DoCopyEvent},
        {kAEMiscStandards, kAEPaste, &CAppleEventObject::DoPasteEvent},
        {kAEMiscStandards, kAEIsUniform, &CAppleEventObject::DoIsUniformEvent},
    };
    for (const Entry& entry : kOperations)
        if (entry.eventClass == event->GetEventClass() && entry.eventID == event->GetEventID()) {
            (this->*entry.operation)(event, result);
            return;
        }
    FailEvent();
}

void CAppleEventObject::DoCloneEvent(CAppleEvent*, AEDesc*) {
    FailEvent();
}

void CAppleEventObject::DoCountElementsEvent(CAppleEvent* event, AEDesc* result) {
    DescType elementClass = 0;
    event->GetRequiredParamPtr(keyAEObjectClass, typeType, sizeof elementClass, &elementClass);
    // Has to follow the read of the class above, which would otherwise itself count as an unread
    // required parameter.
    event->FailMoreRequiredParams();
    long count = 0;
    CountObjects(elementClass, &count);
    CreateLongDesc(typeSInt32, count, result);
}

void CAppleEventObject::DoCreateElementEvent(CAppleEvent*, AEDesc*) {
    FailEvent();
}

void CAppleEventObject::DoDeleteEvent(CAppleEvent*, AEDesc*) {
    FailEvent();
}

void CAppleEventObject::DoGetDataEvent(CAppleEvent*, AEDesc* result) {
    MakeSelfSpecifier(result);
}

// Builds the whole answer just to measure it, so an override of DoGetDataEvent is measured too. An
// answer holding one 4-byte number gives 4, and the application's null specifier gives 0.
void CAppleEventObject::DoGetDataSizeEvent(CAppleEvent* event, AEDesc* result) {
    DoGetDataEvent(event, result);
    long size = result->descriptorType == typeNull ? 0 : AEGetDescDataSize(result);
    // Releases the measured answer before result is used again for the number.
    AEDisposeDesc(result);
    CreateLongDesc(typeSInt32, size, result);
}

void CAppleEventObject::DoMoveEvent(CAppleEvent*, AEDesc*) {
    FailEvent();
}

void CAppleEventObject::DoSetDataEvent(CAppleEvent*, AEDesc*) {
    FailEvent();
}

void CAppleEventObject::DoCutEvent(CAppleEvent*, AEDesc*) {
    FailEvent();
}

void CAppleEventObject::DoCopyEvent(CAppleEvent*, AEDesc*) {
    FailEvent();
}

void CAppleEventObject::DoPasteEvent(CAppleEvent*, AEDesc*) {
    FailEvent();
}

void CAppleEventObject::DoIsUniformEvent(CAppleEvent*, AEDesc*) {
    FailEvent();
}

// --- Properties

void CAppleEventObject::DoPropertyGetDataEvent(DescType property, const AEDesc*, AEDesc* result) {
    switch (property) {
    case pID:
        CreateLongDesc(typeSInt32, fElementID, result);
        break;
    case pDefaultType:
        CreateLongDesc(typeType, long(GetDefaultType()), result);
        break;
    case pBestType:
        CreateLongDesc(typeType, long(GetBestType()), result);
        break;
    case pClass:
        CreateLongDesc(typeType, long(GetClassID()), result);
        break;
    case pIndex:
        CreateLongDesc(typeSInt32, GetElementIndex(), result);
        break;
    case pName:
        GetElementNameDesc(result);
        break;
    default:
        Fail(errAECantHandleClass);
    }
}

void CAppleEventObject::DoPropertySetDataEvent(DescType, const AEDesc*) {
    FailEvent();
}

// --- Selection and identity

void CAppleEventObject::BecomeSelection() {
    Fail(errAEEventFailed);
}

CAppleEventObject* CAppleEventObject::GetSelection() {
    return nullptr;
}

DescType CAppleEventObject::GetBestType() {
    return GetDefaultType();
}

// Asks the container for its elements one by one until EqualObject accepts one: the third of five
// answers 3, and an object not found among five answers 6. Raises when there is no container. A
// class whose container builds a new object on each access must override EqualObject, since the
// default compares addresses.
long CAppleEventObject::GetElementIndex() {
    CAppleEventObject* container = GetContainer();
    if (!container) FailEvent();
    DescType elementClass = GetClassID();
    long count = 0;
    container->CountObjects(elementClass, &count);
    for (long i = 1; i <= count; ++i) {
        AEDesc token;
        AEInitializeDesc(&token);
        container->GetElementByIndex(elementClass, i, &token);
        CAppleEventObject* element = TokenToPtr(&token);
        // Compared before the token is released, as that may delete the element.
        bool equal = EqualObject(element);
        // A container that hands out this very object must not delete it.
        if (element == this)
            AEDisposeDesc(&token);
        else
            DisposeToken(&token);
        if (equal) return i;
    }
    return count + 1;
}

// Raises instead of returning a name, so asking for pName fails too unless a subclass overrides
// this or GetElementNameDesc.
TCFString CAppleEventObject::GetElementName() {
    FailEvent();
}

void CAppleEventObject::GetElementNameDesc(AEDesc* result) {
    CreateUnicodeStringDesc(GetElementName(), result);
}

bool CAppleEventObject::EqualObject(CAppleEventObject* other) {
    return other == this;
}

void CAppleEventObject::CompareObjects(DescType comparison, const AEDesc* other, bool otherIsObject, bool* result) {
    // A list token holds several tokens and no object address, so the list test below must precede
    // TokenToPtr; a list compares as unequal.
    if (comparison != kAEEquals || !otherIsObject) FailEvent();
    *result = other->descriptorType != typeAEList && EqualObject(TokenToPtr(other));
}

// --- Marks

void CAppleEventObject::GetMarkToken(DescType, AEDesc*) {
    FailEvent();
}

void CAppleEventObject::MarkObject(const AEDesc*, long) {}

void CAppleEventObject::AdjustMarks(long, long) {}

bool CAppleEventObject::IsMarkObject() {
    return false;
}

// --- Describing itself

void CAppleEventObject::MakeToken(AEDesc* token) {
    // The token carries the address as a CAppleEventObject pointer, the type TokenToPtr hands
    // back. It does not keep the object alive.
    CAppleEventObject* self = this;
    CreateDesc(GetClassID(), &self, sizeof self, token);
}

void CAppleEventObject::MakeSelfDescriptor(DescType* form, AEDesc* keyData) {
    *form = formAbsolutePosition;
    // The index holds only while the container's order stays as it is. Without a container this
    // raises.
    CreateLongDesc(typeSInt32, GetElementIndex(), keyData);
}

// Recurses outwards through the containers and nests their specifiers: for the second window of
// the application, the container is null and the key is index 2. An object without a container
// also gets a null one, but then needs its own MakeSelfDescriptor, as the default raises.
void CAppleEventObject::MakeSelfSpecifier(AEDesc* specifier) {
    // The application is the root every specifier starts from: a null
    // container names it.
    if (this == sApplication) {
        AEInitializeDesc(specifier);
        return;
    }
    AEDesc container, keyData;
    // Both are made null before the watchers take them, so a failure raised halfway finds valid
    // descriptors.
    AEInitializeDesc(&container);
    AEInitializeDesc(&keyData);
    CWatchDesc watchContainer(container);
    CWatchDesc watchKey(keyData);
    if (CAppleEventObject* owner = GetContainer()) owner->MakeSelfSpecifier(&container);
    DescType form = 0;
    MakeSelfDescriptor(&form, &keyData);
    // The false keeps CreateObjSpecifier from disposing of container and keyData, which the
    // watchers hold.
    FailOSErr(CreateObjSpecifier(GetClassID(), &container, form, &keyData, false, specifier));
}
