/*
 * Wraps one Apple event and its reply: reads parameters and attributes with their type and size
 * checked, and resolves the direct object and the insertion location into tokens it keeps until it
 * is destroyed. Events nest: currentEvent is the innermost and fPreviousEvent links to the one
 * around it, so they must be destroyed in the reverse order of their construction. BeginEvent and
 * EndEvent of CAppleEventObject bracket that life, and the tokens must go before EndEvent. Apart
 * from RequestInteraction, which returns its status, failures go to Fail.
 */
#include "src/framework/scripting/CAppleEvent.h"

#include "appleevents/AEObjects.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/scripting/CAppleEventObject.h"
#include "src/framework/scripting/CWatchDesc.h"

#include <vector>

CAppleEvent* CAppleEvent::currentEvent = nullptr;

namespace {

// How many list items a value array grows by at a time.
constexpr short kArrayBlock = 8;

bool IsInsertionPosition(DescType position) {
    return position == kAEBefore || position == kAEAfter || position == kAEReplace || position == kAEBeginning ||
           position == kAEEnd;
}

// The switchboard's idle procedure while the program waits for leave to
// interact; nothing to do before the application has one.
Boolean SwitchboardIdle(EventRecord* event, SInt32* sleep, RgnHandle* mouseRgn) {
    if (!gApplication || !gApplication->GetSwitchboard()) return false;
    // The system passes an SInt32 and the idle procedure takes a long, so the value goes through a
    // local and back.
    long ticks = *sleep;
    Boolean cancel = sAppleEventIdleProc(event, &ticks, mouseRgn);
    *sleep = static_cast<SInt32>(ticks);
    return cancel;
}

} // namespace

// Tells an absent parameter from a failed read: noErr gives true, errAEDescNotFound gives false,
// and another status goes to Fail.
bool GotParam(OSErr status) {
    if (status == noErr) return true;
    if (status == errAEDescNotFound) return false;
    Fail(status);
}

CAppleEvent::CAppleEvent(const AppleEvent* event, AppleEvent* reply, long refCon) {
    // Outside the try: if BeginEvent refuses the event, currentEvent is unchanged and there is no
    // begun event for EndEvent to end.
    CAppleEventX();
    try {
        IAppleEvent(event, reply, refCon);
    } catch (...) {
        // No destructor runs for a constructor that throws: leave the
        // current event and the object model as they were.
        currentEvent = fPreviousEvent;
        CAppleEventObject::EndEvent();
        throw;
    }
}

void CAppleEvent::CAppleEventX() {
    AEInitializeDesc(&fDirectToken);
    AEInitializeDesc(&fInsertionToken);
    // Refused before it becomes current, so a refused event leaves nothing
    // pointing at it.
    CAppleEventObject::BeginEvent();
    fPreviousEvent = currentEvent;
    currentEvent = this;
}

CAppleEvent::~CAppleEvent() {
    currentEvent = fPreviousEvent;
    // The tokens go before the event ends: ending it deletes the temporary
    // objects they name.
    if (fDirectIsObject)
        CAppleEventObject::DisposeToken(&fDirectToken);
    else
        AEDisposeDesc(&fDirectToken);
    CAppleEventObject::DisposeToken(&fInsertionToken);
    CAppleEventObject::EndEvent();
}

// Both descriptors are kept as pointers, so they must outlive this object. fEvent has to be set
// before the attributes are read, since GetAttributePtr reads from it.
void CAppleEvent::IAppleEvent(const AppleEvent* event, AppleEvent* reply, long refCon) {
    fEvent = event;
    fReply = reply;
    fRefCon = refCon;
    GetAttributePtr(keyEventClassAttr, typeType, sizeof fEventClass, &fEventClass);
    GetAttributePtr(keyEventIDAttr, typeType, sizeof fEventID, &fEventID);
}

// --- Parameters and attributes

void CAppleEvent::GetRequiredParamDesc(AEKeyword key, DescType type, AEDesc* desc) {
    FailOSErr(AEGetParamDesc(fEvent, key, type, desc));
}

