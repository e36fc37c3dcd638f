#include "resources/ResourceForkFiles.h"

#include "resources/FileManagerForkBackend.h"
#include "resources/ResourceForkBackend.h"

#include <cstring>

namespace {

// Which fork a fork name names; the resource fork for any name but the data
// fork's, whose opening then fails as the File Manager says.
bool IsResourceFork(UniCharCount length, const UniChar* name) {
    HFSUniStr255 data;
    FSGetDataForkName(&data);
    return !(length == data.length && (length == 0 || std::memcmp(name, data.unicode, length * 2) == 0));
}

OSErr Open(OSErr lookupError, const FSRef& ref, bool resourceFork, SInt8 permission, ResFileRefNum* refNum) {
    return OpenResourceFileWithBackend(FileManagerForkBackend::ForItem(lookupError, ref, resourceFork),
                                       permission, refNum);
}

// The file, made when missing; then the map in the fork.
OSErr Create(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
             FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, bool resourceFork,
             FSRef* newRef, FSSpec* newSpec) {
    FSRef ref{};
    OSErr err = FSMakeFSRefUnicode(parentRef, nameLength, name, 0, &ref);
    if (err == fnfErr)
        err = FSCreateFileUnicode(parentRef, nameLength, name, whichInfo, catalogInfo, &ref, nullptr);
    auto backend = FileManagerForkBackend::ForItem(err, ref, resourceFork);
    err = CreateResourceMapWithBackend(*backend);
    if (!err && newRef) *newRef = ref;
    if (!err && newSpec) FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, newSpec, nullptr);
    return err;
}

} // namespace

ResFileRefNum FSOpenResFile(const FSRef* ref, SInt8 permission) {
    ResFileRefNum refNum = -1;
    FSRef none{};
    Open(ref ? noErr : paramErr, ref ? *ref : none, true, permission, &refNum);
    return refNum;
}

ResFileRefNum FSpOpenResFile(const FSSpec* spec, SInt8 permission) {
    FSRef ref{};
    OSErr err = spec ? FSpMakeFSRef(spec, &ref) : paramErr;
    ResFileRefNum refNum = -1;
    Open(err, ref, true, permission, &refNum);
    return refNum;
}

OSErr FSOpenResourceFile(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                         SInt8 permissions, ResFileRefNum* refNum) {
    FSRef none{};
    return Open(ref ? noErr : paramErr, ref ? *ref : none, IsResourceFork(forkNameLength, forkName),
                permissions, refNum);
}

void FSCreateResFile(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                     FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                     FSSpec* newSpec) {
    Create(parentRef, nameLength, name, whichInfo, catalogInfo, true, newRef, newSpec);
}

OSErr FSCreateResourceFile(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                           FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                           UniCharCount forkNameLength, const UniChar* forkName, FSRef* newRef,
                           FSSpec* newSpec) {
    return Create(parentRef, nameLength, name, whichInfo, catalogInfo,
                  IsResourceFork(forkNameLength, forkName), newRef, newSpec);
}

void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag) {
    OSErr err = spec ? FSpCreate(spec, creator, fileType, scriptTag) : paramErr;
    FSRef ref{};
    if (err == noErr || err == dupFNErr) err = FSpMakeFSRef(spec, &ref);
    auto backend = FileManagerForkBackend::ForItem(err, ref, true);
    CreateResourceMapWithBackend(*backend);
}
