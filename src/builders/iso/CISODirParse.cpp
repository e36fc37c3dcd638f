// Reading a directory's contents from a folder of a mounted volume: one node
// per catalog item, aliases resolved by option (never into an enclosing
// folder), system items at the top of a volume and special files left out.
#include "src/builders/iso/CISODir.h"
#include "src/builders/iso/CISORootDir.h"

#include "base/DateTimeUtils.h"
#include "corefoundation/CFString.h"
#include "files/forks/FSFinderInfo.h"
#include "files/catalog/FSTreeReadAhead.h"
#include "files/folders/Folders.h"
#include "files/MoreFilesExtras.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/navigation/CNavigationFilter.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace {
// Converts the low 32 bits of the UTC date alone; highSeconds plays no part in the result.
// AddHFSPlusNode stores both forms, the raw UTC seconds and the local ones made here.
UInt32 LocalSeconds(const UTCDateTime& date) {
    UInt32 local = 0;
    ConvertUTCToLocalTime(date.lowSeconds, &local);
    return local;
}

bool IsFolder(const FSCatalogInfo& info) { return info.nodeFlags & kFSNodeIsDirectoryMask; }

// The catalog holds Finder info as raw bytes, so it is copied into a struct rather than read
// through a cast. Reading it as FileInfo also works for folders, because FolderInfo keeps its
// flags at the same offset.
UInt16 FinderFlags(const FSCatalogInfo& info) {
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    return finder.finderFlags;
}

// FIFOs, sockets and devices have no data to write, and opening one could
// block or have side effects; they are never part of a tree.
bool IsDeviceOrPipe(const FSCatalogInfo& info) {
    FSPermissionInfo permissions;
    std::memcpy(&permissions, info.permissions, sizeof permissions);
    mode_t type = permissions.mode & S_IFMT;
    return type == S_IFIFO || type == S_IFSOCK || type == S_IFCHR || type == S_IFBLK;
}

bool IsLink(const FSCatalogInfo& info) {
    FSPermissionInfo permissions;
    std::memcpy(&permissions, info.permissions, sizeof permissions);
    return (permissions.mode & S_IFMT) == S_IFLNK;
}

// Case and accents are ignored, so "TRASH" matches "Trash".
bool SameName(const unsigned char* name, const char* text) {
    return TCFString(name).CompareTo(TCFString(text), kCFCompareCaseInsensitive | kCFCompareDiacriticInsensitive) == 0;
}

// The folder the system keeps of that type on the volume, when it exists.
bool IsSystemFolder(short volume, long nodeID, OSType type) {
    // Matching by folder ID finds the folder whatever it is called. kDontCreateFolder matters: a
    // mere question must not add a folder to the volume being read. An error counts as "no such
    // folder".
    short foundVolume = 0;
    long foundID = 0;
    if (FindFolder(volume, type, kDontCreateFolder, &foundVolume, &foundID) != noErr) return false;
    return foundVolume == volume && foundID == nodeID;
}
} // namespace

// ---- special items

bool CISODir::Filter(short volume, long parentID, const unsigned char* name, long nodeID, const FileInfo& finderInfo,
                     bool isFolder) {
    // Nothing below the top level of a volume is ever special, so a nested folder called "Trash"
    // is kept. A null name is treated as an ordinary item.
    if (parentID != long(fsRtDirID) || !name) return false;
    if (isFolder) {
        // The ID check comes first; the name checks after it catch folders that FindFolder does
        // not report for this volume. The folder branch returns without looking at finderInfo.
        for (OSType type : {OSType('desk'), OSType('trsh'), OSType('empt'), OSType('temp')})
            if (IsSystemFolder(volume, nodeID, type)) return true;
        // A Pascal string: the length byte 0x0e is 14, for three control characters and the 11
        // letters of "Move&Rename".
        static const unsigned char kMoveRename[] = "\x0e\x03\x02\x01Move&Rename";
        return SameName(name, "Trash") ||
               TCFString(name).CompareTo(TCFString(kMoveRename), kCFCompareCaseInsensitive |
                                                                    kCFCompareDiacriticInsensitive) == 0;
    }
    // This name is enough by itself. The file tests further down also require the invisible flag,
    // so a visible file called "Desktop" stays in the tree.
    if (SameName(name, "VM Storage")) return true;
    if (!(finderInfo.finderFlags & kIsInvisible)) return false;
    return finderInfo.fileType == 'BTFL' || finderInfo.fileType == 'DTFL' || SameName(name, "AppleShare PDS") ||
           SameName(name, "Desktop");
}

