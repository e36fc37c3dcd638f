/*
 * Item operations turn a TFSSpec into an FSRef, call the File Manager and wrap any FSRef it hands
 * back in a new TFSSpec. Those that need an existing item go through ExistingRef, so a missing one
 * throws before the real call is made. Creation starts from the parent's FSRef and passes the name
 * as UTF-16 units instead. The volume queries need only a volume reference number. No state is
 * kept between calls.
 */
#include "src/foundation/files/UFSSpec.h"

#include "files/aliases/Aliases.h"
#include "files/folders/Folders.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr long kMaxUniqueNumber = 9999;
// Bounds the climb in ItemIsInTrash, so that a chain of parents that never reaches a root still
// ends.
constexpr int kMaxTrashDepth = 4096;

FSRef ExistingRef(const TFSSpec& spec) {
    FSRef ref;
    if (!spec.GetFSRef(ref)) LException::Throw(fnfErr);
    return ref;
}

std::vector<UniChar> UnitsOf(const TCFString& name) {
    std::vector<UniChar> units(size_t(name.Length()));
    // An empty name leaves the vector without storage to write into, so the copy is skipped.
    if (!units.empty()) name.Unicode(name.Length(), units.data());
    return units;
}

bool IsFolder(const FSCatalogInfo& info) {
    return (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
}

} // namespace

void UFSSpec::GetCatalogInfo(const TFSSpec& spec, FSCatalogInfo& info, unsigned long bitmap) {
    FSRef ref = ExistingRef(spec);
    if (OSErr err = FSGetCatalogInfo(&ref, FSCatalogInfoBitmap(bitmap), &info, nullptr, nullptr, nullptr))
        LException::Throw(err);
}

void UFSSpec::GetCreatorAndType(const TFSSpec& spec, unsigned long& creator, unsigned long& type) {
    // Cleared first, so both are zero if the lookup below throws.
    creator = type = 0;
    FSCatalogInfo info;
    GetCatalogInfo(spec, info, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo);
    if (IsFolder(info)) {
        creator = 'MACS';
        type = 'fold';
        return;
    }
    // The catalog keeps Finder information as raw bytes that have the layout of a FileInfo only
    // for files, so folders must have returned before this copy.
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    creator = finder.fileCreator;
    type = finder.fileType;
}

Int64 UFSSpec::GetLength(const TFSSpec& spec, unsigned char resourceFork) {
    FSRef ref;
    FSCatalogInfo info;
    // Only the sizes of the wanted fork are requested, so the other fork's size in info must not
    // be read.
    FSCatalogInfoBitmap which =
        kFSCatInfoNodeFlags | (resourceFork ? kFSCatInfoRsrcSizes : kFSCatInfoDataSizes);
    // The order matters: info may be looked at by IsFolder only once the catalog call has filled
    // it.
    if (!spec.GetFSRef(ref) || FSGetCatalogInfo(&ref, which, &info, nullptr, nullptr, nullptr) != noErr ||
        IsFolder(info))
        return 0;
    return Int64(resourceFork ? info.rsrcLogicalSize : info.dataLogicalSize);
}

TFSSpec UFSSpec::ResolveAlias(const TFSSpec& spec) {
    FSRef ref;
    if (!spec.GetFSRef(ref)) return spec;
    Boolean isFolder = false, wasAliased = false;
    // The first true follows a chain of aliases to its end. An alias that cannot be resolved
    // throws; it is not returned as if it were an ordinary file.
    if (OSErr err = FSResolveAliasFile(&ref, true, &isFolder, &wasAliased)) LException::Throw(err);
    return wasAliased ? TFSSpec(ref) : spec;
}

