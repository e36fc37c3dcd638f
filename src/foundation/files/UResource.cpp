/*
 * Writes and reads resources through the Resource Manager, whose current file is global state that
 * these methods depend on. SaveAsResource and GetAResource choose the file themselves and hold a
 * StCurrentResFile while they work. The other methods act on whatever file is current, so the
 * caller must set it first. Aliases go through SaveResource, and a volume is stored as the alias
 * of its root folder.
 */
#include "src/foundation/files/UResource.h"

#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/StCurrentResFile.h"

#include <cstring>

namespace {

const unsigned char kNoName[] = {0};

// The resource (type, id) of the current file, at least length bytes long.
Handle ResourceOfAtLeast(long length, ResType type, short id, bool& added) {
    // Get1Resource looks in the current file alone, so a resource with the same type and id in
    // another open file is not taken by mistake.
    Handle h = Get1Resource(type, id);
    added = h == nullptr;
    if (h) {
        // The resource grows but never shrinks: saving 40 bytes over one of 100 leaves its last 60
        // bytes as they were.
        if (GetHandleSize(h) < length) {
            SetHandleSize(h, length);
            FailMemError();
        }
        return h;
    }
    h = NewHandle(length);
    FailNIL(h);
    AddResource(h, type, id, kNoName);
    if (OSErr err = ResError()) {
        // A handle that could not be added does not belong to the file, so it is freed here.
        DisposeHandle(h);
        LException::Throw(err);
    }
    return h;
}

void WriteInto(void* data, long length, ResType type, short id, const unsigned char* name) {
    bool added = false;
    Handle h = ResourceOfAtLeast(length, type, id, added);
    // A null name leaves an existing resource's name alone.
    if (name) SetResInfo(h, id, name);
    std::memcpy(*h, data, size_t(length));
    // AddResource has already marked a new resource as changed. An existing one must be marked
    // here, or WriteResource would write nothing.
    if (!added) ChangedResource(h);
    FailResError();
    WriteResource(h);
    FailResError();
    UpdateResFile(CurResFile());
    FailResError();
    // Released only after the data and the map are written, since releasing frees the memory that
    // holds the changes.
    ReleaseResource(h);
}

} // namespace

void UResource::SaveAsResource(CResFile& file, void* data, long length, unsigned long type, short id,
                               const unsigned char* name) {
    StCurrentResFile current;
    bool wasOpen = file.IsOpen();
    try {
        if (!wasOpen) file.Open(fsRdWrPerm);
        file.MakeCurrent();
        WriteInto(data, length, ResType(type), id, name);
    } catch (...) {
        // Only a file opened here is closed again; one the caller had open stays open through a
        // failure.
        if (!wasOpen) file.DoClose(false);
        throw;
    }
    if (!wasOpen) file.Close();
}

void UResource::SaveAsResource(const TFSSpec& spec, void* data, long length, unsigned long type, short id,
                               const unsigned char* name) {
    CResFile file;
    file.Specify(spec);
    if (!file.HasResFork()) file.CreateNew(0, 0);
    SaveAsResource(file, data, length, type, id, name);
}

bool UResource::GetAResource(CResFile& file, void* buffer, long length, unsigned long type, short id,
                             unsigned char mustExist) {
    StCurrentResFile current;
    bool opened = false;
    // Cleared before anything can fail, so the caller finds zeros whenever the answer is false.
    std::memset(buffer, 0, size_t(length));
    try {
        if (!file.IsOpen() && file.HasResFork()) {
            file.Open(fsRdPerm);
            opened = true;
        }
        if (!file.IsOpen()) {
            if (mustExist) LException::Throw(resNotFound);
            return false;
        }
        file.MakeCurrent();
        Handle h = Get1Resource(ResType(type), id);
        if (!h) {
            if (mustExist) FailNILRes(h);
            return false;
        }
        long size = GetResourceSizeOnDisk(h);
        if (size < 0 || ResError()) size = GetHandleSize(h);
        // For a resource of 10 bytes and a length of 16, 10 bytes are copied and the last 6 stay
        // zero.
        std::memcpy(buffer, *h, size_t(size < length ? size : length));
        ReleaseResource(h);
        return true;
    } catch (const LException&) {
        // Only an exception closes the file opened here; the plain false for an absent resource
        // leaves it open.
        if (opened) file.DoClose(false);
        if (mustExist) throw;
        return false;
    }
}

bool UResource::GetAResource(const TFSSpec& spec, void* buffer, long length, unsigned long type, short id,
                             unsigned char mustExist) {
    CResFile file;
    file.Specify(spec);
    return GetAResource(file, buffer, length, type, id, mustExist);
}

OSErr UResource::SaveResource(char** handle, unsigned long type, short id) {
    if (Handle existing = Get1Resource(ResType(type), id)) {
        RemoveResource(existing);
        // RemoveResource detaches the handle without freeing it. If the removal failed, the handle
        // still belongs to the file and must not be disposed of.
        if (ResError() == noErr) DisposeHandle(existing);
    }
    AddResource(handle, ResType(type), id, kNoName);
    if (OSErr err = ResError()) return err;
    WriteResource(handle);
    return ResError();
}

void UResource::SaveFileAlias(const TFSSpec& file, short id) {
    FSRef ref = file.GetFSRef();
    AliasHandle alias = nullptr;
    FailOSErr(FSNewAlias(nullptr, &ref, &alias));
    Handle h = reinterpret_cast<Handle>(alias);
    OSErr err = SaveResource(h, 'alis', id);
    if (err) {
        // A home file of -1 means the handle never became a resource and is still owned here.
        // After a failed write it belongs to the file, and disposing of it would leave the map
        // pointing at freed memory.
        if (HomeResFile(h) == -1) DisposeHandle(h);
        LException::Throw(err);
    }
}

void UResource::SaveVolumeAlias(short volume, short id) {
    FSSpec root;
    FailOSErr(FSMakeFSSpec(volume, fsRtDirID, kNoName, &root));
    SaveFileAlias(TFSSpec(root), id);
}

short UResource::ResolveVolumeAlias(short id) {
    Handle h = Get1Resource('alis', id);
    if (!h) return 0;
    short volume = ResolveVolumeAlias(reinterpret_cast<AliasRecord**>(h));
    ReleaseResource(h);
    return volume;
}

short UResource::ResolveVolumeAlias(AliasRecord** alias) {
    FSSpec target;
    Boolean changed = false;
    // The changed flag is not looked at, so an alias updated while resolving is not written back.
    if (!alias || ResolveAlias(nullptr, alias, &target, &changed) != noErr) return 0;
    return target.vRefNum;
}

void UResource::AddNamedString(short id, const char* name, const char* text) {
    const size_t length = std::strlen(text);
    Handle data = NewHandle(Size(length + 1));
    FailNIL(data);
    (*data)[0] = char(length);
    std::memcpy(*data + 1, text, length);
    unsigned char pname[256];
    pname[0] = UInt8(std::strlen(name));
    std::memcpy(pname + 1, name, pname[0]);
    // This adds the string to the map in memory; it reaches the disk when the file is next updated
    // or closed.
    AddResource(data, 'STR ', id, pname);
    if (OSErr err = ResError()) {
        DisposeHandle(data);
        LException::Throw(err);
    }
}
