// Lists and records: items by index from 1, record items by keyword.
#include "appleevents/AEInternal.h"

#include <cstring>
#include <new>

using namespace ae_internal;
using Item = AEDescStorage::Item;

namespace ae_internal {

// Coerces into a temporary descriptor and copies from that, so source is never changed. If the
// coercion fails, none of the outputs is written.
OSErr CopyOut(const AEDesc& source, DescType desiredType, DescType* typeCode, void* dataPtr, Size maximumSize,
              Size* actualSize) {
    // A null dataPtr is accepted with a maximumSize of 0, which lets a caller ask for type and
    // size alone.
    if (maximumSize < 0 || (maximumSize > 0 && !dataPtr)) return paramErr;
    AEDesc coerced;
    OSErr err = AECoerceDesc(&source, desiredType, &coerced);
    if (err != noErr) return err;
    if (typeCode) *typeCode = coerced.descriptorType;
    Size size = AEGetDescDataSize(&coerced);
    // This is the full size after coercion, not cut to maximumSize, so a caller can tell that its
    // buffer was too small: a 4-byte value read with a maximumSize of 2 reports 4.
    if (actualSize) *actualSize = size;
    err = AEGetDescData(&coerced, dataPtr, maximumSize);
    AEDisposeDesc(&coerced);
    return err;
}

// Stores a duplicate under key, replacing the item that has it or adding one at the end. The
// caller keeps ownership of desc. Adding may move the vector's storage, so Item pointers taken
// earlier are no longer good.
OSErr PutKeyed(std::vector<Item>& items, AEKeyword key, const AEDesc* desc) {
    if (!desc) return paramErr;
    AEDesc copy;
    // Duplicated before the old value is disposed: a failure here leaves the items as they were,
    // and desc may even be the value about to be replaced.
    OSErr err = AEDuplicateDesc(desc, &copy);
    if (err != noErr) return err;
    if (Item* existing = AEDescStorage::Find(items, key)) {
        AEDisposeDesc(&existing->desc);
        existing->desc = copy;
        return noErr;
    }
    try {
        items.push_back({key, copy});
    } catch (const std::bad_alloc&) {
        // The copy has no owner yet when push_back fails, so it has to be released here.
        AEDisposeDesc(&copy);
        return memFullErr;
    }
    return noErr;
}

// The result is initialised before the search, so it holds a defined empty descriptor when the key
// is missing. Anything it owned before the call is not disposed.
OSErr GetKeyed(const std::vector<Item>& items, AEKeyword key, DescType desiredType, AEDesc* result) {
    if (!result) return paramErr;
    AEInitializeDesc(result);
    const Item* item = AEDescStorage::Find(items, key);
    if (!item) return errAEDescNotFound;
    return AECoerceDesc(&item->desc, desiredType, result);
}

} // namespace ae_internal

namespace {

// The items of a list or record (an event's parameters count as a record's).
OSErr ListItems(const AEDescList* list, const std::vector<Item>** items) {
    if (!list) return paramErr;
    *items = ItemsOf(list);
    return *items ? noErr : errAEWrongDataType;
}

// Stricter than ListItems: a plain list has items too, but they cannot be reached by keyword, so
// it gives errAEWrongDataType.
OSErr KeyedItems(AERecord* record, std::vector<Item>** items) {
    if (!record) return paramErr;
    if (!record->dataHandle || !record->dataHandle->IsKeyed()) return errAEWrongDataType;
    *items = &record->dataHandle->Items();
    return noErr;
}

OSErr KeyedItems(const AERecord* record, const std::vector<Item>** items) {
    if (!record) return paramErr;
    if (!record->dataHandle || !record->dataHandle->IsKeyed()) return errAEWrongDataType;
    *items = &record->dataHandle->Items();
    return noErr;
}

// Resolves an index from 1 for the reading calls. The item pointer is borrowed from the list and
// lasts until the list is changed.
OSErr NthItem(const AEDescList* list, long index, const Item** item) {
    const std::vector<Item>* items = nullptr;
    OSErr err = ListItems(list, &items);
    if (err != noErr) return err;
    // The test for index < 1 has to come first, because a negative index cast to size_t would
    // become a huge number.
    if (index < 1 || size_t(index) > items->size()) return errAEIllegalIndex;
    *item = &(*items)[size_t(index - 1)];
    return noErr;
}

} // namespace

