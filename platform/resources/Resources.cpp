#include "resources/Resources.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/PosixForkBackend.h"
#include "resources/ResourceChain.h"
#include "resources/ResourceForkCodec.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

thread_local OSErr tResError = noErr;
thread_local bool tResLoad = true;

// File Manager permissions.
constexpr SInt8 kPermissionAny = 0;
constexpr SInt8 kPermissionRead = 1;
constexpr SInt8 kPermissionSharedReadWrite = 4;

constexpr short kFirstUniqueID = 128;

using Guard = std::lock_guard<std::recursive_mutex>;

ResourceChain& Chain() { return ResourceChain::Shared(); }

template <typename T>
T Fail(OSErr err, T result) {
    tResError = err;
    return result;
}

OSErr Report(OSErr err) { return tResError = err; }

std::string NameOf(ConstStr255Param name) {
    return name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : std::string();
}

// The file and entry of a resource handle, or resNotFound left in ResError.
bool Resolve(Handle h, ResourceFile*& file, ResourceEntry*& entry) {
    if (Chain().Owner(h, file, entry))
        return true;
    tResError = resNotFound;
    return false;
}

Handle Hand(ResourceFile& file, ResourceEntry* entry) {
    if (!entry)
        return Fail(resNotFound, Handle(nullptr));
    Handle h = Chain().HandleFor(file, *entry, tResLoad);
    return h ? Fail(noErr, h) : Fail(memFullErr, Handle(nullptr));
}

template <typename Finder>
Handle SearchChain(Finder find) {
    for (ResourceFile* file : Chain().SearchOrder()) {
        if (ResourceEntry* entry = find(*file))
            return Hand(*file, entry);
    }
    return Fail(resNotFound, Handle(nullptr));
}

template <typename Finder>
Handle SearchCurrent(Finder find) {
    ResourceFile* file = Chain().Current();
    if (!file)
        return Fail(resNotFound, Handle(nullptr));
    return Hand(*file, find(*file));
}

bool WantsWriting(SInt8 permission, const ResourceForkBackend& backend, OSErr& err) {
    if (permission < kPermissionAny || permission > kPermissionSharedReadWrite) {
        err = paramErr;
        return false;
    }
    if (permission == kPermissionRead)
        return false;
    bool canWrite = backend.CanWrite();
    if (!canWrite && permission != kPermissionAny)
        err = permErr;
    return canWrite;
}

OSErr OpenOnChain(std::unique_ptr<ResourceForkBackend> backend, SInt8 permission, bool asApplicationFile,
                  short* refNum) {
    if (ResourceFile* open = Chain().FileWithIdentity(backend->Identity())) {
        *refNum = open->RefNum();
        return noErr;
    }
    OSErr err = noErr;
    bool writing = WantsWriting(permission, *backend, err);
    std::vector<UInt8> bytes;
    if (err == noErr)
        err = backend->ReadFork(bytes);
    if (err == noErr && bytes.empty())
        err = eofErr;
    ResourceForkModel model;
    if (err == noErr)
        err = ResourceForkCodec::Parse(bytes.data(), bytes.size(), model);
    if (err != noErr)
        return err;
    *refNum = Chain().Insert(std::move(backend), writing, std::move(model), asApplicationFile);
    return noErr;
}

// Item index (from 1) of a string list, or false when it is not there.
bool StringListItem(const UInt8* list, std::size_t size, short index, Str255 out) {
    if (size < 2 || index < 1 || index > ReadBE16(list))
        return false;
    std::size_t at = 2;
    for (short i = 1; i < index; ++i) {
        if (at >= size)
            return false;
        at += 1 + list[at];
    }
    if (at >= size || list[at] > size - at - 1)
        return false;
    std::memcpy(out, list + at, std::size_t(list[at]) + 1);
    return true;
}

short UniqueIn(const std::vector<ResourceFile*>& files, ResType type) {
    std::set<SInt16> used;
    for (ResourceFile* file : files) {
        for (const ResourceEntry& entry : file->Entries()) {
            if (entry.item.type == type)
                used.insert(entry.item.id);
        }
    }
    for (int id = kFirstUniqueID; id <= 0x7FFF; ++id) {
        if (!used.count(SInt16(id)))
            return short(id);
    }
    return -1; // beyond what one map can hold
}

short Saturated(long count) { return short(std::min(count, 0x7FFFL)); }

} // namespace

OSErr ResError() { return tResError; }

// ---- resource files ----

