// Apple events: creation, parameters (with the tracking of those left
// unread) and attributes.
#include "appleevents/AEInternal.h"
#include "appleevents/AppleEvents.h"

#include <algorithm>
#include <cstring>

using namespace ae_internal;
using Item = AEDescStorage::Item;

namespace {

// Builds Apple events and gives access to their two keyed lists, parameters in Items and
// attributes in Attributes. Calls on an existing event pass through EventStorage, which turns away
// anything that is not one. Putting a parameter marks its key unread, and a successful get or
// delete marks it read; the missed-keyword attribute is worked out from those marks on request.
// Attribute calls leave the marks alone. Automatic return ids come from a process-wide counter
// used without locking.
AEReturnID NextReturnID() {
    static AEReturnID last = 0;
    // Ids run from 1 to 32767 and then start again at 1, so a generated id is never 0 or negative,
    // but it can repeat in a long run.
    last = AEReturnID(last >= 0x7FFF ? 1 : last + 1);
    return last;
}

// Expects an event that already has storage; it does not check. The temporary value is freed
// whether or not the put succeeds.
OSErr PutAttr(AppleEvent* event, AEKeyword key, DescType type, const void* data, Size size) {
    AEDesc value;
    OSErr err = AECreateDesc(type, data, size, &value);
    if (err != noErr) return err;
    err = PutKeyed(event->dataHandle->Attributes(), key, &value);
    AEDisposeDesc(&value);
    return err;
}

// Answers paramErr for a null pointer and errAENotAppleEvent for any other kind, records and null
// descriptors included. The storage comes back writable even from a const event, which lets the
// reading calls update the unread marks.
OSErr EventStorage(const AppleEvent* event, AEDescStorage** storage) {
    if (!event) return paramErr;
    if (!HasKind(event, AEDescStorage::Kind::kEvent)) return errAENotAppleEvent;
    *storage = event->dataHandle;
    return noErr;
}

bool IsOptional(const AEDescStorage& event, AEKeyword key) {
    const Item* optional = AEDescStorage::Find(event.Attributes(), keyOptionalKeywordAttr);
    const std::vector<Item>* keys = optional ? ItemsOf(&optional->desc) : nullptr;
    // Without the attribute, or when it holds plain data instead of a list, no parameter counts as
    // optional.
    if (!keys) return false;
    return std::any_of(keys->begin(), keys->end(), [key](const Item& item) {
        const std::vector<UInt8>* bytes = BytesOf(&item.desc);
        // An entry of any other size cannot be a keyword and is passed over; the entry's type is
        // not looked at.
        if (!bytes || bytes->size() != sizeof(AEKeyword)) return false;
        AEKeyword listed = 0;
        std::memcpy(&listed, bytes->data(), sizeof listed);
        return listed == key;
    });
}

// The 'miss' attribute: the first required parameter never read.
OSErr MissedKeyword(const AEDescStorage& event, AEDesc* result) {
    // The order of UnreadKeys decides which key is reported. With two unread keys, the first of
    // them listed as optional, the second is the answer.
    for (AEKeyword key : event.UnreadKeys()) {
        if (!IsOptional(event, key)) return AECreateDesc(typeKeyword, &key, sizeof key, result);
    }
    // For a handler this is the good outcome: each required parameter has been read.
    return errAEDescNotFound;
}

// Gives the caller a copy to dispose of. On failure the value may not have been written at all, so
// callers must return without disposing of it.
OSErr AttributeDesc(const AEDescStorage& event, AEKeyword key, AEDesc* value) {
    if (key == keyMissedKeywordAttr) return MissedKeyword(event, value);
    const Item* item = AEDescStorage::Find(event.Attributes(), key);
    if (!item) return errAEDescNotFound;
    return AEDuplicateDesc(&item->desc, value);
}

} // namespace

// Each new event starts with the full set of standard attributes, so later code can read them
// without first checking that they were put. A return id other than kAutoGenerateReturnID is
// stored as given.
OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result) {
    if (!result) return paramErr;
    AEInitializeDesc(result);
    if (!MakeDesc(typeAppleEvent, AEDescStorage::Kind::kEvent, result)) return memFullErr;
    if (returnID == kAutoGenerateReturnID) returnID = NextReturnID();
    SInt32 interaction = kAECanInteract;
    Boolean wantsReply = true;
    SInt16 source = kAEUnknownSource;
    AEDesc noAddress;
    AEInitializeDesc(&noAddress);
    // After the first failure the remaining puts are skipped, and the single dispose at the end
    // frees the half-built event.
    OSErr err = PutAttr(result, keyEventClassAttr, typeType, &theAEEventClass, sizeof theAEEventClass);
    if (err == noErr) err = PutAttr(result, keyEventIDAttr, typeType, &theAEEventID, sizeof theAEEventID);
    // Without a target the address attribute is still put, as a null descriptor, so asking for it
    // does not give errAEDescNotFound.
    if (err == noErr) err = PutKeyed(result->dataHandle->Attributes(), keyAddressAttr, target ? target : &noAddress);
    if (err == noErr) err = PutAttr(result, keyReturnIDAttr, typeSInt16, &returnID, sizeof returnID);
    if (err == noErr) err = PutAttr(result, keyTransactionIDAttr, typeSInt32, &transactionID, sizeof transactionID);
    if (err == noErr) err = PutAttr(result, keyInteractLevelAttr, typeSInt32, &interaction, sizeof interaction);
    if (err == noErr) err = PutAttr(result, keyReplyRequestedAttr, typeBoolean, &wantsReply, sizeof wantsReply);
    if (err == noErr) err = PutAttr(result, keyEventSourceAttr, typeSInt16, &source, sizeof source);
    if (err != noErr) AEDisposeDesc(result);
    return err;
}

OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc) {
    AEDescStorage* event = nullptr;
    OSErr err = EventStorage(theAppleEvent, &event);
    if (err != noErr) return err;
    err = PutKeyed(event->Items(), theAEKeyword, theAEDesc);
    // Marked only once the put has worked. Putting a new value under a key that was already read
    // makes it unread again.
    if (err == noErr) event->NoteUnread(theAEKeyword);
    return err;
}

OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                    Size dataSize) {
    AEDesc value;
    // The bytes are wrapped before the event is checked, so bad data is reported ahead of a bad
    // event.
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &value);
    if (err != noErr) return err;
    err = AEPutParamDesc(theAppleEvent, theAEKeyword, &value);
    AEDisposeDesc(&value);
    return err;
}

OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                     AEDesc* result) {
    if (!result) return paramErr;
    // Cleared before the event is checked, so the caller can dispose of the result after any later
    // failure.
    AEInitializeDesc(result);
    AEDescStorage* event = nullptr;
    OSErr err = EventStorage(theAppleEvent, &event);
    if (err != noErr) return err;
    err = GetKeyed(event->Items(), theAEKeyword, desiredType, result);
    // A failed get, such as one whose coercion is refused, does not count as reading: the
    // parameter can still be reported as missed.
    if (err == noErr) event->NoteRead(theAEKeyword);
    return err;
}

OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                    DescType* actualType, void* dataPtr, Size maximumSize, Size* actualSize) {
    AEDescStorage* event = nullptr;
    OSErr err = EventStorage(theAppleEvent, &event);
    if (err != noErr) return err;
    const Item* item = AEDescStorage::Find(event->Items(), theAEKeyword);
    if (!item) return errAEDescNotFound;
    err = CopyOut(item->desc, desiredType, actualType, dataPtr, maximumSize, actualSize);
    // As in AEGetParamDesc, the mark changes only when the data was delivered.
    if (err == noErr) event->NoteRead(theAEKeyword);
    return err;
}

// Reports the stored type and size without coercion. Looking at the size is not reading, so the
// parameter stays unread. Either output may be null.
OSErr AESizeOfParam(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize) {
    AEDescStorage* event = nullptr;
    OSErr err = EventStorage(theAppleEvent, &event);
    if (err != noErr) return err;
    const Item* item = AEDescStorage::Find(event->Items(), theAEKeyword);
    if (!item) return errAEDescNotFound;
    if (typeCode) *typeCode = item->desc.descriptorType;
    if (dataSize) *dataSize = AEGetDescDataSize(&item->desc);
    return noErr;
}

OSErr AEDeleteParam(AppleEvent* theAppleEvent, AEKeyword theAEKeyword) {
    AEDescStorage* event = nullptr;
    OSErr err = EventStorage(theAppleEvent, &event);
    if (err != noErr) return err;
    err = AEDeleteKeyDesc(theAppleEvent, theAEKeyword);
    // A deleted parameter must not go on being reported as missed, so its key leaves the unread
    // ones.
    if (err == noErr) event->NoteRead(theAEKeyword);
    return err;
}

OSErr AEGetAttributeDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                         AEDesc* result) {
    if (!result) return paramErr;
    AEInitializeDesc(result);
    AEDescStorage* event = nullptr;
    OSErr err = EventStorage(theAppleEvent, &event);
    if (err != noErr) return err;
    AEDesc value;
    err = AttributeDesc(*event, theAEKeyword, &value);
    // The value may be unset here, so it is not disposed of.
    if (err != noErr) return err;
    // The value is a private copy, so coercing it leaves the stored attribute with its own type.
    err = AECoerceDesc(&value, desiredType, result);
    AEDisposeDesc(&value);
    return err;
}

// Asking for the missed keyword here changes no marks, so repeating the question gives the same
// answer until a parameter is put, read or deleted.
OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    AEDescStorage* event = nullptr;
    OSErr err = EventStorage(theAppleEvent, &event);
    if (err != noErr) return err;
    AEDesc value;
    err = AttributeDesc(*event, theAEKeyword, &value);
    if (err != noErr) return err;
    err = CopyOut(value, desiredType, typeCode, dataPtr, maximumSize, actualSize);
    AEDisposeDesc(&value);
    return err;
}

OSErr AESizeOfAttribute(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode,
                        Size* dataSize) {
    AEDescStorage* event = nullptr;
    OSErr err = EventStorage(theAppleEvent, &event);
    if (err != noErr) return err;
    AEDesc value;
    // Going through AttributeDesc rather than the stored list lets the computed missed keyword be
    // measured too, as a typeKeyword of sizeof(AEKeyword) bytes.
    err = AttributeDesc(*event, theAEKeyword, &value);
    if (err != noErr) return err;
    if (typeCode) *typeCode = value.descriptorType;
    if (dataSize) *dataSize = AEGetDescDataSize(&value);
    AEDisposeDesc(&value);
    return noErr;
}

OSErr AEPutAttributeDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc) {
    AEDescStorage* event = nullptr;
    OSErr err = EventStorage(theAppleEvent, &event);
    if (err != noErr) return err;
    // What is missed is worked out from the parameters, never stored.
    if (theAEKeyword == keyMissedKeywordAttr) return errAENotModifiable;
    return PutKeyed(event->Attributes(), theAEKeyword, theAEDesc);
}

OSErr AEPutAttributePtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode,
                        const void* dataPtr, Size dataSize) {
    AEDesc value;
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &value);
    if (err != noErr) return err;
    // Goes through AEPutAttributeDesc so that its refusal of the missed keyword holds here too.
    err = AEPutAttributeDesc(theAppleEvent, theAEKeyword, &value);
    AEDisposeDesc(&value);
    return err;
}
