#include "resources/ResourceFile.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/ResourceForkCodec.h"

#include <algorithm>
#include <cctype>

namespace {

// The map's offsets are 16-bit: its fixed part, the type list and the
// reference entries must stay below 64 KiB.
constexpr std::size_t kMapFixedAndCount = 30;
constexpr std::size_t kMaxNameListOffset = 0xFFFF;

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

ResourceFile::ResourceFile(short refNum, std::unique_ptr<ResourceForkBackend> backend, bool openForWriting,
                           ResourceForkModel model)
    : fRefNum(refNum), fBackend(std::move(backend)), fOpenForWriting(openForWriting),
      fAttributes(UInt16(model.attributes & ~mapChanged)) {
    for (ResourceItem& item : model.items) {
        item.attributes &= UInt8(~resChanged);
        fEntries.push_back(ResourceEntry{std::move(item)});
    }
}

bool ResourceFile::Writable() const { return fOpenForWriting && !(fAttributes & mapReadOnly); }

void ResourceFile::SetAttributes(UInt16 attributes) {
    fAttributes = attributes;
    if (attributes & mapChanged)
        fChanged = true;
}

ResourceEntry* ResourceFile::Find(ResType type, SInt16 id) {
    for (ResourceEntry& entry : fEntries) {
        if (entry.item.type == type && entry.item.id == id)
            return &entry;
    }
    return nullptr;
}

ResourceEntry* ResourceFile::FindNamed(ResType type, const std::string& name) {
    for (ResourceEntry& entry : fEntries) {
        if (entry.item.type == type && !entry.item.name.empty() && SameName(entry.item.name, name))
            return &entry;
    }
    return nullptr;
}

ResourceEntry* ResourceFile::FindIndexed(ResType type, long index) {
    if (index < 1)
        return nullptr;
    for (ResourceEntry& entry : fEntries) {
        if (entry.item.type == type && --index == 0)
            return &entry;
    }
    return nullptr;
}

long ResourceFile::Count(ResType type) const {
    return long(std::count_if(fEntries.begin(), fEntries.end(),
                              [type](const ResourceEntry& entry) { return entry.item.type == type; }));
}

std::vector<ResType> ResourceFile::Types() const {
    std::vector<ResType> types;
    for (const ResourceEntry& entry : fEntries) {
        if (std::find(types.begin(), types.end(), entry.item.type) == types.end())
            types.push_back(entry.item.type);
    }
    return types;
}

bool ResourceFile::Owns(const ResourceEntry* entry) const {
    return std::any_of(fEntries.begin(), fEntries.end(),
                       [entry](const ResourceEntry& e) { return &e == entry; });
}

bool ResourceFile::HasRoomFor(ResType type, std::size_t nameLength) const {
    if (nameLength > 255)
        return false;
    std::vector<ResType> types = Types();
    bool newType = std::find(types.begin(), types.end(), type) == types.end();
    std::size_t typeCount = types.size() + (newType ? 1 : 0);
    std::size_t nameListOffset = kMapFixedAndCount + 8 * typeCount + 12 * (fEntries.size() + 1);
    return nameListOffset <= kMaxNameListOffset;
}

ResourceEntry& ResourceFile::Add(ResourceItem item) {
    fEntries.push_back(ResourceEntry{std::move(item)});
    fChanged = true;
    return fEntries.back();
}

void ResourceFile::Remove(ResourceEntry* entry) {
    fEntries.remove_if([entry](const ResourceEntry& e) { return &e == entry; });
    fChanged = true;
}

void ResourceFile::Commit(ResourceEntry& entry) {
    if (entry.handle && entry.loaded) {
        const UInt8* bytes = reinterpret_cast<const UInt8*>(*entry.handle);
        entry.item.data.assign(bytes, bytes + GetHandleSize(entry.handle));
    }
    entry.item.attributes &= UInt8(~resChanged);
}

bool ResourceFile::NeedsWriting() const {
    if (fChanged || (fAttributes & mapChanged))
        return true;
    return std::any_of(fEntries.begin(), fEntries.end(),
                       [](const ResourceEntry& entry) { return (entry.item.attributes & resChanged) != 0; });
}

ResourceForkModel ResourceFile::Snapshot() const {
    ResourceForkModel model;
    model.attributes = UInt16(fAttributes & ~mapChanged);
    for (const ResourceEntry& entry : fEntries)
        model.items.push_back(entry.item);
    return model;
}

OSErr ResourceFile::Update() {
    if (!NeedsWriting() || !Writable())
        return noErr;
    // Committed data must still be written by a later update if this one fails.
    fChanged = true;
    for (ResourceEntry& entry : fEntries) {
        if (entry.item.attributes & resChanged)
            Commit(entry);
    }
    std::vector<UInt8> bytes;
    OSErr err = ResourceForkCodec::Serialize(Snapshot(), bytes);
    if (err == noErr)
        err = fBackend->WriteFork(bytes);
    if (err == noErr) {
        fChanged = false;
        fAttributes &= UInt16(~mapChanged);
    }
    return err;
}
