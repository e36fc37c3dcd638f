// The Alias Manager's calls over FSAliasRecord and symbolic links.
#include "base/Endian.h"
#include "base/MacMemory.h"
#include "files/aliases/Aliases.h"
#include "files/aliases/FSAliasRecord.h"
#include "files/catalog/FSCatalog.h"
#include "files/catalog/FSNameCodec.h"
#include "files/volumes/FSVolumeTable.h"

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxAliasChain = 10;

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    for (size_t start = 1; start < path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The path that leads from folder to target ("../x/y").
std::string RelativePath(const std::string& folder, const std::string& target) {
    std::vector<std::string> from = Components(folder), to = Components(target);
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    std::string relative;
    for (size_t i = common; i < from.size(); ++i)
        relative += relative.empty() ? ".." : "/..";
    for (size_t i = common; i < to.size(); ++i)
        relative += (relative.empty() ? "" : "/") + to[i];
    return relative.empty() ? "." : relative;
}

std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& rest) {
    if (rest.empty()) return folder;
    return (folder == "/" ? "" : folder) + "/" + rest;
}

// The part of path below the volume mounted at mountPoint ("" for its root).
std::string BelowMountPoint(const std::string& mountPoint, const std::string& path) {
    if (path.size() <= mountPoint.size()) return std::string();
    return path.substr(mountPoint == "/" ? 1 : mountPoint.size() + 1);
}

// The volume's path for relative (taken from the volume's root), with "." and
// ".." worked out by name. A record comes from a document, which may come
// from anyone: what it says relative to a volume must stay on that volume, so
// a path that climbs above the root names nothing (false).
bool OnVolumePath(const std::string& mountPoint, const std::string& relative, std::string& path) {
    std::vector<std::string> kept;
    for (const std::string& part : Components("/" + relative)) {
        if (part.empty() || part == ".") continue;
        if (part != "..")
            kept.push_back(part);
        else if (kept.empty())
            return false;
        else
            kept.pop_back();
    }
    path = mountPoint;
    for (const std::string& part : kept)
        path = Join(path, part);
    return true;
}

bool Accept(const FSAliasRecord& record, const std::string& path, FSItem& item) {
    if (path.empty() || FSCatalog::FromPath(path, false, item) != noErr) return false;
    bool folder = (record.flags & FSAliasRecord::kFolderFlag) != 0;
    return folder == item.st.IsDirectory();
}

// The same place inside a mounted volume the test picks.
template <typename Test> bool OnVolume(const FSAliasRecord& record, Test test, FSItem& item) {
    FSVolume volume;
    std::string path;
    for (unsigned long index = 1; FSVolumeTable::Shared().ByIndex(index, volume); ++index)
        if (test(volume) && OnVolumePath(volume.mountPoint, record.volumePath, path) &&
            Accept(record, path, item))
            return true;
    return false;
}

// Where the path from the document's folder leads, on the document's volume.
bool FromDocument(const FSRef* fromFile, const FSAliasRecord& record, FSItem& item) {
    FSItem document;
    if (!fromFile || record.relativePath.empty() || FSCatalog::Resolve(fromFile, document) != noErr)
        return false;
    const std::string& mountPoint = document.volume.mountPoint;
    std::string folder = BelowMountPoint(mountPoint, Folder(document.path)), path;
    return OnVolumePath(mountPoint, folder.empty() ? record.relativePath : folder + "/" + record.relativePath,
                        path) &&
           Accept(record, path, item);
}

OSErr Find(const FSRef* fromFile, const FSAliasRecord& record, FSItem& item) {
    if (FromDocument(fromFile, record, item)) return noErr;
    if (Accept(record, record.absolutePath, item)) return noErr;
    if (!record.volumeUUID.empty() &&
        OnVolume(
            record, [&](const FSVolume& v) { return v.uuid == record.volumeUUID; }, item))
        return noErr;
    if (OnVolume(
            record, [&](const FSVolume& v) { return v.name == record.volumeName; }, item))
        return noErr;
    return fnfErr;
}

OSErr SpecOf(const FSRef& ref, FSSpec* spec) {
    return spec ? FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr) : noErr;
}

} // namespace

Size GetAliasSize(AliasHandle alias) {
    if (!alias || !*alias || GetHandleSize(reinterpret_cast<Handle>(alias)) < Size(sizeof(AliasRecord)))
        return 0;
    return ReadBE16((*alias)->hidden + 4);
}

OSType GetAliasUserType(AliasHandle alias) {
    if (!alias || !*alias || GetHandleSize(reinterpret_cast<Handle>(alias)) < Size(sizeof(AliasRecord)))
        return 0;
    return ReadBE32((*alias)->hidden);
}

void SetAliasUserType(AliasHandle alias, OSType userType) {
    if (alias && *alias && GetHandleSize(reinterpret_cast<Handle>(alias)) >= Size(sizeof(AliasRecord)))
        WriteBE32((*alias)->hidden, userType);
}