void CAppleEvent::GetRequiredParamPtr(AEKeyword key, DescType type, long size, void* data) {
    DescType actualType = 0;
    Size actualSize = 0;
    FailOSErr(AEGetParamPtr(fEvent, key, type, &actualType, data, size, &actualSize));
    // The size must match exactly: when 4 bytes are asked for, a value of 2 fails, and so does one
    // of 8, which would have been cut to fit.
    if (actualSize != size) Fail(errAETypeError);
}

bool CAppleEvent::GetOptionalParamDesc(AEKeyword key, DescType type, AEDesc* desc) {
    return GotParam(AEGetParamDesc(fEvent, key, type, desc));
}

bool CAppleEvent::GetOptionalParamPtr(AEKeyword key, DescType type, long size, void* data) {
    DescType actualType = 0;
    Size actualSize = 0;
    bool got = GotParam(AEGetParamPtr(fEvent, key, type, &actualType, data, size, &actualSize));
    // Only a parameter that is present is checked for size; an absent one just answers false.
    if (got && actualSize != size) Fail(errAETypeError);
    return got;
}

void CAppleEvent::GetAttributeDesc(AEKeyword key, DescType type, AEDesc* desc) {
    FailOSErr(AEGetAttributeDesc(fEvent, key, type, desc));
}

void CAppleEvent::GetAttributePtr(AEKeyword key, DescType type, long size, void* data) {
    DescType actualType = 0;
    Size actualSize = 0;
    FailOSErr(AEGetAttributePtr(fEvent, key, type, &actualType, data, size, &actualSize));
    if (actualSize != size) Fail(errAETypeError);
}

// The Apple Event Manager supplies this attribute while a required parameter is still unread, so
// call this after reading them. Only its presence matters, hence the empty buffer.
bool CAppleEvent::GotRequiredParams() {
    DescType actualType = 0;
    Size actualSize = 0;
    return AEGetAttributePtr(fEvent, keyMissedKeywordAttr, typeWildCard, &actualType, nullptr, 0, &actualSize) ==
           errAEDescNotFound;
}

void CAppleEvent::FailMoreRequiredParams() {
    if (!GotRequiredParams()) Fail(errAEParamMissed);
}

// --- Direct object and insertion location

bool CAppleEvent::GetDirectObject(AEDesc* token) {
    if (fDirectToken.descriptorType == typeNull) {
        AEDesc parameter;
        AEInitializeDesc(&parameter);
        GetRequiredParamDesc(keyDirectObject, typeWildCard, &parameter);
        fDirectIsObject = parameter.descriptorType == typeObjectSpecifier;
        if (fDirectIsObject) {
            CWatchDesc watch(parameter);
            CAppleEventObject::Resolve(&parameter, &fDirectToken);
        } else {
            // The descriptor itself moves into fDirectToken, and the destructor disposes of it, so
            // it must not be disposed of here.
            fDirectToken = parameter;
        }
    }
    FailOSErr(AEDuplicateDesc(&fDirectToken, token));
    return fDirectIsObject;
}

// required matters only while no token is kept. An absent optional location yields a null token
// and leaves fInsertionPosition as it was.
void CAppleEvent::GetInsertionLoc(bool required, AEDesc* token, DescType* position) {
    if (fInsertionToken.descriptorType == typeNull) ResolveInsertionLoc(required);
    FailOSErr(AEDuplicateDesc(&fInsertionToken, token));
    *position = fInsertionPosition;
}