OSErr OpenResourceFileWithBackend(std::unique_ptr<ResourceForkBackend> backend, SInt8 permission,
                                  short* refNum) {
    short ignored;
    short* out = refNum ? refNum : &ignored;
    *out = -1;
    if (!backend)
        return Report(paramErr);
    Guard hold(Chain().Lock());
    return Report(OpenOnChain(std::move(backend), permission, false, out));
}

OSErr CreateResourceMapWithBackend(ResourceForkBackend& backend) {
    std::vector<UInt8> bytes;
    OSErr err = backend.ReadFork(bytes);
    if (err == noErr && !bytes.empty())
        err = dupFNErr;
    if (err == noErr)
        err = ResourceForkCodec::Serialize(ResourceForkModel(), bytes);
    if (err == noErr)
        err = backend.WriteFork(bytes);
    return Report(err);
}

OSErr OpenResourceFileAtPath(const char* path, SInt8 permission, short* refNum) {
    if (refNum)
        *refNum = -1;
    std::unique_ptr<PosixForkBackend> backend;
    OSErr err = PosixForkBackend::Open(path, backend);
    if (err != noErr)
        return Report(err);
    return OpenResourceFileWithBackend(std::move(backend), permission, refNum);
}

OSErr CreateResourceFileAtPath(const char* path) {
    std::unique_ptr<PosixForkBackend> backend;
    OSErr err = PosixForkBackend::Open(path, backend);
    if (err == noErr)
        return CreateResourceMapWithBackend(*backend);
    if (err != fnfErr)
        return Report(err);
    std::vector<UInt8> empty;
    ResourceForkCodec::Serialize(ResourceForkModel(), empty);
    return Report(PosixForkBackend::Create(path, empty));
}

short OpenApplicationResFile(const char* path) {
    std::unique_ptr<PosixForkBackend> backend;
    OSErr err = PosixForkBackend::Open(path, backend);
    if (err != noErr)
        return Fail(err, short(-1));
    Guard hold(Chain().Lock());
    if (short previous = Chain().ApplicationRefNum())
        Chain().Remove(previous);
    short refNum = -1;
    err = OpenOnChain(std::move(backend), kPermissionRead, true, &refNum);
    return Fail(err, err == noErr ? refNum : short(-1));
}

short CurResFile() {
    Guard hold(Chain().Lock());
    return Fail(noErr, Chain().CurrentRefNum());
}

void UseResFile(short refNum) {
    Guard hold(Chain().Lock());
    Report(Chain().MakeCurrent(refNum) ? noErr : resFNotFound);
}

void CloseResFile(short refNum) {
    Guard hold(Chain().Lock());
    ResourceFile* file = Chain().File(refNum);
    if (!file)
        return void(Report(resFNotFound));
    if (file->RefNum() == Chain().ApplicationRefNum())
        return void(Report(noErr));
    // The file goes away even when its changes cannot be written; the old
    // fork is then still intact on disk and the caller learns why.
    OSErr err = file->Update();
    Chain().Remove(file->RefNum());
    Report(err);
}

void UpdateResFile(short refNum) {
    Guard hold(Chain().Lock());
    ResourceFile* file = Chain().File(refNum);
    Report(file ? file->Update() : resFNotFound);
}

short GetResFileAttrs(short refNum) {
    Guard hold(Chain().Lock());
    ResourceFile* file = Chain().File(refNum);
    return file ? Fail(noErr, short(file->Attributes())) : Fail(resFNotFound, short(0));
}

void SetResFileAttrs(short refNum, short attrs) {
    Guard hold(Chain().Lock());
    ResourceFile* file = Chain().File(refNum);
    if (!file)
        return void(Report(resFNotFound));
    file->SetAttributes(UInt16(attrs));
    Report(noErr);
}

// ---- reading resources ----

void SetResLoad(Boolean load) {
    tResLoad = load != 0;
    tResError = noErr;
}

void LoadResource(Handle theResource) {
    Guard hold(Chain().Lock());
    ResourceFile* file;
    ResourceEntry* entry;
    if (Resolve(theResource, file, entry))
        Report(Chain().Load(*entry));
}

Handle GetResource(ResType theType, short theID) {
    Guard hold(Chain().Lock());
    return SearchChain([&](ResourceFile& file) { return file.Find(theType, theID); });
}

Handle Get1Resource(ResType theType, short theID) {
    Guard hold(Chain().Lock());
    return SearchCurrent([&](ResourceFile& file) { return file.Find(theType, theID); });
}

Handle GetNamedResource(ResType theType, ConstStr255Param name) {
    if (!name || name[0] == 0)
        return Fail(resNotFound, Handle(nullptr));
    Guard hold(Chain().Lock());
    std::string wanted = NameOf(name);
    return SearchChain([&](ResourceFile& file) { return file.FindNamed(theType, wanted); });
}

