/*
 * Carries the deep ownership behind descriptors: cloning, freeing and flattening walk the item
 * lists and recurse wherever an item is itself structured. Clone and the destructor work as a
 * pair, since a half-built copy is simply deleted and frees what it already holds. The unread key
 * list travels with a clone but stays out of the flattened form.
 */
#include "appleevents/AEDescStorage.h"

#include <algorithm>
#include <new>

namespace {

void AppendBig32(std::vector<UInt8>& out, UInt32 value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(UInt8(value >> shift));
}

void DisposeItems(std::vector<AEDescStorage::Item>& items) {
    for (AEDescStorage::Item& item : items) AEDisposeDesc(&item.desc);
    items.clear();
}

// Each finished copy belongs to the target at once, so after a false return the caller frees the
// partial result by deleting its storage. Reserving first keeps push_back from reallocating while
// a copy has no owner yet.
bool CloneItems(const std::vector<AEDescStorage::Item>& from, std::vector<AEDescStorage::Item>& to) {
    to.reserve(from.size());
    for (const AEDescStorage::Item& item : from) {
        AEDescStorage::Item copy{item.key, {typeNull, nullptr}};
        if (AEDuplicateDesc(&item.desc, &copy.desc) != noErr) return false;
        to.push_back(copy);
    }
    return true;
}

void FlattenItems(const std::vector<AEDescStorage::Item>& items, std::vector<UInt8>& out) {
    AppendBig32(out, UInt32(items.size()));
    for (const AEDescStorage::Item& item : items) {
        AppendBig32(out, item.key);
        AppendBig32(out, item.desc.descriptorType);
        std::vector<UInt8> data;
        if (item.desc.dataHandle) {
            const AEDescStorage& storage = *item.desc.dataHandle;
            data = storage.GetKind() == AEDescStorage::Kind::kData ? storage.Bytes() : storage.Flatten();
        }
        // The size written is the unpadded one, so a reader must skip the pad byte itself. A
        // record with one 3-byte item takes 4 + 12 + 3 + 1 = 20 bytes.
        AppendBig32(out, UInt32(data.size()));
        out.insert(out.end(), data.begin(), data.end());
        if (data.size() % 2) out.push_back(0);
    }
}

} // namespace

AEDescStorage::~AEDescStorage() {
    DisposeItems(fItems);
    DisposeItems(fAttributes);
}

AEDescStorage* AEDescStorage::Clone() const {
    auto* copy = new (std::nothrow) AEDescStorage(fKind);
    if (!copy) return nullptr;
    try {
        copy->fBytes = fBytes;
        copy->fUnread = fUnread;
    } catch (const std::bad_alloc&) {
        delete copy;
        return nullptr;
    }
    if (!CloneItems(fItems, copy->fItems) || !CloneItems(fAttributes, copy->fAttributes)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// The pointer aims into the vector, so adding or removing items can invalidate it.
AEDescStorage::Item* AEDescStorage::Find(std::vector<Item>& items, AEKeyword key) {
    auto it = std::find_if(items.begin(), items.end(), [key](const Item& item) { return item.key == key; });
    return it == items.end() ? nullptr : &*it;
}

const AEDescStorage::Item* AEDescStorage::Find(const std::vector<Item>& items, AEKeyword key) {
    auto it = std::find_if(items.begin(), items.end(), [key](const Item& item) { return item.key == key; });
    return it == items.end() ? nullptr : &*it;
}

// Each key is held once, in order of first putting; a key read and then put again goes to the end.
void AEDescStorage::NoteUnread(AEKeyword key) {
    if (std::find(fUnread.begin(), fUnread.end(), key) == fUnread.end()) fUnread.push_back(key);
}

void AEDescStorage::NoteRead(AEKeyword key) const {
    fUnread.erase(std::remove(fUnread.begin(), fUnread.end(), key), fUnread.end());
}

std::vector<UInt8> AEDescStorage::Flatten() const {
    std::vector<UInt8> out;
    if (fKind == Kind::kData) return fBytes;
    if (fKind == Kind::kEvent) FlattenItems(fAttributes, out);
    FlattenItems(fItems, out);
    return out;
}
