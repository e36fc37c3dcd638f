/*
 * Holds the entries of one folder of a disc tree in a 1-based table and answers questions about
 * them by index. Index 0 goes up to the parent, where GetNodePtr finds the entry whose
 * subdirectory is this object, so a directory's own node lives in its parent's table. Whole-tree
 * work recurses through the entries' subdirectory pointers, and fParent leads back up. AdoptNode
 * hands a node to the table, and RemoveNode or the destructor lets go of it through ReleaseNode,
 * which uses the node's flags to tell what must be freed and what must be given back.
 */
#include "src/builders/iso/CISODir.h"

#include "base/MacMemory.h"
#include "src/builders/iso/CISODirRegistry.h"
#include "src/builders/iso/CISODirVisitor.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/VirtualFileContents.h"
#include "src/foundation/text/UNameConversion.h"

#include <algorithm>
#include <cstring>

CISODir::CISODir(CISODir* parent, short volume, long dirID, unsigned long created, unsigned long modified,
                 unsigned char invisible, unsigned short countHint)
    : CBBArray(sizeof(tISONode), kBlockSize), fParent(parent), fSourceVolume(volume), fSourceDirID(UInt32(dirID)),
      fCatalogID(UInt32(dirID)), fCreationDate(UInt32(created)), fModificationDate(UInt32(modified)),
      fInvisible(invisible), fID(CISODirRegistry::Register(this)) {
    SizeTable(std::min<long>(countHint, kMaxCountHint));
}

// The new directory is not entered in node.subdirectory here. Until an entry of the parent points
// at it, GetNodePtr(0) finds nothing.
CISODir::CISODir(CISODir* parent, tISONode& node)
    : CBBArray(sizeof(tISONode), kBlockSize), fParent(parent), fCreationDate(node.creationDate),
      fModificationDate(node.modificationDate), fID(CISODirRegistry::Register(this)) {
    if (node.flagsC & kISONodeFileReference) fSourceVolume = node.fileRef.vRefNum;
    fInvisible = (GetISONodeFinderFlags(node) & kISOFinderInvisible) ? 1 : 0;
    fEarlierSession = (node.flagsB & kISONodeEarlierSession) ? 1 : 0;
    // Both sets of names start from the same extent, since the node carries only one.
    fStartBlock = fJolietStartBlock = long(node.dataStart);
    fDataLength = fJolietDataLength = long(node.dataLength.Lo32());
    // Directory records are at least 76 bytes apart on average.
    long hint = std::min<long>((long(node.dataLength.Lo32()) + 75) / 76, kMaxCountHint);
    // A length of 2048 gives (2048 + 75) / 76 = 27 entries. The floor of 2 covers a zero length.
    SizeTable(std::max<long>(2, hint));
}

// Deleting a subdirectory runs this again one level down, so the whole subtree goes, apart from
// borrowed branches. The id is given up last and still names this object while its entries are
// released.
CISODir::~CISODir() {
    for (long i = 1; i <= fCount; ++i) ReleaseNode(*Entry(i));
    fCount = 0;
    CISODirRegistry::Unregister(fID);
}

void CISODir::SizeTable(long countHint) {
    if (countHint > 0) Resize(countHint);
}

CISODir* CISODir::ID2Dir(UInt32 id) { return CISODirRegistry::Find(id); }

// A node has at most one of the three kinds of content released, tested in this order. A memory
// file's handle is disposed of only when the node owns it. The pointers are cleared afterwards, so
// a second call on the same node frees nothing twice.
void CISODir::ReleaseNode(tISONode& node) {
    if (node.subdirectory)
        DeleteSubdir(node);
    else if ((node.flagsC & kISONodeMemoryFile) && (node.flagsC & kISONodeOwnedHandle))
        DisposeHandle(static_cast<Handle>(node.dataSource));
    else if (node.flagsA & kISONodeVirtualFile)
        delete static_cast<VirtualFileContents*>(node.dataSource);
    node.dataSource = nullptr;
    if (node.macName) CFRelease(node.macName);
    node.macName = nullptr;
}

void CISODir::DeleteSubdir(tISONode& node) {
    CISODir* sub = node.subdirectory;
    // The link is cut before the delete, so the entry never points at a destroyed directory.
    node.subdirectory = nullptr;
    if (!sub) return;
    if (node.flagsA & kISONodeBorrowed) {
        // It belongs to the tree it came from.
        sub->fParent = sub->fPreviousParent;
        return;
    }
    delete sub;
}

// ---- catalog interface