void CAppleEvent::ResolveInsertionLoc(bool required) {
    AEDesc location, record, object, resolved;
    AEInitializeDesc(&location);
    AEInitializeDesc(&record);
    AEInitializeDesc(&object);
    AEInitializeDesc(&resolved);
    OSErr err = AEGetParamDesc(fEvent, keyAEInsertHere, typeInsertionLoc, &location);
    if (required)
        FailOSErr(err);
    else if (!GotParam(err))
        return;
    CWatchDesc watchLocation(location);
    CWatchDesc watchRecord(record);
    CWatchDesc watchObject(object);
    // Coerced to a record so that the object and the position can be read by key.
    FailOSErr(AECoerceDesc(&location, typeAERecord, &record));
    FailOSErr(AEGetKeyDesc(&record, keyAEObject, typeWildCard, &object));
    DescType position = kAEBeginning;
    DescType actualType = 0;
    Size actualSize = 0;
    // A record without a position means the beginning of the object.
    if (!GotParam(AEGetKeyPtr(&record, keyAEPosition, typeEnumerated, &actualType, &position, sizeof position,
                              &actualSize)))
        position = kAEBeginning;
    // A null object is the application, whose token is null too.
    if (object.descriptorType != typeNull) CAppleEventObject::Resolve(&object, &resolved);
    try {
        // An insertion needs one container, so a list or a mark token is refused.
        if (resolved.descriptorType == typeAEList || CAppleEventObject::IsMarkToken(&resolved))
            Fail(errAENotASingleObject);
        if (!IsInsertionPosition(position)) Fail(errAECorruptData);
    } catch (...) {
        // Until the assignment below, resolved belongs to this function alone; a failed check must
        // dispose of it, and the kept token and position stay unchanged.
        CAppleEventObject::DisposeToken(&resolved);
        throw;
    }
    fInsertionToken = resolved;
    fInsertionPosition = position;
}

// --- Lists of values

void CAppleEvent::GetDescList(AEKeyword key, AEDesc* list) {
    GetRequiredParamDesc(key, typeAEList, list);
}

// The caller owns the array returned. Each item must coerce to type with exactly size bytes; one
// that doesn't fails the whole list, and the catch deletes the part already built.
CArray* CAppleEvent::DescListToArray(const AEDesc* list, DescType type, long size) {
    auto* array = new CArray(size, kArrayBlock);
    try {
        long count = 0;
        FailOSErr(AECountItems(list, &count));
        std::vector<char> item(static_cast<size_t>(size));
        // Descriptor lists count from 1 and i is the array index too, so three items land at 1, 2
        // and 3 in their order.
        for (long i = 1; i <= count; ++i) {
            AEKeyword key = 0;
            DescType actualType = 0;
            Size actualSize = 0;
            FailOSErr(AEGetNthPtr(list, i, type, &key, &actualType, item.data(), size, &actualSize));
            if (actualSize != size) Fail(errAETypeError);
            array->InsertAtIndex(item.data(), i);
        }
    } catch (...) {
        delete array;
        throw;
    }
    return array;
}

CArray* CAppleEvent::ExtractFromDescList(AEKeyword key, DescType type, long size) {
    AEDesc list;
    AEInitializeDesc(&list);
    GetDescList(key, &list);
    CWatchDesc watch(list);
    return DescListToArray(&list, type, size);
}

// --- Interaction

OSErr CAppleEvent::RequestInteraction(long timeout) {
    // A grant is reused only while the program is in front; from the background the system is
    // asked again.
    if (!gInBackground && fInteractionGranted) return noErr;
    OSErr err = AEInteractWithUser(static_cast<SInt32>(timeout), fNotification,
                                   fIdleProc ? fIdleProc : SwitchboardIdle);
    // Set only on success, so after a refusal or a timeout the next call asks again.
    if (err == noErr) fInteractionGranted = true;
    return err;
}

bool CAppleEvent::InteractionPermitted(bool canInteract) {
    SInt32 level = 0;
    GetAttributePtr(keyInteractLevelAttr, typeSInt32, sizeof level, &level);
    // kAEAlwaysInteract (0x30) contains the kAECanInteract bit (0x20), so the whole mask is
    // compared. A level of 0x30 gives true, 0x20 gives canInteract, and 0x10 gives false.
    if ((level & kAEAlwaysInteract) == kAEAlwaysInteract) return true;
    return (level & kAECanInteract) && canInteract;
}