OSErr FSNewAlias(const FSRef* fromFile, const FSRef* target, AliasHandle* inAlias) {
    if (!inAlias) return paramErr;
    *inAlias = nullptr;
    FSItem item, document;
    if (OSErr err = FSCatalog::Resolve(target, item)) return err;
    FSAliasRecord record;
    record.flags = item.st.IsDirectory() ? FSAliasRecord::kFolderFlag : 0;
    record.absolutePath = item.path;
    record.volumeName = item.volume.name;
    record.volumeUUID = item.volume.uuid;
    record.volumePath = item.IsRoot() ? std::string() : BelowMountPoint(item.volume.mountPoint, item.path);
    record.targetName = item.IsRoot() ? item.volume.name : item.name;
    if (fromFile && FSCatalog::Resolve(fromFile, document) == noErr &&
        document.volume.vRefNum == item.volume.vRefNum)
        record.relativePath = RelativePath(Folder(document.path), item.path);
    std::vector<UInt8> bytes;
    if (!record.Encode(bytes)) return paramErr;
    Handle h = NewHandle(Size(bytes.size()));
    if (!h) return memFullErr;
    std::memcpy(*h, bytes.data(), bytes.size());
    *inAlias = reinterpret_cast<AliasHandle>(h);
    return noErr;
}

OSErr FSNewAliasMinimal(const FSRef* target, AliasHandle* inAlias) {
    return FSNewAlias(nullptr, target, inAlias);
}

OSErr FSResolveAliasWithMountFlags(const FSRef* fromFile, AliasHandle inAlias, FSRef* target,
                                   Boolean* wasChanged, unsigned long) {
    if (wasChanged) *wasChanged = false;
    if (!inAlias || !*inAlias || !target) return paramErr;
    Handle h = reinterpret_cast<Handle>(inAlias);
    FSAliasRecord record;
    if (!record.Decode(reinterpret_cast<const UInt8*>(*h), size_t(GetHandleSize(h)))) return paramErr;
    FSItem item;
    if (OSErr err = Find(fromFile, record, item)) return err;
    FSCatalog::MakeRef(item, *target);
    if (wasChanged) *wasChanged = item.path != record.absolutePath;
    return noErr;
}

OSErr FSCopyAliasInfo(AliasHandle alias, HFSUniStr255* targetName, HFSUniStr255* volumeName) {
    if (!alias || !*alias) return paramErr;
    Handle h = reinterpret_cast<Handle>(alias);
    FSAliasRecord record;
    if (!record.Decode(reinterpret_cast<const UInt8*>(*h), size_t(GetHandleSize(h)))) return paramErr;
    if (targetName) FSNameCodec::ToHFSUniStr255(record.targetName, *targetName);
    if (volumeName) FSNameCodec::ToHFSUniStr255(record.volumeName, *volumeName);
    return noErr;
}

OSErr FSResolveAlias(const FSRef* fromFile, AliasHandle alias, FSRef* target, Boolean* wasChanged) {
    return FSResolveAliasWithMountFlags(fromFile, alias, target, wasChanged, 0);
}

OSErr NewAlias(const FSSpec* fromFile, const FSSpec* target, AliasHandle* alias) {
    FSRef from, to;
    if (OSErr err = FSpMakeFSRef(target, &to)) return err;
    bool hasFrom = fromFile && FSpMakeFSRef(fromFile, &from) == noErr;
    return FSNewAlias(hasFrom ? &from : nullptr, &to, alias);
}

OSErr ResolveAlias(const FSSpec* fromFile, AliasHandle alias, FSSpec* target, Boolean* wasChanged) {
    FSRef from, to;
    bool hasFrom = fromFile && FSpMakeFSRef(fromFile, &from) == noErr;
    if (OSErr err = FSResolveAlias(hasFrom ? &from : nullptr, alias, &to, wasChanged)) return err;
    return SpecOf(to, target);
}

OSErr FSIsAliasFile(const FSRef* fileRef, Boolean* aliasFileFlag, Boolean* folderFlag) {
    FSItem item;
    if (OSErr err = FSCatalog::Resolve(fileRef, item)) return err;
    if (aliasFileFlag) *aliasFileFlag = item.st.IsSymlink();
    if (folderFlag) *folderFlag = item.st.IsDirectory();
    return noErr;
}

OSErr FSResolveAliasFileWithMountFlags(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                                       Boolean* wasAliased, unsigned long) {
    if (wasAliased) *wasAliased = false;
    if (targetIsFolder) *targetIsFolder = false;
    FSItem item;
    if (OSErr err = FSCatalog::Resolve(theRef, item)) return err;
    bool aliased = false;
    for (int depth = 0; item.st.IsSymlink(); ++depth) {
        if (depth == kMaxAliasChain || (aliased && !resolveAliasChains)) break;
        std::string link(4096, '\0');
        ssize_t n = readlink(item.path.c_str(), link.data(), link.size());
        if (n <= 0 || size_t(n) >= link.size()) return fnfErr;
        link.resize(size_t(n));
        std::string next = link[0] == '/' ? link : Join(Folder(item.path), link);
        FSItem target;
        if (FSCatalog::FromPath(next, false, target) != noErr) return fnfErr;
        item = target;
        aliased = true;
    }
    if (item.st.IsSymlink() && resolveAliasChains) return fnfErr;
    FSCatalog::MakeRef(item, *theRef);
    if (wasAliased) *wasAliased = aliased;
    if (targetIsFolder) *targetIsFolder = item.st.IsDirectory();
    return noErr;
}

OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                         Boolean* wasAliased) {
    return FSResolveAliasFileWithMountFlags(theRef, resolveAliasChains, targetIsFolder, wasAliased, 0);
}

OSErr ResolveAliasFile(FSSpec* theSpec, Boolean resolveAliasChains, Boolean* targetIsFolder,
                       Boolean* wasAliased) {
    if (!theSpec) return paramErr;
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(theSpec, &ref)) return err;
    if (OSErr err = FSResolveAliasFile(&ref, resolveAliasChains, targetIsFolder, wasAliased)) return err;
    return SpecOf(ref, theSpec);
}