bool CISODir::Filter(const TFSSpec& spec) {
    CInfoPBRec pb;
    // An item whose catalog info cannot be read is reported as not special, so a failure here
    // keeps it rather than dropping it.
    if (CNavigationFilter::GetInfoPBRecFromFSSpec(spec, pb) != noErr) return false;
    FSSpec classic = spec.GetFSSpec();
    bool folder = pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask;
    FileInfo finder;
    std::memcpy(&finder, &pb.hFileInfo.ioFlFndrInfo, sizeof finder);
    // The parameter block is a union whose parent and ID fields differ for files and folders, so
    // the directory bit has to be tested before either pair is read.
    long parent = folder ? pb.dirInfo.ioDrParID : pb.hFileInfo.ioFlParID;
    long node = folder ? pb.dirInfo.ioDrDirID : pb.hFileInfo.ioDirID;
    return Filter(pb.hFileInfo.ioVRefNum, parent, classic.name, node, finder, folder);
}

bool CISODir::IsSpecialFileOrFolder(const FSSpec& spec, const FSCatalogInfo& info) {
    // With the option off no special item is left out here. The static Filter does not look at the
    // option, so callers that want it respected must come through these two overloads.
    if (!fFilterSpecialFiles) return false;
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    return Filter(spec.vRefNum, spec.parID, spec.name, long(info.nodeID), finder, IsFolder(info));
}

bool CISODir::IsSpecialFileOrFolder(const CInfoPBRec* pb) {
    if (!fFilterSpecialFiles || !pb) return false;
    bool folder = pb->hFileInfo.ioFlAttrib & kioFlAttribDirMask;
    FileInfo finder;
    std::memcpy(&finder, &pb->hFileInfo.ioFlFndrInfo, sizeof finder);
    long parent = folder ? pb->dirInfo.ioDrParID : pb->hFileInfo.ioFlParID;
    long node = folder ? pb->dirInfo.ioDrDirID : pb->hFileInfo.ioDirID;
    return Filter(pb->hFileInfo.ioVRefNum, parent, pb->hFileInfo.ioNamePtr, node, finder, folder);
}

// ---- aliases

bool CISODir::CheckForAlias(FSSpec& spec, FSCatalogInfo& info, HFSUniStr255& name, unsigned char aliasOption,
                            short, TFSSpecList* unresolved) {
    // Option 0 means aliases are not followed. The spec, info and name arguments are replaced only
    // on the last lines, after every check has passed, so a false result leaves the caller with
    // the alias file itself.
    if (aliasOption == 0 || !(FinderFlags(info) & kIsAlias)) return false;
    FSSpec target = spec;
    Boolean isFolder = false, wasAliased = false;
    // The first flag follows chains of aliases to their end; the last one keeps remote volumes
    // from being mounted. The call works on a copy because it overwrites the spec it is given.
    if (ResolveAliasFileMountOption(&target, true, &isFolder, &wasAliased, false) != noErr) {
        // Kept as the alias file itself; the caller tells the user.
        if (unresolved) unresolved->push_back(TFSSpec(spec));
        return false;
    }
    if (!wasAliased) return false;
    FSRef ref;
    FSCatalogInfo targetInfo;
    HFSUniStr255 targetName;
    FSSpec targetSpec;
    // Resolving can succeed while the target's catalog entry cannot be read. That case is listed
    // as unresolved too, and the alias file stays in the tree.
    if (FSpMakeFSRef(&target, &ref) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &targetInfo, &targetName, &targetSpec, nullptr) != noErr) {
        if (unresolved) unresolved->push_back(TFSSpec(spec));
        return false;
    }
    // A folder that encloses this one would make the tree endless.
    if (IsFolder(targetInfo) && IsParentFolder(spec.vRefNum, long(targetInfo.nodeID))) return false;
    info = targetInfo;
    name = targetName;
    spec = targetSpec;
    return true;
}

// ---- nodes

void CISODir::NoteRead(TFSSpecList* list, const FSSpec& item) {
    if (list) list->push_back(TFSSpec(item));
}

// A link takes its target's name only where no entry has that name and no
// item of the folder being read will have it: one folder never holds the same
// name twice.
bool CISODir::TargetNameTaken(const TCFString& name) {
    // Two different collisions are checked: an entry already added to this directory, and an item
    // on disk that the iteration may not have reached yet. The disk check needs a source folder
    // and is skipped when fSourceVolume is 0.
    if (FindMacName(name)) return true;
    return fSourceVolume != 0 && TFSSpec(fSourceVolume, fSourceDirID, name).Exists();
}