Handle Get1NamedResource(ResType theType, ConstStr255Param name) {
    if (!name || name[0] == 0)
        return Fail(resNotFound, Handle(nullptr));
    Guard hold(Chain().Lock());
    std::string wanted = NameOf(name);
    return SearchCurrent([&](ResourceFile& file) { return file.FindNamed(theType, wanted); });
}

Handle GetIndResource(ResType theType, short index) {
    Guard hold(Chain().Lock());
    long remaining = index;
    if (remaining < 1)
        return Fail(resNotFound, Handle(nullptr));
    for (ResourceFile* file : Chain().SearchOrder()) {
        long here = file->Count(theType);
        if (remaining <= here)
            return Hand(*file, file->FindIndexed(theType, remaining));
        remaining -= here;
    }
    return Fail(resNotFound, Handle(nullptr));
}

Handle Get1IndResource(ResType theType, short index) {
    Guard hold(Chain().Lock());
    return SearchCurrent([&](ResourceFile& file) { return file.FindIndexed(theType, index); });
}

short CountResources(ResType theType) {
    Guard hold(Chain().Lock());
    long count = 0;
    for (ResourceFile* file : Chain().SearchOrder())
        count += file->Count(theType);
    return Fail(noErr, Saturated(count));
}

short Count1Resources(ResType theType) {
    Guard hold(Chain().Lock());
    ResourceFile* file = Chain().Current();
    return Fail(noErr, file ? Saturated(file->Count(theType)) : short(0));
}

short Count1Types() {
    Guard hold(Chain().Lock());
    ResourceFile* file = Chain().Current();
    return Fail(noErr, file ? Saturated(long(file->Types().size())) : short(0));
}

void Get1IndType(ResType* theType, short index) {
    Guard hold(Chain().Lock());
    ResourceFile* file = Chain().Current();
    std::vector<ResType> types = file ? file->Types() : std::vector<ResType>();
    bool inRange = index >= 1 && std::size_t(index) <= types.size();
    if (theType)
        *theType = inRange ? types[std::size_t(index) - 1] : 0;
    Report(inRange ? noErr : resNotFound);
}

StringHandle GetString(short stringID) {
    return reinterpret_cast<StringHandle>(GetResource('STR ', stringID));
}

void GetIndString(Str255 theString, short strListID, short index) {
    if (!theString)
        return void(Report(paramErr));
    theString[0] = 0;
    Guard hold(Chain().Lock());
    Handle list = GetResource('STR#', strListID);
    if (!list)
        return;
    LoadResource(list);
    if (tResError != noErr)
        return;
    StringListItem(reinterpret_cast<const UInt8*>(*list), std::size_t(GetHandleSize(list)), index, theString);
    Report(noErr);
}

// ---- resource handles ----

void GetResInfo(Handle theResource, short* theID, ResType* theType, Str255 name) {
    Guard hold(Chain().Lock());
    ResourceFile* file;
    ResourceEntry* entry;
    if (!Resolve(theResource, file, entry))
        return;
    if (theID)
        *theID = entry->item.id;
    if (theType)
        *theType = entry->item.type;
    if (name) {
        name[0] = UInt8(entry->item.name.size());
        std::memcpy(name + 1, entry->item.name.data(), entry->item.name.size());
    }
    Report(noErr);
}

void SetResInfo(Handle theResource, short theID, ConstStr255Param name) {
    Guard hold(Chain().Lock());
    ResourceFile* file;
    ResourceEntry* entry;
    if (!Resolve(theResource, file, entry))
        return;
    if (!file->Writable() || (entry->item.attributes & resProtected))
        return void(Report(resAttrErr));
    ResourceEntry* sameID = file->Find(entry->item.type, theID);
    if (sameID && sameID != entry)
        return void(Report(resAttrErr));
    entry->item.id = theID;
    if (name)
        entry->item.name = NameOf(name);
    file->MarkChanged();
    Report(noErr);
}

short GetResAttrs(Handle theResource) {
    Guard hold(Chain().Lock());
    ResourceFile* file;
    ResourceEntry* entry;
    if (!Resolve(theResource, file, entry))
        return 0;
    return Fail(noErr, short(entry->item.attributes));
}

void SetResAttrs(Handle theResource, short attrs) {
    Guard hold(Chain().Lock());
    ResourceFile* file;
    ResourceEntry* entry;
    if (!Resolve(theResource, file, entry))
        return;
    UInt8 changed = entry->item.attributes & resChanged;
    entry->item.attributes = UInt8((attrs & ~resChanged) | changed);
    // In a file that cannot be written the new attributes hold for this session only.
    if (file->Writable())
        file->MarkChanged();
    Report(noErr);
}

