#include "files/MoreFilesExtras.h"

#include "files/aliases/Aliases.h"
#include "files/catalog/FSNameCodec.h"

#include <cstring>
#include <string>
#include <vector>

OSErr MyIsAliasFile(const FSSpec* fileFSSpec, Boolean* aliasFileFlag, Boolean* folderFlag) {
    if (!fileFSSpec) return paramErr;
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(fileFSSpec, &ref)) return err;
    return FSIsAliasFile(&ref, aliasFileFlag, folderFlag);
}

OSErr ResolveAliasFileMountOption(FSSpec* fileFSSpec, Boolean resolveAliasChains, Boolean* targetIsFolder,
                                  Boolean* wasAliased, Boolean) {
    return ResolveAliasFile(fileFSSpec, resolveAliasChains, targetIsFolder, wasAliased);
}

namespace {

constexpr size_t kOwnCopyBuffer = 0x20000;

// The folder a classic spec names: (vRefNum, parID, name) is the folder
// itself, or (vRefNum, dirID, empty).
OSErr FolderRef(const FSSpec* spec, FSRef& folder, FSCatalogInfo& info) {
    if (OSErr err = FSpMakeFSRef(spec, &folder)) return err;
    if (OSErr err = FSGetCatalogInfo(&folder, kFSCatInfoNodeFlags | kFSCatInfoVolume, &info, nullptr, nullptr,
                                     nullptr))
        return err;
    return (info.nodeFlags & kFSNodeIsDirectoryMask) ? noErr : dirNFErr;
}

std::u16string NameOf(ConstStr255Param name) { return FSNameCodec::Decode(FSNameCodec::FromMacRoman(name)); }

bool Taken(const FSRef& folder, const std::u16string& name) {
    FSRef other;
    return FSMakeFSRefUnicode(&folder, name.size(), reinterpret_cast<const UniChar*>(name.data()),
                              0, &other) == noErr;
}

OSErr Rename(FSRef& item, const std::u16string& name) {
    return FSRenameUnicode(&item, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0,
                           &item);
}

// A name free in both folders, for a file passing from one to the other.
std::u16string PassingName(const FSRef& from, const FSRef& to) {
    for (unsigned n = 1;; ++n) {
        const std::string text = "moving-" + std::to_string(n) + ".tmp";
        const std::u16string name(text.begin(), text.end());
        if (!Taken(from, name) && !Taken(to, name)) return name;
    }
}

OSErr CopyFork(const FSRef& from, const FSRef& to, bool resource, UInt8* buffer, ByteCount size) {
    HFSUniStr255 fork;
    resource ? FSGetResourceForkName(&fork) : FSGetDataForkName(&fork);
    FSIORefNum in = 0, out = 0;
    if (OSErr err = FSOpenFork(&from, fork.length, fork.unicode, fsRdPerm, &in)) return err;
    OSErr err = FSOpenFork(&to, fork.length, fork.unicode, fsWrPerm, &out);
    while (err == noErr) {
        ByteCount read = 0, written = 0;
        const OSErr readErr = FSReadFork(in, fsAtMark, 0, size, buffer, &read);
        if (readErr != noErr && readErr != eofErr) err = readErr;
        else if (read > 0) err = FSWriteFork(out, fsAtMark, 0, read, buffer, &written);
        if (readErr == eofErr || read == 0) break;
    }
    FSCloseFork(in);
    if (out) {
        const OSErr closed = FSCloseFork(out);
        if (!err) err = closed;
    }
    return err;
}

} // namespace

OSErr FSpMoveRenameCompat(const FSSpec* srcSpec, const FSSpec* dstSpec, ConstStr255Param copyName) {
    if (!srcSpec || !dstSpec) return paramErr;
    FSRef item, source, destination;
    FSCatalogInfo info{}, folderInfo{};
    if (OSErr err = FSpMakeFSRef(srcSpec, &item)) return err;
    if (OSErr err = FSGetCatalogInfo(&item, kFSCatInfoVolume, &info, nullptr, nullptr, &source)) return err;
    if (OSErr err = FolderRef(dstSpec, destination, folderInfo)) return err;
    if (info.volume != folderInfo.volume) return diffVolErr;
    const std::u16string name = NameOf(copyName ? copyName : srcSpec->name);
    if (FSCompareFSRefs(&source, &destination) == noErr) return Rename(item, name);
    if (Taken(destination, name)) return dupFNErr;
    // Under a name free on both sides, so neither folder's items are in the way.
    const std::u16string passing = PassingName(source, destination);
    if (OSErr err = Rename(item, passing)) return err;
    OSErr err = FSMoveObject(&item, &destination, &item);
    if (!err) err = Rename(item, name);
    return err;
}

OSErr FSpFileCopy(const FSSpec* srcSpec, const FSSpec* dstSpec, ConstStr255Param copyName, void* copyBufferPtr,
                  long copyBufferSize, Boolean preflight) {
    if (!srcSpec || !dstSpec || copyBufferSize < 0) return paramErr;
    FSRef from, destination;
    FSCatalogInfo info{}, folderInfo{};
    if (OSErr err = FSpMakeFSRef(srcSpec, &from)) return err;
    const FSCatalogInfoBitmap wanted = kFSCatInfoNodeFlags | kFSCatInfoFinderInfo | kFSCatInfoDataSizes |
                                       kFSCatInfoRsrcSizes;
    if (OSErr err = FSGetCatalogInfo(&from, wanted, &info, nullptr, nullptr, nullptr)) return err;
    if (info.nodeFlags & kFSNodeIsDirectoryMask) return notAFileErr;
    if (OSErr err = FolderRef(dstSpec, destination, folderInfo)) return err;
    const std::u16string name = NameOf(copyName ? copyName : srcSpec->name);
    if (Taken(destination, name)) return dupFNErr;
    if (preflight) {
        FSVolumeInfo volume{};
        if (FSGetVolumeInfo(folderInfo.volume, 0, nullptr, kFSVolInfoSizes, &volume, nullptr, nullptr) == noErr &&
            volume.freeBytes < info.dataLogicalSize + info.rsrcLogicalSize)
            return dskFulErr;
    }
    FSRef to;
    FSCatalogInfo finder{};
    std::memcpy(finder.finderInfo, info.finderInfo, sizeof finder.finderInfo);
    if (OSErr err = FSCreateFileUnicode(&destination, name.size(), reinterpret_cast<const UniChar*>(name.data()),
                                        kFSCatInfoFinderInfo, &finder, &to, nullptr))
        return err;
    std::vector<UInt8> own;
    auto* buffer = static_cast<UInt8*>(copyBufferPtr);
    ByteCount size = ByteCount(copyBufferSize);
    if (!buffer || size == 0) {
        own.resize(kOwnCopyBuffer);
        buffer = own.data();
        size = own.size();
    }
    OSErr err = CopyFork(from, to, false, buffer, size);
    if (!err && info.rsrcLogicalSize > 0) err = CopyFork(from, to, true, buffer, size);
    if (err) FSDeleteObject(&to);
    return err;
}