OSErr UFSSpec::GetFolderContents(const TFSSpec& folder, std::vector<TFSSpec>& items, bool filesOnly) {
    FSRef ref;
    if (!folder.GetFSRef(ref)) return noErr;
    FSIterator iterator;
    if (OSErr err = FSOpenIterator(&ref, kFSIterateFlat, &iterator)) return err;
    for (;;) {
        ItemCount count = 0;
        FSCatalogInfo info;
        FSRef item;
        OSErr err = FSGetCatalogInfoBulk(iterator, 1, &count, nullptr, kFSCatInfoNodeFlags, &info, &item,
                                         nullptr, nullptr);
        // The bulk call may deliver an item together with errFSNoMoreItems, so the count is looked
        // at before the status can end the loop; otherwise the last item could be lost.
        if (count == 1 && (err == noErr || err == errFSNoMoreItems) && !(filesOnly && IsFolder(info)))
            items.push_back(TFSSpec(item));
        if (err == noErr || err == afpAccessDenied) continue;
        // Items appended before a failure stay in the vector, so the caller must check the status
        // before taking the list as complete. A failure to close is told only when the listing
        // itself ended normally.
        OSErr closeErr = FSCloseIterator(iterator);
        // Any other failure is told, never taken for the folder's end.
        return err == errFSNoMoreItems ? closeErr : err;
    }
}

TFSSpec UFSSpec::Rename(const TFSSpec& spec, const TCFString& newName) {
    FSRef ref = ExistingRef(spec), renamed;
    std::vector<UniChar> units = UnitsOf(newName);
    // The result is built from the FSRef that the rename hands back, since the one passed in need
    // not stay valid once the name has changed.
    if (OSErr err = FSRenameUnicode(&ref, units.size(), units.data(), 0, &renamed)) LException::Throw(err);
    return TFSSpec(renamed);
}

void UFSSpec::FailSaving(OSErr err, const TFSSpec& spec) {
    // Only the too-long name gets a text of its own; any other status is thrown bare.
    if (err != errFSNameTooLong) LException::Throw(err);
    const TCFString text("“^0” cannot be saved: its name is too long. Choose a shorter name.",
                         kCFStringEncodingUTF8);
    LException::Throw(err, text.PlugParams(spec.GetName()));
}

void UFSSpec::Delete(const TFSSpec& spec, bool failOnError) {
    FSRef ref = ExistingRef(spec);
    // The File Manager refuses to delete a folder that still holds items; without failOnError the
    // caller is not told.
    OSErr err = FSDeleteObject(&ref);
    if (err && failOnError) LException::Throw(err);
}

void UFSSpec::CreateFile(const TFSSpec& spec, unsigned long creator, unsigned long type) {
    FSRef parent = spec.GetParentFSRef();
    std::vector<UniChar> units = UnitsOf(spec.GetName());
    FSCatalogInfo info{};
    // FileInfo takes the type before the creator, the reverse of this method's parameters.
    FileInfo finder{OSType(type), OSType(creator), 0, {0, 0}, 0};
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    // One nonzero code is enough to store both, so a type given with creator 0 writes that zero
    // too. With both zero, no Finder information is passed at all.
    FSCatalogInfoBitmap which = (creator || type) ? kFSCatInfoFinderInfo : kFSCatInfoNone;
    if (OSErr err = FSCreateFileUnicode(&parent, units.size(), units.data(), which, &info, nullptr, nullptr))
        LException::Throw(err);
}

unsigned long UFSSpec::CreateFolder(TFSSpec& spec) {
    FSRef parent = spec.GetParentFSRef(), made;
    std::vector<UniChar> units = UnitsOf(spec.GetName());
    UInt32 id = 0;
    if (OSErr err = FSCreateDirectoryUnicode(&parent, units.size(), units.data(), kFSCatInfoNone, nullptr,
                                             &made, nullptr, &id))
        LException::Throw(err);
    // Replaced only after success, so a throw leaves the caller's reference as it was.
    spec = TFSSpec(made);
    return id;
}

TFSSpec UFSSpec::MakeUniqueName(const TFSSpec& spec) {
    if (!spec.Exists()) return spec;
    TCFString name = spec.GetName();
    TCFString base = name.RemoveSuffix();
    // The extension is whatever follows the base and so keeps its dot: "a.txt" splits into "a" and
    // ".txt", and the first candidate is "a[1].txt".
    TCFString extension = name.Substring(base.Length(), name.Length() - base.Length());
    // A folder's reference names the items inside it: name siblings from its parent.
    TFSSpec candidate = spec.IsFolder() ? TFSSpec(spec.GetParentFSRef()) : spec;
    for (long i = 1; i <= kMaxUniqueNumber; ++i) {
        candidate.SetName(base + TCFString("[") + TCFString::Int(i) + TCFString("]") + extension);
        // The name is found free but not reserved, so creating the item can still fail if another
        // program takes the name first.
        if (!candidate.Exists()) return candidate;
    }
    LException::Throw(paramErr);
}