long GetResourceSizeOnDisk(Handle theResource) {
    Guard hold(Chain().Lock());
    ResourceFile* file;
    ResourceEntry* entry;
    if (!Resolve(theResource, file, entry))
        return -1;
    return Fail(noErr, long(entry->item.data.size()));
}

long GetMaxResourceSize(Handle theResource) {
    Guard hold(Chain().Lock());
    ResourceFile* file;
    ResourceEntry* entry;
    if (!Resolve(theResource, file, entry))
        return -1;
    long onDisk = long(entry->item.data.size());
    long inMemory = entry->loaded ? long(GetHandleSize(theResource)) : 0;
    return Fail(noErr, std::max(onDisk, inMemory));
}

short HomeResFile(Handle theResource) {
    Guard hold(Chain().Lock());
    ResourceFile* file;
    ResourceEntry* entry;
    if (!Resolve(theResource, file, entry))
        return -1;
    return Fail(noErr, file->RefNum());
}

void ReleaseResource(Handle theResource) {
    Guard hold(Chain().Lock());
    ResourceFile* file;
    ResourceEntry* entry;
    if (!Resolve(theResource, file, entry))
        return;
    // Releasing a changed resource would lose the change.
    if (entry->item.attributes & resChanged)
        return void(Report(resAttrErr));
    Chain().Forget(theResource);
    DisposeHandle(theResource);
    Report(noErr);
}

void DetachResource(Handle theResource) {
    Guard hold(Chain().Lock());
    ResourceFile* file;
    ResourceEntry* entry;
    if (!Resolve(theResource, file, entry))
        return;
    if (entry->item.attributes & resChanged)
        return void(Report(resAttrErr));
    OSErr err = Chain().Load(*entry);
    if (err != noErr)
        return void(Report(err));
    Chain().Forget(theResource);
    Report(noErr);
}

// ---- changing resources ----

void AddResource(Handle theData, ResType theType, short theID, ConstStr255Param name) {
    Guard hold(Chain().Lock());
    ResourceFile* file = Chain().Current();
    ResourceFile* owner;
    ResourceEntry* existing;
    if (!theData || Chain().Owner(theData, owner, existing))
        return void(Report(addResFailed));
    if (!file)
        return void(Report(resFNotFound));
    std::size_t nameLength = name ? name[0] : 0;
    if (!file->Writable() || file->Find(theType, theID) || !file->HasRoomFor(theType, nameLength))
        return void(Report(addResFailed));
    ResourceItem item;
    item.type = theType;
    item.id = theID;
    item.name = NameOf(name);
    item.attributes = resChanged;
    ResourceEntry& entry = file->Add(std::move(item));
    Chain().Adopt(*file, entry, theData);
    Report(noErr);
}

void ChangedResource(Handle theResource) {
    Guard hold(Chain().Lock());
    ResourceFile* file;
    ResourceEntry* entry;
    if (!Resolve(theResource, file, entry))
        return;
    if (!file->Writable() || (entry->item.attributes & resProtected))
        return void(Report(resAttrErr));
    entry->item.attributes |= resChanged;
    entry->loaded = true;
    Report(noErr);
}

void WriteResource(Handle theResource) {
    Guard hold(Chain().Lock());
    ResourceFile* file;
    ResourceEntry* entry;
    if (!Resolve(theResource, file, entry))
        return;
    if (entry->item.attributes & resChanged) {
        ResourceFile::Commit(*entry);
        file->MarkChanged();
    }
    Report(noErr);
}

void RemoveResource(Handle theResource) {
    Guard hold(Chain().Lock());
    ResourceFile* file;
    ResourceEntry* entry;
    if (!Resolve(theResource, file, entry))
        return;
    if (file != Chain().Current() || !file->Writable() || (entry->item.attributes & resProtected))
        return void(Report(rmvResFailed));
    Chain().Forget(theResource);
    file->Remove(entry);
    Report(noErr);
}

short Unique1ID(ResType theType) {
    Guard hold(Chain().Lock());
    ResourceFile* file = Chain().Current();
    std::vector<ResourceFile*> files;
    if (file)
        files.push_back(file);
    return Fail(noErr, UniqueIn(files, theType));
}

short UniqueID(ResType theType) {
    Guard hold(Chain().Lock());
    return Fail(noErr, UniqueIn(Chain().SearchOrder(), theType));
}