OSErr CISODir::GetMacName(HFSUniStr255& name, long index, unsigned long* encoding) {
    tISONode* node = GetNodePtr(index);
    if (!node) return paramErr;
    TCFString(node->macName).HFSUniStr(name);
    if (encoding) *encoding = node->nameEncoding;
    return noErr;
}

OSErr CISODir::GetNameEncoding(long index, unsigned long& encoding) {
    tISONode* node = GetNodePtr(index);
    if (!node) return paramErr;
    encoding = node->nameEncoding;
    return noErr;
}

OSErr CISODir::GetMacName(TCFString& name, long index) {
    tISONode* node = GetNodePtr(index);
    if (!node) return paramErr;
    name = node->macName ? TCFString(node->macName) : TCFString();
    return noErr;
}

// Index 0 is the directory itself and needs no lookup, so this also holds for a root without a
// parent.
bool CISODir::IsDirectory(long index) {
    if (index == 0) return true;
    return IsEntry(index) && Entry(index)->subdirectory != nullptr;
}

// The root answers 1, the ID that HFS reserves for the parent of the root folder. Any other index
// gets this directory's own ID without a check against the table.
UInt32 CISODir::GetParentCatalogID(long index) {
    if (index != 0) return fCatalogID;
    return fParent ? fParent->fCatalogID : 1;
}

UInt32 CISODir::GetCatalogID(long index) {
    if (index == 0) return fCatalogID;
    return IsEntry(index) ? Entry(index)->catalogID : 0;
}

OSErr CISODir::GetDirItemInfo(long index, tDirItemInfo& info) {
    tISONode* node = GetNodePtr(index);
    if (!node) return paramErr;
    info = tDirItemInfo{};
    info.creationDate = node->creationDate;
    info.modificationDate = node->modificationDate;
    info.fileThread = (node->flagsB & kISONodeFileThread) ? 1 : 0;
    info.locked = (node->flagsB & kISONodeLocked) ? 1 : 0;
    info.utcDatesValid = (node->flagsA & kISONodeUTCDates) ? 1 : 0;
    // The valence counts the direct items of a folder, both files and folders; a file gets 0.
    info.valence = node->subdirectory ? UInt32(node->subdirectory->GetNumItems()) : 0;
    info.catalogID = node->catalogID;
    std::memcpy(info.finderInfo, node->finderInfo, 16);
    std::memcpy(info.extFinderInfo, node->extFinderInfo, 16);
    info.resourceStart = node->resourceStart;
    info.resourceLength = node->resourceLength;
    info.dataStart = node->dataStart;
    info.dataLength = node->dataLength;
    info.utcDates[0] = node->utcCreationDate;
    info.utcDates[1] = node->utcContentModDate;
    info.utcDates[2] = node->utcAttributeModDate;
    info.utcDates[3] = node->utcAccessDate;
    info.utcDates[4] = node->utcBackupDate;
    return noErr;
}

// ---- entries

OSErr CISODir::Remove() {
    // After success this object may already be deleted, because the parent releases the entry that
    // holds it. Only a borrowed directory lives on, so callers must not touch it again without
    // knowing which it was.
    if (!fParent) return noErr;
    long index = fParent->FindSubDir(this);
    if (index < 0) return paramErr;
    return fParent->RemoveNode(index);
}

OSErr CISODir::RemoveNode(long index) {
    if (index == 0) return Remove();
    if (!IsEntry(index)) return paramErr;
    // The entry is copied out and taken from the table before anything is released, so the table
    // never holds a half-released node. Later entries move down by one: after removing 2, the
    // former entry 3 is found at 2.
    tISONode node;
    GetArrayItem(&node, index);
    DeleteItem(index);
    ReleaseNode(node);
    return noErr;
}

// The name is checked before anything changes, so after dupFNErr the node and its subdirectory are
// as they were and still the caller's. A node without a name skips the check. The old parent is
// noted for DeleteSubdir, which gives the subdirectory back only if the node has kISONodeBorrowed
// set; that flag is not set here.
OSErr CISODir::AdoptNode(tISONode& node) {
    if (node.macName && FindMacName(TCFString(node.macName)) != 0) return dupFNErr;
    if (node.subdirectory) {
        node.subdirectory->fPreviousParent = node.subdirectory->fParent;
        node.subdirectory->fParent = this;
    }
    Add(&node);
    return noErr;
}

// The entries stay in the table with a null subdirectory, so IsDirectory and GetNumFiles treat
// them as files from then on.
void CISODir::DisposeSubDirs() {
    for (long i = 1; i <= fCount; ++i)
        if (Entry(i)->subdirectory) DeleteSubdir(*Entry(i));
}