// Returns the number of entries after adding, or 0 when the item is left out. When an alias is
// resolved, spec, info and name come back describing its target, so the caller must not count on
// them unchanged.
long CISODir::AddHFSPlusNode(FSSpec& spec, FSCatalogInfo& info, HFSUniStr255& name, CFStringRef macName,
                             unsigned char aliasOption, short macVolume, TFSSpecList* unresolved,
                             unsigned char toParse) {
    // The alias's own name, unless option 1 takes the target's below.
    TCFString entryName = macName ? TCFString(macName) : TCFString(name);
    // CheckForAlias may overwrite spec, and the lists of left-out items and links have to name the
    // item found in the folder, not its target.
    const FSSpec itemSpec = spec;
    bool resolved = CheckForAlias(spec, info, name, aliasOption, macVolume, unresolved);
    // The test follows alias resolution, so an alias that leads to a device is left out as well.
    if (IsDeviceOrPipe(info)) {
        NoteRead(GetRoot() ? &GetRoot()->fLeftOutItems : nullptr, itemSpec);
        return 0;
    }
    // After a resolved alias, info and spec describe the target, so an alias to the Trash is
    // dropped like the Trash itself.
    if ((info.parentDirID == fsRtParID || info.parentDirID == fsRtDirID) && IsSpecialFileOrFolder(spec, info))
        return 0;
    // A symbolic link is noted but not left out: it goes on to become a file node below.
    if (!resolved && IsLink(info)) NoteRead(GetRoot() ? &GetRoot()->fUnfollowedLinks : nullptr, itemSpec);
    // For example, an alias "Notes alias" to a file "Notes" becomes "Notes", unless its own folder
    // also holds a "Notes"; then it keeps "Notes alias". A name passed in by the caller wins over
    // both.
    if (resolved && aliasOption == 1 && !macName && !TargetNameTaken(TCFString(name))) entryName = TCFString(name);

    tISONode node;
    ClearISONode(node);
    // The node takes its own reference, since entryName gives up its reference when this method
    // ends.
    node.macName = entryName.Retain();
    node.nameEncoding = info.textEncodingHint;
    node.flagsC = kISONodeFileReference;
    node.fileRef.vRefNum = spec.vRefNum;
    node.fileRef.parID = UInt32(spec.parID);
    // At most 31 characters are kept, so the length byte and the text fill 32 bytes at the most.
    UInt8 nameLength = std::min<UInt8>(spec.name[0], 31);
    node.fileRef.name[0] = nameLength;
    std::memcpy(node.fileRef.name + 1, spec.name + 1, nameLength);
    node.utcCreationDate = info.createDate.lowSeconds;
    node.utcContentModDate = info.contentModDate.lowSeconds;
    node.utcAttributeModDate = info.attributeModDate.lowSeconds;
    node.utcAccessDate = info.accessDate.lowSeconds;
    node.utcBackupDate = info.backupDate.lowSeconds;
    // A plain assignment, so it must stay ahead of the lines that add further bits to flagsA, such
    // as the bundle flag.
    node.flagsA = kISONodeUTCDates;
    node.creationDate = LocalSeconds(info.createDate);
    node.modificationDate = LocalSeconds(info.contentModDate);
    node.catalogID = info.nodeID;
    if (info.nodeFlags & kFSNodeLockedMask) node.flagsB |= kISONodeLocked;
    UInt8 disk[32];
    // AppendApple later copies the first ten of these bytes into a directory record unchanged, so
    // the byte order produced here is the one that reaches the disc.
    FSFinderInfo::ToDisk(IsFolder(info), info.finderInfo, info.extFinderInfo, disk);
    std::memcpy(node.finderInfo, disk, 16);
    std::memcpy(node.extFinderInfo, disk + 16, 16);

    if (IsFolder(info)) {
        bool bundle = (FinderFlags(info) & kHasBundle) || TFSSpec(spec).IsBundle();
        if (bundle) node.flagsA |= kISONodeBundle;
        if (toParse) node.flagsB |= kISONodeToParse;
        unsigned char invisible = (FinderFlags(info) & kIsInvisible) ? 1 : 0;
        // The item count is only a size hint for the new directory, so it is capped instead of
        // wrapping: 70000 items give 65535, where a bare cast would give 4464.
        unsigned short hint = (unsigned short)std::min<UInt32>(info.valence, 0xFFFF);
        // The new directory starts without entries from disk; ParseAll reads them later if
        // kISONodeToParse is set.
        node.subdirectory = new CISODir(this, info.volume, long(info.nodeID), node.creationDate,
                                        node.modificationDate, invisible, hint);
    } else {
        node.dataLength = Int64(info.dataLogicalSize);
        node.resourceLength = SInt32(UInt32(info.rsrcLogicalSize));
        // A file that lies on macVolume shares its data with that volume, so WriteFileData writes
        // nothing for it. Volume 0 turns the sharing off.
        if (macVolume != 0 && info.volume == macVolume) node.flagsC |= kISONodeCommonData;
    }
    try {
        // Until Add succeeds the node is still owned here, so a failure has to release it before
        // the exception goes on.
        Add(&node);
    } catch (...) {
        ReleaseNode(node);
        throw;
    }
    return fCount;
}