TFSSpec UFSSpec::TempFileSpec(short volume) {
    FSRef folder;
    HFSUniStr255 name;
    if (OSErr err = FindFreeTemporaryName(volume, &folder, &name)) LException::Throw(err);
    return TFSSpec(folder, TCFString(name.length, name.unicode));
}

void UFSSpec::SortTFSSpecs(std::vector<TFSSpec>& specs) {
    // Each name is fetched once, before sorting, so that the comparisons need not ask for it again
    // and again.
    std::vector<std::pair<TCFString, TFSSpec>> named;
    named.reserve(specs.size());
    for (const TFSSpec& spec : specs)
        named.emplace_back(spec.GetName(), spec);
    // The stable sort keeps items whose names compare equal in the order they came in.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first.FinderCompareTo(b.first, true) < 0; });
    for (size_t i = 0; i < specs.size(); ++i)
        specs[i] = named[i].second;
}

bool UFSSpec::ItemIsInTrash(const TFSSpec& spec) {
    short volume = 0;
    long directory = 0;
    if (FindFolder(kOnAppropriateDisk, kTrashFolderType, kDontCreateFolder, &volume, &directory) != noErr)
        return false;
    TFSSpec trash(volume, (unsigned long)directory);
    try {
        TFSSpec current = spec;
        // Compares the item, then each parent in turn. For an item b in a folder a in the Trash,
        // the third pass finds the match.
        for (int depth = 0; depth < kMaxTrashDepth; ++depth) {
            // Each volume's root has this same directory id. The test stands before the step
            // upwards, so the root's parent is never asked for.
            if (current.GetNodeID() == fsRtDirID) return false;
            if (current == trash) return true;
            current = TFSSpec(current.GetParentFSRef());
        }
    } catch (const LException&) {
    }
    // Reached when a lookup on the way up throws or the depth limit runs out; both count as not in
    // the Trash.
    return false;
}

OSErr UFSSpec::FlushAllVolumes() {
    // Volumes are indexed from 1, and an error is the only way out, so this method never answers
    // noErr.
    for (ItemCount index = 1;; ++index) {
        FSVolumeRefNum volume = 0;
        if (OSErr err = FSGetVolumeInfo(kFSInvalidVolumeRefNum, index, &volume, kFSVolInfoNone, nullptr,
                                        nullptr, nullptr))
            return err;
        // The status is dropped, so that one volume that fails to flush does not keep the rest
        // from being flushed.
        FlushVol(nullptr, volume);
    }
}

bool UFSSpec::IsRemote(short volume) {
    GetVolParmsInfoBuffer parms{};
    HParamBlockRec pb{};
    pb.ioParam.ioVRefNum = volume;
    pb.ioParam.ioBuffer = reinterpret_cast<Ptr>(&parms);
    pb.ioParam.ioReqCount = sizeof parms;
    // A file system may fill only part of the buffer, so the byte count is checked before the
    // server address is relied on. A nonzero address marks a remote volume.
    return PBHGetVolParmsSync(&pb) == noErr && pb.ioParam.ioActCount > 10 && parms.vMServerAdr != 0;
}

bool UFSSpec::IsShared(short volume) {
    GetVolParmsInfoBuffer parms{};
    HParamBlockRec pb{};
    pb.ioParam.ioVRefNum = volume;
    pb.ioParam.ioBuffer = reinterpret_cast<Ptr>(&parms);
    pb.ioParam.ioReqCount = sizeof parms;
    // The constant is a bit number, hence the shift. A failed call answers false.
    return PBHGetVolParmsSync(&pb) == noErr && (parms.vMAttrib & (1 << bHasPersonalAccessPrivileges)) != 0;
}
