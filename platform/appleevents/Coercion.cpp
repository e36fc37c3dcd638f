// Coercion: installed handlers first, then the built-in coercions of records,
// lists, files and plain values.
#include "appleevents/AEInternal.h"

#include <new>
#include <vector>

using namespace ae_internal;

// Converts a descriptor from one type to another. AECoercePtr wraps raw bytes in a temporary
// descriptor and hands it to AECoerceDesc, which copies when no change is needed, else asks an
// installed handler and falls back on the built-in conversions when none matches. Handlers sit in
// one process-wide table, used without locking. The result is overwritten without being freed, so
// it must hold nothing the caller still owns and must not be the source itself; after a failed
// conversion it is a null descriptor.
struct OpaqueAECoercionHandlerUPP {};

namespace {

struct CoercionHandler {
    DescType fromType;
    DescType toType;
    AECoercionHandlerUPP handler;
    SRefCon refCon;
    // Decides which of two signatures the stored pointer is cast back to, so it must agree with
    // the New...UPP call that made the handler.
    bool fromTypeIsDesc;
};

// Built on first use, so installing works even during static initialisation. Installing or
// removing can move or drop entries, so pointers from FindHandler do not outlast a change to the
// table.
std::vector<CoercionHandler>& Handlers() {
    static std::vector<CoercionHandler> handlers;
    return handlers;
}

CoercionHandler* FindHandler(DescType fromType, DescType toType) {
    for (CoercionHandler& entry : Handlers())
        if (entry.fromType == fromType && entry.toType == toType) return &entry;
    return nullptr;
}

// The exact pair wins over a wildcard source, whichever was installed first. A wildcard target is
// not looked up.
const CoercionHandler* HandlerFor(DescType fromType, DescType toType) {
    if (const CoercionHandler* exact = FindHandler(fromType, toType)) return exact;
    return FindHandler(typeWildCard, toType);
}

OSErr CallHandler(const CoercionHandler& entry, const AEDesc* from, DescType toType, AEDesc* result) {
    if (entry.fromTypeIsDesc) {
        // All fields are read from the entry before the handler runs, so a handler may itself
        // install or remove handlers.
        auto proc = reinterpret_cast<AECoerceDescProcPtr>(entry.handler);
        return proc(from, toType, entry.refCon, result);
    }
    const std::vector<UInt8>* bytes = BytesOf(from);
    // Lists, records and events have no plain bytes to point at, so a pointer handler cannot serve
    // them. A null descriptor does pass, with size 0.
    if (!bytes) return errAECoercionFail;
    auto proc = reinterpret_cast<AECoercePtrProcPtr>(entry.handler);
    return proc(from->descriptorType, bytes->data(), Size(bytes->size()), toType, entry.refCon, result);
}

// A record-like descriptor becomes a record and a record any record-like
// type: the items stay, the type changes.
OSErr Retype(const AEDesc* from, DescType toType, AEDesc* result) {
    OSErr err = AEDuplicateDesc(from, result);
    if (err == noErr) result->descriptorType = toType;
    return err;
}

OSErr BuiltIn(const AEDesc* from, DescType toType, AEDesc* result) {
    DescType fromType = from->descriptorType;
    if (HasKind(from, AEDescStorage::Kind::kRecord)) {
        // One side must be the plain record type: a custom record type becomes typeAERecord or the
        // reverse, but one custom type does not turn directly into another.
        if (toType == typeAERecord || fromType == typeAERecord) return Retype(from, toType, result);
        return errAECoercionFail;
    }
    if (HasKind(from, AEDescStorage::Kind::kList)) return CoerceListToGeometry(from, toType, result);
    const std::vector<UInt8>* bytes = BytesOf(from);
    // Event storage ends here, being neither record, list nor bytes.
    if (!bytes) return errAECoercionFail;
    if (IsFileType(fromType) && IsFileType(toType))
        return CoerceFile(fromType, bytes->data(), Size(bytes->size()), toType, result);
    // Plain data headed for a list stops here, so a value that is neither point nor rectangle
    // fails instead of becoming a one-item list.
    if (toType == typeAEList) return CoerceGeometryToList(fromType, bytes->data(), Size(bytes->size()), result);
    return CoerceValue(fromType, bytes->data(), Size(bytes->size()), toType, result);
}

} // namespace

OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result) {
    if (!theAEDesc || !result) return paramErr;
    AEInitializeDesc(result);
    // Tested before the table, so a handler installed from a type to itself is not called by this
    // route.
    if (toType == typeWildCard || toType == typeBest || toType == theAEDesc->descriptorType)
        return AEDuplicateDesc(theAEDesc, result);
    OSErr err = errAECoercionFail;
    if (const CoercionHandler* entry = HandlerFor(theAEDesc->descriptorType, toType)) {
        // The handler's own failure stands: it was asked in place of ours.
        err = CallHandler(*entry, theAEDesc, toType, result);
    } else {
        err = BuiltIn(theAEDesc, toType, result);
    }
    // A handler may fail after partly filling the result; this frees that and leaves a null
    // descriptor.
    if (err != noErr) AEDisposeDesc(result);
    return err;
}

OSErr AECoercePtr(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType, AEDesc* result) {
    if (!result) return paramErr;
    AEInitializeDesc(result);
    AEDesc from;
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &from);
    if (err != noErr) return err;
    err = AECoerceDesc(&from, toType, result);
    AEDisposeDesc(&from);
    return err;
}

AECoercionHandlerUPP NewAECoerceDescUPP(AECoerceDescProcPtr userRoutine) {
    return reinterpret_cast<AECoercionHandlerUPP>(userRoutine);
}

AECoercionHandlerUPP NewAECoercePtrUPP(AECoercePtrProcPtr userRoutine) {
    return reinterpret_cast<AECoercionHandlerUPP>(userRoutine);
}

// The UPP is just the routine's address recast, so there is nothing to free.
void DisposeAECoerceDescUPP(AECoercionHandlerUPP) {}
void DisposeAECoercePtrUPP(AECoercionHandlerUPP) {}

OSErr AEInstallCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerUPP handler,
                               SRefCon handlerRefcon, Boolean fromTypeIsDesc, Boolean) {
    if (!handler) return paramErr;
    // Replacing in place keeps one entry per pair, which is why FindHandler can stop at its first
    // match.
    if (CoercionHandler* existing = FindHandler(fromType, toType)) {
        *existing = {fromType, toType, handler, handlerRefcon, fromTypeIsDesc != 0};
        return noErr;
    }
    try {
        Handlers().push_back({fromType, toType, handler, handlerRefcon, fromTypeIsDesc != 0});
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// The handler must match as well as the pair, so code whose handler was replaced cannot remove its
// successor.
OSErr AERemoveCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerUPP handler, Boolean) {
    std::vector<CoercionHandler>& handlers = Handlers();
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        if (it->fromType == fromType && it->toType == toType && it->handler == handler) {
            handlers.erase(it);
            return noErr;
        }
    }
    return errAEHandlerNotFound;
}

OSErr AEGetCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerUPP* handler,
                           SRefCon* handlerRefcon, Boolean* fromTypeIsDesc, Boolean) {
    const CoercionHandler* entry = FindHandler(fromType, toType);
    if (!entry) return errAEHandlerNotFound;
    if (handler) *handler = entry->handler;
    if (handlerRefcon) *handlerRefcon = entry->refCon;
    if (fromTypeIsDesc) *fromTypeIsDesc = entry->fromTypeIsDesc;
    return noErr;
}

namespace ae_internal {

void ResetCoercionHandlers() { Handlers().clear(); }

} // namespace ae_internal