CISORootDir* CISODir::GetRoot() { return fParent ? fParent->GetRoot() : nullptr; }

tISONode* CISODir::GetNodePtr(long index) {
    if (index == 0) {
        if (!fParent) return nullptr;
        long inParent = fParent->FindSubDir(this);
        return inParent > 0 ? fParent->Entry(inParent) : nullptr;
    }
    return IsEntry(index) ? Entry(index) : nullptr;
}

OSErr CISODir::GetNode(tISONode& node) {
    tISONode* own = GetNodePtr(0);
    if (!own) return paramErr;
    node = *own;
    return noErr;
}

OSErr CISODir::GetNode(long index, tISONode& node) {
    if (index == 0) return GetNode(node);
    if (!IsEntry(index)) return paramErr;
    node = *Entry(index);
    return noErr;
}

// Counts all levels below but not this directory. With two subfolders, one of which holds a third,
// the sum is (1 + 1) + (1 + 0) = 3.
long CISODir::CountDirectories() {
    long count = 0;
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) count += 1 + sub->CountDirectories();
    return count;
}

long CISODir::FindSubDir(const CISODir* sub) {
    // File entries have a null subdirectory, so without this test a null argument would match the
    // first file.
    if (!sub) return -1;
    for (long i = 1; i <= fCount; ++i)
        if (Entry(i)->subdirectory == sub) return i;
    return -1;
}

CISODir* CISODir::GetSubDir(long index) { return IsEntry(index) ? Entry(index)->subdirectory : nullptr; }

OSErr CISODir::GetSubDirInfo(const CISODir* sub, tISONode* node) {
    long index = FindSubDir(sub);
    if (index < 0) return fnfErr;
    if (node) *node = *Entry(index);
    return noErr;
}

namespace {
bool SameFile(const tISONode& node, const FSSpec& spec) {
    // Entries marked as common data never match, even when their file reference is the same.
    if (!(node.flagsC & kISONodeFileReference) || (node.flagsC & kISONodeCommonData)) return false;
    if (node.fileRef.vRefNum != spec.vRefNum || node.fileRef.parID != UInt32(spec.parID)) return false;
    // Ignoring case, not diacritics.
    return TCFString(node.fileRef.name).EqualString(TCFString(spec.name), false, true);
}
} // namespace

// This folder's own files are tried before any subfolder, and the first match wins. When nothing
// matches, dir and index keep the values they came with.
bool CISODir::FindFSSpec(const FSSpec& spec, CISODir*& dir, long& index) {
    for (long i = 1; i <= fCount; ++i)
        if (SameFile(*Entry(i), spec)) {
            dir = this;
            index = i;
            return true;
        }
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory)
            if (sub->FindFSSpec(spec, dir, index)) return true;
    return false;
}

long CISODir::GetNumFiles() {
    long count = 0;
    for (long i = 1; i <= fCount; ++i)
        if (!Entry(i)->subdirectory) ++count;
    return count;
}

long CISODir::GetNumSubDirectories() { return fCount - GetNumFiles(); }

OSErr CISODir::GetFSSpec(long index, FSSpec* spec) {
    if (!IsEntry(index) || !spec) return paramErr;
    const tISONode& node = *Entry(index);
    std::memset(spec, 0, sizeof *spec);
    spec->vRefNum = node.fileRef.vRefNum;
    spec->parID = SInt32(node.fileRef.parID);
    // The length byte is capped, so a stored name of 40 bytes is cut to its first 31. The record
    // was zeroed above, which leaves the rest of the name field zero.
    UInt8 length = std::min<UInt8>(node.fileRef.name[0], 31);
    spec->name[0] = length;
    std::memcpy(spec->name + 1, node.fileRef.name + 1, length);
    return noErr;
}

long CISODir::GetLevel(long index) {
    long level = 1;
    for (CISODir* dir = fParent; dir; dir = dir->fParent) ++level;
    return index != 0 ? level + 1 : level;
}

// Visits one level only. A visitor that removes the current entry makes the loop skip the one that
// moves into its place.
void CISODir::AcceptForEachNode(CISODirVisitor& visitor) {
    for (long i = 1; i <= fCount; ++i) visitor.Visit(*this, i, *Entry(i));
}

bool CISODir::IsParentFolder(short volume, long dirID) {
    // The search starts with this directory, not its parent. Directories with source volume 0 were
    // not read from a folder and are passed over, so asking for volume 0 gives false.
    for (CISODir* dir = this; dir; dir = dir->fParent)
        if (dir->fSourceVolume != 0 && dir->fSourceVolume == volume && dir->fSourceDirID == UInt32(dirID))
            return true;
    return false;
}