// ---- folders

FSRef CISODir::SourceFolderRef() const {
    static const unsigned char kNoName[1] = {0};
    FSSpec folder;
    // An empty name together with a folder ID makes a spec for the folder itself.
    FailOSErr(FSMakeFSSpec(fSourceVolume, long(fSourceDirID), kNoName, &folder));
    FSRef ref;
    FailOSErr(FSpMakeFSRef(&folder, &ref));
    return ref;
}

void CISODir::ParsePrivate(unsigned char aliasOption, short macVolume, TFSSpecList* unresolved) {
    FSRef ref = SourceFolderRef();
    FSIterator iterator;
    FailOSErr(FSOpenIterator(&ref, kFSIterateFlat, &iterator));
    try {
        for (;;) {
            ItemCount got = 0;
            FSCatalogInfo info;
            FSSpec spec;
            HFSUniStr255 name;
            OSErr err = FSGetCatalogInfoBulk(iterator, 1, &got, nullptr, kFSCatInfoGettableInfo, &info, nullptr,
                                             &spec, &name);
            // The item is added before the error is examined, because the last item can arrive
            // together with errFSNoMoreItems.
            if (got == 1) AddHFSPlusNode(spec, info, name, nullptr, aliasOption, macVolume, unresolved, 1);
            if (err == errFSNoMoreItems) break;
            // An item that cannot be read must not quietly leave the rest of
            // the folder off the disc.
            FailOSErr(err);
        }
    } catch (...) {
        // AddHFSPlusNode and FailOSErr can both throw, and the iterator must be closed on that
        // path too.
        FSCloseIterator(iterator);
        throw;
    }
    FSCloseIterator(iterator);
    // A whole tree of folders stays in memory: each gives back its spare room.
    FitToItems();
}

void CISODir::Parse(unsigned char aliasOption, short macVolume, TFSSpecList* unresolved) {
    ParsePrivate(aliasOption, macVolume, unresolved);
    // Reads a single level: subfolders get a directory flag but keep kISONodeToParse, since their
    // contents have not been read. Entries are numbered from 1.
    for (long i = 1; i <= fCount; ++i)
        if (Entry(i)->subdirectory) Entry(i)->flagsC |= kISONodeDirectoryEntry;
}

void CISODir::ParseAll(unsigned char aliasOption, short macVolume, TFSSpecList* unresolved) {
    // The folders below are read on other threads while this one makes the
    // nodes of those read before.
    std::optional<FSTreeReadAhead> ahead;
    // Only a call that finds no read-ahead running starts one. It lives until that call returns,
    // so it covers the whole recursion below.
    if (!FSTreeReadAhead::Current()) ahead.emplace(SourceFolderRef());
    ParsePrivate(aliasOption, macVolume, unresolved);
    for (long i = 1; i <= fCount; ++i) {
        tISONode& node = *Entry(i);
        if (!node.subdirectory || !(node.flagsB & kISONodeToParse)) continue;
        // Cleared before the descent, so a later pass over these entries does not read the same
        // folder twice.
        node.flagsB &= UInt8(~kISONodeToParse);
        // Aliases inside a package belong to it; they are not followed.
        unsigned char option = (node.flagsA & kISONodeBundle) ? 0 : aliasOption;
        // The option is handed down, so once a package sets it to 0 it stays 0 for everything
        // beneath.
        node.subdirectory->ParseAll(option, macVolume, unresolved);
    }
}
