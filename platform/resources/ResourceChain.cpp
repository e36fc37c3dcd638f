#include "resources/ResourceChain.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t kNone = ~std::size_t(0);
}

ResourceChain& ResourceChain::Shared() {
    // Never destroyed: resources may still be read while the program's other
    // static objects go away at exit.
    static ResourceChain* chain = new ResourceChain;
    return *chain;
}

short ResourceChain::NewRefNum() {
    for (;;) {
        short candidate = fNextRefNum;
        fNextRefNum = fNextRefNum == 0x7FFF ? kFirstRefNum : short(fNextRefNum + 1);
        if (IndexOf(candidate) == kNone)
            return candidate;
    }
}

short ResourceChain::Insert(std::unique_ptr<ResourceForkBackend> backend, bool openForWriting,
                            ResourceForkModel model, bool asApplicationFile) {
    short refNum = NewRefNum();
    auto file = std::make_unique<ResourceFile>(refNum, std::move(backend), openForWriting, std::move(model));
    if (asApplicationFile) {
        bool alone = fFiles.empty();
        fFiles.insert(fFiles.begin(), std::move(file));
        fCurrent = alone ? 0 : fCurrent + 1;
        fApplicationRefNum = refNum;
    } else {
        fFiles.push_back(std::move(file));
        fCurrent = fFiles.size() - 1;
    }
    return refNum;
}

void ResourceChain::Remove(short refNum) {
    std::size_t index = IndexOf(refNum);
    if (index == kNone)
        return;
    for (auto it = fHandles.begin(); it != fHandles.end();) {
        if (it->second.first == fFiles[index].get()) {
            DisposeHandle(it->first);
            it = fHandles.erase(it);
        } else {
            ++it;
        }
    }
    fFiles.erase(fFiles.begin() + long(index));
    if (refNum == fApplicationRefNum)
        fApplicationRefNum = 0;
    // Closing the current file makes the one below it current.
    if (index < fCurrent || (index == fCurrent && fCurrent > 0))
        --fCurrent;
    if (fCurrent >= fFiles.size())
        fCurrent = 0;
}

std::size_t ResourceChain::IndexOf(short refNum) const {
    for (std::size_t i = 0; i < fFiles.size(); ++i) {
        if (fFiles[i]->RefNum() == refNum)
            return i;
    }
    return kNone;
}

ResourceFile* ResourceChain::File(short refNum) {
    // 0 named the system file; the bottom of this chain stands in for it.
    if (refNum == 0)
        return fFiles.empty() ? nullptr : fFiles.front().get();
    std::size_t index = IndexOf(refNum);
    return index == kNone ? nullptr : fFiles[index].get();
}

ResourceFile* ResourceChain::FileWithIdentity(const std::string& identity) {
    for (auto& file : fFiles) {
        if (file->Identity() == identity)
            return file.get();
    }
    return nullptr;
}

ResourceFile* ResourceChain::Current() { return fFiles.empty() ? nullptr : fFiles[fCurrent].get(); }

short ResourceChain::CurrentRefNum() {
    ResourceFile* file = Current();
    return file ? file->RefNum() : 0;
}

bool ResourceChain::MakeCurrent(short refNum) {
    ResourceFile* file = File(refNum);
    if (!file)
        return false;
    fCurrent = IndexOf(file->RefNum());
    return true;
}

std::vector<ResourceFile*> ResourceChain::SearchOrder() {
    std::vector<ResourceFile*> order;
    if (fFiles.empty())
        return order;
    for (std::size_t i = fCurrent + 1; i-- > 0;)
        order.push_back(fFiles[i].get());
    return order;
}

Handle ResourceChain::HandleFor(ResourceFile& file, ResourceEntry& entry, bool load) {
    if (!entry.handle) {
        Handle h = NewHandle(0);
        if (!h)
            return nullptr;
        HSetRBit(h);
        if (entry.item.attributes & resLocked)
            HLock(h);
        if (entry.item.attributes & resPurgeable)
            HPurge(h);
        entry.handle = h;
        entry.loaded = false;
        fHandles[h] = {&file, &entry};
    }
    if (load && Load(entry) != noErr)
        return nullptr;
    return entry.handle;
}

void ResourceChain::Adopt(ResourceFile& file, ResourceEntry& entry, Handle h) {
    HSetRBit(h);
    entry.handle = h;
    entry.loaded = true;
    fHandles[h] = {&file, &entry};
}

OSErr ResourceChain::Load(ResourceEntry& entry) {
    if (entry.loaded)
        return noErr;
    Size size = Size(entry.item.data.size());
    // A locked placeholder (resLocked) may not grow in place; its state comes back afterwards.
    SInt8 state = HGetState(entry.handle);
    HUnlock(entry.handle);
    SetHandleSize(entry.handle, size);
    OSErr err = MemError();
    HSetState(entry.handle, state);
    if (err != noErr)
        return err;
    if (size > 0)
        std::memcpy(*entry.handle, entry.item.data.data(), std::size_t(size));
    entry.loaded = true;
    return noErr;
}

bool ResourceChain::Owner(Handle h, ResourceFile*& file, ResourceEntry*& entry) {
    auto found = fHandles.find(h);
    if (!h || found == fHandles.end())
        return false;
    file = found->second.first;
    entry = found->second.second;
    return true;
}

void ResourceChain::Forget(Handle h) {
    auto found = fHandles.find(h);
    if (found == fHandles.end())
        return;
    found->second.second->handle = nullptr;
    found->second.second->loaded = false;
    fHandles.erase(found);
    HClrRBit(h);
}