// The two unnamed arguments are ignored, so no common prefix is factored out of the items. Every
// failure to make the descriptor is reported as memFullErr.
OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* resultList) {
    if (!resultList) return paramErr;
    AEInitializeDesc(resultList);
    bool made = isRecord ? MakeDesc(typeAERecord, AEDescStorage::Kind::kRecord, resultList)
                         : MakeDesc(typeAEList, AEDescStorage::Kind::kList, resultList);
    return made ? noErr : memFullErr;
}

// True for the record kind alone. An Apple event gives false here, although its parameters can be
// counted and indexed like a record's items.
Boolean AECheckIsRecord(const AEDesc* theDesc) {
    return theDesc && theDesc->dataHandle && theDesc->dataHandle->GetKind() == AEDescStorage::Kind::kRecord;
}

OSErr AECountItems(const AEDescList* theAEDescList, long* theCount) {
    if (!theCount) return paramErr;
    const std::vector<Item>* items = nullptr;
    OSErr err = ListItems(theAEDescList, &items);
    if (err != noErr) return err;
    *theCount = long(items->size());
    return noErr;
}

// Index 0 or one past the end appends, and an index in between replaces. With 3 items, 0 and 4
// append, 2 replaces the second, and -1 and 5 give errAEIllegalIndex. The caller keeps theAEDesc.
OSErr AEPutDesc(AEDescList* theAEDescList, long index, const AEDesc* theAEDesc) {
    if (!theAEDescList || !theAEDesc) return paramErr;
    std::vector<Item>* items = ItemsOf(theAEDescList);
    if (!items) return errAEWrongDataType;
    // A record keeps its items by keyword; one put by index gets the wildcard.
    if (index < 0 || size_t(index) > items->size() + 1) return errAEIllegalIndex;
    // Copied before the list is touched, so a failure changes nothing and theAEDesc may come from
    // this same list.
    AEDesc copy;
    OSErr err = AEDuplicateDesc(theAEDesc, &copy);
    if (err != noErr) return err;
    if (index >= 1 && size_t(index) <= items->size()) {
        Item& item = (*items)[size_t(index - 1)];
        AEDisposeDesc(&item.desc);
        // Only the descriptor changes. The item keeps its key, so replacing by index in a record
        // does not lose the keyword.
        item.desc = copy;
        return noErr;
    }
    try {
        items->push_back({typeWildCard, copy});
    } catch (const std::bad_alloc&) {
        AEDisposeDesc(&copy);
        return memFullErr;
    }
    return noErr;
}

// Wraps the bytes in a temporary descriptor. AEPutDesc stores its own copy, so the temporary is
// disposed whether the put worked or not.
OSErr AEPutPtr(AEDescList* theAEDescList, long index, DescType typeCode, const void* dataPtr, Size dataSize) {
    AEDesc item;
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &item);
    if (err != noErr) return err;
    err = AEPutDesc(theAEDescList, index, &item);
    AEDisposeDesc(&item);
    return err;
}

// The result is the caller's to dispose. The keyword is written only on success, and for an item
// appended by AEPutDesc it is typeWildCard.
OSErr AEGetNthDesc(const AEDescList* theAEDescList, long index, DescType desiredType, AEKeyword* theAEKeyword,
                   AEDesc* result) {
    if (!result) return paramErr;
    AEInitializeDesc(result);
    const Item* item = nullptr;
    OSErr err = NthItem(theAEDescList, index, &item);
    if (err != noErr) return err;
    err = AECoerceDesc(&item->desc, desiredType, result);
    if (err == noErr && theAEKeyword) *theAEKeyword = item->key;
    return err;
}

