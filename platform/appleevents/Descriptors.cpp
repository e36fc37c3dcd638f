// Plain descriptors: creation, copies, data and disposal.
#include "appleevents/AEInternal.h"
#include "base/MacErrors.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ae_internal {

// Creates, copies, reads and frees descriptors, each a type code plus a pointer to storage it
// owns. Assigning an AEDesc copies only the pointer, so a second owner has to come from
// AEDuplicateDesc, and one owner must call AEDisposeDesc. AECreateDesc and AEDuplicateDesc
// overwrite their result without freeing it, while AEReplaceDescData frees the old storage. A null
// dataHandle is valid and reads as empty data.
bool MakeDesc(DescType type, AEDescStorage::Kind kind, AEDesc* result) {
    auto* storage = new (std::nothrow) AEDescStorage(kind);
    if (!storage) return false;
    result->descriptorType = type;
    result->dataHandle = storage;
    return true;
}

bool HasKind(const AEDesc* desc, AEDescStorage::Kind kind) {
    return desc && desc->dataHandle && desc->dataHandle->GetKind() == kind;
}

std::vector<AEDescStorage::Item>* ItemsOf(AEDesc* desc) {
    if (!desc || !desc->dataHandle || desc->dataHandle->GetKind() == AEDescStorage::Kind::kData) return nullptr;
    return &desc->dataHandle->Items();
}

const std::vector<AEDescStorage::Item>* ItemsOf(const AEDesc* desc) {
    if (!desc || !desc->dataHandle || desc->dataHandle->GetKind() == AEDescStorage::Kind::kData) return nullptr;
    return &desc->dataHandle->Items();
}

// Tells two cases apart: null means there are no plain bytes to read, while a descriptor without
// storage gives a shared empty vector, static so that its address stays valid.
const std::vector<UInt8>* BytesOf(const AEDesc* desc) {
    static const std::vector<UInt8> kEmpty;
    if (!desc) return nullptr;
    if (!desc->dataHandle) return &kEmpty;
    if (desc->dataHandle->GetKind() != AEDescStorage::Kind::kData) return nullptr;
    return &desc->dataHandle->Bytes();
}

} // namespace ae_internal

using namespace ae_internal;

void AEInitializeDesc(AEDesc* desc) {
    if (!desc) return;
    desc->descriptorType = typeNull;
    desc->dataHandle = nullptr;
}

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
    if (!result) return paramErr;
    AEInitializeDesc(result);
    if (dataSize < 0 || (dataSize > 0 && !dataPtr)) return paramErr;
    // Zero-length data still gets storage, so it differs from a null descriptor in its dataHandle
    // though both have size 0.
    if (!MakeDesc(typeCode, AEDescStorage::Kind::kData, result)) return memFullErr;
    if (dataSize > 0) {
        try {
            const auto* bytes = static_cast<const UInt8*>(dataPtr);
            result->dataHandle->Bytes().assign(bytes, bytes + dataSize);
        } catch (const std::bad_alloc&) {
            AEDisposeDesc(result);
            return memFullErr;
        }
    }
    return noErr;
}

OSErr AEDisposeDesc(AEDesc* theAEDesc) {
    if (!theAEDesc) return paramErr;
    delete theAEDesc->dataHandle;
    // Clearing the pointer makes a second dispose of the same descriptor harmless.
    AEInitializeDesc(theAEDesc);
    return noErr;
}

OSErr AEDuplicateDesc(const AEDesc* theAEDesc, AEDesc* result) {
    if (!theAEDesc || !result) return paramErr;
    AEDesc copy{theAEDesc->descriptorType, nullptr};
    if (theAEDesc->dataHandle) {
        copy.dataHandle = theAEDesc->dataHandle->Clone();
        if (!copy.dataHandle) {
            AEInitializeDesc(result);
            return memFullErr;
        }
    }
    *result = copy;
    return noErr;
}

Size AEGetDescDataSize(const AEDesc* theAEDesc) {
    if (!theAEDesc || !theAEDesc->dataHandle) return 0;
    const AEDescStorage& storage = *theAEDesc->dataHandle;
    if (storage.GetKind() == AEDescStorage::Kind::kData) return Size(storage.Bytes().size());
    // Lists, records and events are flattened in full just to be measured, so the size matches
    // what AEGetDescData copies.
    return Size(storage.Flatten().size());
}

OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize) {
    if (!theAEDesc || maximumSize < 0 || (maximumSize > 0 && !dataPtr)) return paramErr;
    if (!theAEDesc->dataHandle) return noErr;
    const AEDescStorage& storage = *theAEDesc->dataHandle;
    // Declared outside the branch because bytes may point at it until the copy is done.
    std::vector<UInt8> flat;
    const std::vector<UInt8>* bytes = &storage.Bytes();
    if (storage.GetKind() != AEDescStorage::Kind::kData) {
        flat = storage.Flatten();
        bytes = &flat;
    }
    // A short buffer is no error: with 10 bytes stored and a maximumSize of 4, the first 4 are
    // copied and noErr is answered.
    Size count = std::min<Size>(maximumSize, Size(bytes->size()));
    if (count > 0) std::memcpy(dataPtr, bytes->data(), size_t(count));
    return noErr;
}

OSErr AEReplaceDescData(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* theAEDesc) {
    if (!theAEDesc) return paramErr;
    AEDesc fresh;
    // The new value is built before the old is freed, so a failure leaves the descriptor as it
    // was, and dataPtr may point into the descriptor's own bytes.
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &fresh);
    if (err != noErr) return err;
    AEDisposeDesc(theAEDesc);
    *theAEDesc = fresh;
    return noErr;
}
