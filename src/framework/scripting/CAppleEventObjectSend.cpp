// CAppleEventObject: events about an object sent to the program itself, so
// that a script recorder sees what the user did.
#include "src/framework/scripting/CAppleEventObject.h"

#include "appleevents/AEObjects.h"
#include "carbon/processes/FrontProcess.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/scripting/CProperty.h"
#include "src/framework/scripting/CWatchDesc.h"

#include <memory>

namespace {

// The program's own address, made once and kept for the program's life.
const AEAddressDesc* SelfAddress() {
    // If making the address raises, the static stays uninitialised and the next call tries again.
    static AEAddressDesc address = [] {
        AEAddressDesc made;
        AEInitializeDesc(&made);
        // A high part of 0 with kCurrentProcess means the calling process, so no real serial
        // number has to be looked up.
        ProcessSerialNumber self{0, kCurrentProcess};
        FailOSErr(AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &made));
        return made;
    }();
    return &address;
}

} // namespace

// Makes an event addressed to the program, with this object's specifier as direct object when
// direct is true. On success the caller owns the event; on failure it is already disposed, which
// lets callers start watching it after this returns.
void CAppleEventObject::MakeEventToThis(AEEventClass eventClass, AEEventID eventID, bool direct,
                                        AppleEvent* event) {
    FailOSErr(AECreateAppleEvent(eventClass, eventID, SelfAddress(), kAutoGenerateReturnID, kAnyTransactionID,
                                 event));
    if (!direct) return;
    try {
        AEDesc specifier;
        AEInitializeDesc(&specifier);
        CWatchDesc watch(specifier);
        MakeSelfSpecifier(&specifier);
        FailOSErr(AEPutParamDesc(event, keyDirectObject, &specifier));
    } catch (...) {
        AEDisposeDesc(event);
        throw;
    }
}

// The reply modes are numbers, not separate flags: kAEQueueReply is 2, and 2 | 1 would give 3,
// which is kAEWaitReply. sendMode must therefore not carry a reply mode that kAENoReply would
// change.
void CAppleEventObject::SendEventNoReply(const AppleEvent* event, AESendMode sendMode) {
    AppleEvent reply;
    AEInitializeDesc(&reply);
    CWatchDesc watch(reply);
    FailOSErr(AESend(event, &reply, sendMode | kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr));
}

void CAppleEventObject::SendEventToThis(AEEventClass eventClass, AEEventID eventID, bool direct,
                                        AESendMode sendMode) {
    AppleEvent event;
    AEInitializeDesc(&event);
    MakeEventToThis(eventClass, eventID, direct, &event);
    CWatchDesc watch(event);
    // The interaction levels share two bits, so this overrides a weaker one from the caller:
    // kAENeverInteract, 0x10 | 0x30, becomes 0x30.
    SendEventNoReply(&event, sendMode | kAEAlwaysInteract);
}

void CAppleEventObject::SendSetPropertyToThis(DescType property, DescType type, const void* data, long size,
                                              AESendMode sendMode) {
    // Made only to describe itself: it goes as soon as the event is made,
    // whether or not an event is being handled.
    auto made = std::make_unique<CProperty>(this, property, type);
    AppleEvent event;
    AEInitializeDesc(&event);
    // Called on the property, not on this object, so the direct object reads as "property of this"
    // and the new value goes in as the data parameter.
    made->MakeEventToThis(kAECoreSuite, kAESetData, true, &event);
    made.reset();
    CWatchDesc watch(event);
    FailOSErr(AEPutParamPtr(&event, keyAEData, type, data, size));
    SendEventNoReply(&event, sendMode | kAEAlwaysInteract);
}

void CAppleEventObject::SendCreateElementToThis(DescType elementClass) {
    AppleEvent event;
    AEInitializeDesc(&event);
    // No direct object: a create event says what to make by class and where to make it by
    // insertion location.
    MakeEventToThis(kAECoreSuite, kAECreateElement, false, &event);
    CWatchDesc watch(event);
    // For the application the location is left out, and InsertionResult sends an event without one
    // to the application anyway.
    if (this != sApplication) {
        AERecord location;
        AEDesc specifier, insertion;
        AEInitializeDesc(&location);
        AEInitializeDesc(&specifier);
        AEInitializeDesc(&insertion);
        CWatchDesc watchLocation(location);
        CWatchDesc watchSpecifier(specifier);
        CWatchDesc watchInsertion(insertion);
        // The true makes a record, which the two keyed entries that follow need.
        FailOSErr(AECreateList(nullptr, 0, true, &location));
        MakeSelfSpecifier(&specifier);
        FailOSErr(AEPutKeyDesc(&location, keyAEObject, &specifier));
        DescType position = kAEBeginning;
        FailOSErr(AEPutKeyPtr(&location, keyAEPosition, typeEnumerated, &position, sizeof position));
        // The record is coerced because an insertion location has its own descriptor type,
        // although its contents are the same object and position.
        FailOSErr(AECoerceDesc(&location, typeInsertionLoc, &insertion));
        FailOSErr(AEPutParamDesc(&event, keyAEInsertHere, &insertion));
    }
    FailOSErr(AEPutParamPtr(&event, keyAEObjectClass, typeType, &elementClass, sizeof elementClass));
    SendEventNoReply(&event, kAEAlwaysInteract);
}