OSErr AEGetNthPtr(const AEDescList* theAEDescList, long index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    const Item* item = nullptr;
    OSErr err = NthItem(theAEDescList, index, &item);
    if (err != noErr) return err;
    err = CopyOut(item->desc, desiredType, typeCode, dataPtr, maximumSize, actualSize);
    if (err == noErr && theAEKeyword) *theAEKeyword = item->key;
    return err;
}

// Reports the stored type and size, before any coercion. AEGetNthPtr with another desiredType may
// therefore need a buffer of a different size.
OSErr AESizeOfNthItem(const AEDescList* theAEDescList, long index, DescType* typeCode, Size* dataSize) {
    const Item* item = nullptr;
    OSErr err = NthItem(theAEDescList, index, &item);
    if (err != noErr) return err;
    if (typeCode) *typeCode = item->desc.descriptorType;
    if (dataSize) *dataSize = AEGetDescDataSize(&item->desc);
    return noErr;
}

OSErr AEDeleteItem(AEDescList* theAEDescList, long index) {
    if (!theAEDescList) return paramErr;
    std::vector<Item>* items = ItemsOf(theAEDescList);
    if (!items) return errAEWrongDataType;
    if (index < 1 || size_t(index) > items->size()) return errAEIllegalIndex;
    // Disposed before erase, which only drops the slot from the vector. The items behind it move
    // down by one, so a loop that deletes several should run from the last index to the first.
    AEDisposeDesc(&(*items)[size_t(index - 1)].desc);
    items->erase(items->begin() + (index - 1));
    return noErr;
}

// A null theAEDesc is refused by PutKeyed, after the record has been checked. An existing item
// with this keyword is replaced in its place, not doubled.
OSErr AEPutKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword, const AEDesc* theAEDesc) {
    std::vector<Item>* items = nullptr;
    OSErr err = KeyedItems(theAERecord, &items);
    if (err != noErr) return err;
    return PutKeyed(*items, theAEKeyword, theAEDesc);
}

OSErr AEPutKeyPtr(AERecord* theAERecord, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                  Size dataSize) {
    AEDesc item;
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &item);
    if (err != noErr) return err;
    err = AEPutKeyDesc(theAERecord, theAEKeyword, &item);
    AEDisposeDesc(&item);
    return err;
}

// The result is initialised here already, so that it is also defined when KeyedItems fails and
// GetKeyed is never reached.
OSErr AEGetKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result) {
    if (!result) return paramErr;
    AEInitializeDesc(result);
    const std::vector<Item>* items = nullptr;
    OSErr err = KeyedItems(theAERecord, &items);
    if (err != noErr) return err;
    return GetKeyed(*items, theAEKeyword, desiredType, result);
}

OSErr AEGetKeyPtr(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize) {
    const std::vector<Item>* items = nullptr;
    OSErr err = KeyedItems(theAERecord, &items);
    if (err != noErr) return err;
    // Uses Find and CopyOut directly, not GetKeyed, because CopyOut makes and disposes the coerced
    // descriptor itself.
    const Item* item = AEDescStorage::Find(*items, theAEKeyword);
    if (!item) return errAEDescNotFound;
    return CopyOut(item->desc, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

// Like AESizeOfNthItem it gives the stored type and size, so no coercion can fail here.
OSErr AESizeOfKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize) {
    const std::vector<Item>* items = nullptr;
    OSErr err = KeyedItems(theAERecord, &items);
    if (err != noErr) return err;
    const Item* item = AEDescStorage::Find(*items, theAEKeyword);
    if (!item) return errAEDescNotFound;
    if (typeCode) *typeCode = item->desc.descriptorType;
    if (dataSize) *dataSize = AEGetDescDataSize(&item->desc);
    return noErr;
}

OSErr AEDeleteKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword) {
    std::vector<Item>* items = nullptr;
    OSErr err = KeyedItems(theAERecord, &items);
    if (err != noErr) return err;
    Item* item = AEDescStorage::Find(*items, theAEKeyword);
    if (!item) return errAEDescNotFound;
    AEDisposeDesc(&item->desc);
    // Find returns a pointer, while erase needs an iterator: the distance from data() is the
    // item's index. The pointer is not valid after this line.
    items->erase(items->begin() + (item - items->data()));
    return noErr;
}
