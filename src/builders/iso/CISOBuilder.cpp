/*
 * Keeps the directory tree and options of an ISO 9660 disc to be built, and edits or queries them
 * for callers. A directory is addressed by ID and an entry by index or Mac name; FindDir and
 * IndexOfName turn these into a CISODir and a position, and that directory does the detailed work.
 * Index 0 stands for the directory itself, directory ID 0 for the root. All state sits in
 * fPrivate, including the root, which the first AddDirectory creates and without which lookups
 * find nothing. CreateLayout works on the tree as it stands at the time of the call.
 */
#include "src/builders/iso/CISOBuilder.h"

#include "base/MacMemory.h"
#include "corefoundation/CFString.h"
#include "files/forks/FSFinderInfo.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISODirVisitor.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "src/builders/iso/VirtualFileContents.h"
#include "src/foundation/collections/CArray.h"
#include "text/TextEncodings.h"

#include <cstring>

namespace {
constexpr int kSystemIdentifierOffset = 8;
constexpr int kSystemIdentifierLength = 32;
// Exactly 32 characters, so it fills the identifier field with no room for padding or a
// terminator.
const char kAppleSystemIdentifier[] = "APPLE COMPUTER, INC., TYPE: 0002";
const char kBridgeSystemIdentifier[] = "CD-RTOS CD-BRIDGE";
constexpr long kRawSectorBytes = 2352;
constexpr long kMaxVolumeNameJoliet = 16;

// Takes 16 bytes of FInfo or DInfo in memory form and stores them in the node in disk form. The
// conversion works on the basic and extended halves together, so the extended half is passed as
// zeros and its result dropped.
void FinderInfoToNode(bool folder, const void* info, tISONode& node) {
    FSCatalogInfo catalog = {};
    std::memcpy(catalog.finderInfo, info, 16);
    UInt8 disk[32];
    FSFinderInfo::ToDisk(folder, catalog.finderInfo, catalog.extFinderInfo, disk);
    std::memcpy(node.finderInfo, disk, 16);
}

// A file entry made by program, named and dated now.
void MakeProgramNode(tISONode& node, const TCFString& name) {
    // Must come first, as it would wipe the fields set after it; callers likewise add their flags
    // and data only once this function has returned.
    ClearISONode(node);
    node.creationDate = node.modificationDate = CISOBuilderPrivate::GetCurrentDateTime();
    // The node holds its own reference to the name. It passes to the directory when AdoptNode
    // succeeds.
    node.macName = name.Retain();
    node.nameEncoding = GetApplicationTextEncoding();
}
} // namespace

CISOBuilder::CISOBuilder() : fPrivate(new CISOBuilderPrivate) {
    fPrivate->InitPVD();
    // Sets the type to the value it already has, to get the matching system identifier into the
    // volume descriptor that InitPVD has just prepared.
    SetDiscType(fPrivate->fDiscType);
}

CISOBuilder::~CISOBuilder() { delete fPrivate; }

// Returns null when there is no root, when the ID is unknown, or for ID 0 unless rootForZero is
// set. ID2Dir looks an ID up without reference to a builder, hence the check of the root
// afterwards.
CISODir* CISOBuilder::FindDir(UInt32 dir, bool rootForZero) {
    CISORootDir* root = fPrivate->fRoot;
    if (!root) return nullptr;
    if (dir == 0) return rootForZero ? root : nullptr;
    CISODir* found = CISODir::ID2Dir(dir);
    // Ids of another builder's tree are not this builder's to edit.
    return (found && found->GetRoot() == root) ? found : nullptr;
}

// An empty name means the directory itself and gives 0, while a name that is not found gives -1.
// Callers must therefore test for a negative result, not for zero.
long CISOBuilder::IndexOfName(CISODir* dir, const TCFString& name) {
    if (name.IsEmpty()) return 0;
    long index = dir->FindMacName(name);
    return index > 0 ? index : -1;
}

// ---- options

void CISOBuilder::SetNaming(unsigned char naming) {
    // Joliet is a separate flag on top of relaxed naming, so it is cleared first and set again
    // only when asked for. A value that matches neither branch leaves fNaming as it was, but
    // Joliet is off by then.
    fPrivate->fJoliet = 0;
    if (naming == kNamingJoliet) {
        fPrivate->fNaming = kNamingRelaxed;
        fPrivate->fJoliet = 1;
    } else if (naming <= kNamingMac) {
        fPrivate->fNaming = naming;
    }
}

// Reports Joliet rather than the relaxed naming stored beneath it, so that a caller reads back
// what it set.
unsigned char CISOBuilder::GetNaming() { return fPrivate->fJoliet ? static_cast<unsigned char>(kNamingJoliet) : fPrivate->fNaming; }

void CISOBuilder::SetDiscType(unsigned char type) {
    fPrivate->fDiscType = type;
    const char* identifier = (type == 4) ? static_cast<const char*>(kBridgeSystemIdentifier) : kAppleSystemIdentifier;
    char* field = reinterpret_cast<char*>(fPrivate->fPVD + kSystemIdentifierOffset);
    // The field is padded with spaces and has no terminator. The bridge identifier has 17
    // characters, so 15 spaces follow it; without the fill, a change from the longer Apple text
    // would leave its tail behind.
    std::memset(field, ' ', kSystemIdentifierLength);
    std::memcpy(field, identifier, std::strlen(identifier));
}

unsigned char CISOBuilder::GetDiscType() { return fPrivate->fDiscType; }
void CISOBuilder::SetLanguage(unsigned char language) { fPrivate->fLanguage = language; }
unsigned char CISOBuilder::GetLanguage() { return fPrivate->fLanguage; }
void CISOBuilder::SetUseAppleExtensions(unsigned char use) { fPrivate->fUseAppleExtensions = use; }
unsigned char CISOBuilder::GetUseAppleExtensions() { return fPrivate->fUseAppleExtensions; }
void CISOBuilder::SetAppendVersionNumbers(unsigned char append) { fPrivate->fAppendVersionNumbers = append; }
unsigned char CISOBuilder::GetAppendVersionNumbers() { return fPrivate->fAppendVersionNumbers; }

void CISOBuilder::SetMacRefNum(short volume) {
    BumpWriteCount();
    fPrivate->fMacRefNum = volume;
    if (fPrivate->fRoot) fPrivate->fRoot->SetMacRefNum(volume);
}

short CISOBuilder::GetMacRefNum() { return fPrivate->fMacRefNum; }
void CISOBuilder::SetScrambling(unsigned char scrambling) { fPrivate->fScrambling = scrambling; }
unsigned char CISOBuilder::GetScrambling() { return fPrivate->fScrambling; }
void CISOBuilder::SetWritePregap(unsigned char pregap) { fPrivate->fWritePregap = pregap; }
unsigned char CISOBuilder::GetWritePregap() { return fPrivate->fWritePregap; }
void CISOBuilder::SetResolveAliasOption(unsigned char option) { fPrivate->fResolveAliasOption = option; }
unsigned char CISOBuilder::GetResolveAliasOption() { return fPrivate->fResolveAliasOption; }
void CISOBuilder::SetIgnoreExistingSessions(unsigned char ignore) { fPrivate->fIgnoreExistingSessions = ignore; }
unsigned char CISOBuilder::GetIgnoreExistingSessions() { return fPrivate->fIgnoreExistingSessions; }
short CISOBuilder::GetTargetFileSystem() { return fPrivate->fTargetFileSystem; }
void CISOBuilder::SetFileSystemType(short) {}
short CISOBuilder::GetFileSystemType() { return 0; }
UInt32 CISOBuilder::GetWriteCount() { return fPrivate->fWriteCount; }

// Editing methods call this before they check their arguments, so the count also rises for an edit
// that then fails. Forms that take a name leave it to the index form they forward to, which keeps
// it at one step per edit.
void CISOBuilder::BumpWriteCount() {
    ++fPrivate->fWriteCount;
    fPrivate->fLastWriteTime = CISOBuilderPrivate::GetCurrentDateTime();
}

// On success the builder takes over the handle; on paramErr the earlier sectors stay in place and
// the new handle remains the caller's. Null removes the sectors.
OSErr CISOBuilder::SetSystemSectors(Handle sectors, unsigned char raw) {
    if (sectors) {
        long size = long(GetHandleSize(sectors));
        // Raw data must have one exact size, other data must be whole 2048-byte sectors up to the
        // maximum. A handle of 5000 bytes that is not raw is refused, since 5000 % 2048 leaves
        // 904.
        bool fits = raw ? size == kRawSystemSectorBytes : (size % 2048 == 0 && size <= kMaxSystemSectorBytes);
        if (!fits) return paramErr;
    }
    // Setting the same handle again must not dispose of it, as it is stored once more just below.
    if (fPrivate->fSystemSectors && fPrivate->fSystemSectors != sectors) DisposeHandle(fPrivate->fSystemSectors);
    fPrivate->fSystemSectors = sectors;
    fPrivate->fRawSystemSectors = sectors ? raw : 0;
    // Locked so that the block cannot move while pointers into it are in use.
    if (sectors) HLock(sectors);
    return noErr;
}

// Either argument may be null when the caller does not want it. The handle is still the builder's,
// and the next SetSystemSectors with another one disposes of it.
void CISOBuilder::GetSystemSectors(Handle* sectors, unsigned char* raw) {
    if (sectors) *sectors = fPrivate->fSystemSectors;
    if (raw) *raw = fPrivate->fRawSystemSectors;
}

void CISOBuilder::SetSessionStart(long start) { fPrivate->fSessionStart = start; }
long CISOBuilder::GetSessionStart() { return fPrivate->fSessionStart; }
unsigned char CISOBuilder::GetRegionCode() { return fPrivate->fRegionCode; }
void CISOBuilder::SetRegionCode(unsigned char code) { fPrivate->fRegionCode = code; }

// ---- lookup

CISORootDir* CISOBuilder::GetRoot() { return fPrivate->fRoot; }

void CISOBuilder::FillNodeInfo(const tISONode& node, UInt32 dirID, long index, tISO9660Node& info) {
    // Starts from an empty record, because the flags below are only ever added with OR.
    info = tISO9660Node{};
    info.subdirectoryID = node.subdirectory ? node.subdirectory->GetID() : 0;
    info.dirID = dirID;
    info.index = SInt32(index);
    info.creationDate = node.creationDate;
    info.modificationDate = node.modificationDate;
    std::memcpy(info.isoName, node.isoName, sizeof info.isoName);
    std::memcpy(info.isoExtension, node.isoExtension, sizeof info.isoExtension);
    // Gathers bits from three flag bytes of the node into one 16-bit word. A node bit without a
    // row here, such as kISONodeTrackReference, does not reach the caller, so a new flag needs a
    // row of its own.
    static const struct {
        const UInt8 tISONode::*byte;
        UInt8 bit;
        UInt16 flag;
    } kFlags[] = {
        {&tISONode::flagsC, kISONodeCommonData, kISO9660CommonData},
        {&tISONode::flagsC, kISONodeExactISOName, kISO9660ExactISOName},
        {&tISONode::flagsC, kISONodeFileReference, kISO9660FileReference},
        {&tISONode::flagsC, kISONodeRealTime, kISO9660RealTime},
        {&tISONode::flagsC, kISONodeMemoryFile, kISO9660MemoryFile},
        {&tISONode::flagsC, kISONodeOwnedHandle, kISO9660OwnedHandle},
        {&tISONode::flagsB, kISONodeExecutable, kISO9660Executable},
        {&tISONode::flagsB, kISONodeMixedForm, kISO9660MixedForm},
        {&tISONode::flagsB, kISONodeEarlierSession, kISO9660EarlierSession},
        {&tISONode::flagsA, kISONodeVirtualFile, kISO9660VirtualFile},
    };
    for (const auto& f : kFlags)
        if (node.*(f.byte) & f.bit) info.flags |= f.flag;
    // A directory is recognised by its subdirectory object, not by a flag bit of the node.
    if (node.subdirectory) info.flags |= kISO9660Directory;
    info.fileRef.vRefNum = node.fileRef.vRefNum;
    info.fileRef.parID = SInt32(node.fileRef.parID);
    std::memcpy(info.fileRef.name, node.fileRef.name, sizeof node.fileRef.name);
    std::memcpy(info.finderInfo, node.finderInfo, 16);
    info.resourceStart = node.resourceStart;
    info.resourceLength = node.resourceLength;
    info.dataStart = node.dataStart;
    info.dataLength = node.dataLength;
    info.subheader = node.subheader;
}

OSErr CISOBuilder::GetNodeInfo(UInt32 dir, long index, tISO9660Node& info) {
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    // A directory other than the root is described by its entry in the parent, so dirID and index
    // in the result are those of the parent. For a folder that is the third item of the root,
    // index 0 gives the same record as index 3 asked of the root.
    if (index == 0 && d != fPrivate->fRoot) {
        CISODir* parent = d->GetParent();
        long inParent = parent->FindSubDir(d);
        if (inParent < 0) return fnfErr;
        FillNodeInfo(*parent->GetNodePtr(inParent), parent->GetID(), inParent, info);
        return noErr;
    }
    tISONode node;
    if (OSErr err = d->GetNode(index, node)) return err;
    // Index 0 can only mean the root at this point. It has no directory above it, so its dirID is
    // reported as 0.
    FillNodeInfo(node, index == 0 ? 0 : d->GetID(), index, info);
    return noErr;
}

OSErr CISOBuilder::GetNodeInfo(UInt32 dir, const TCFString& name, tISO9660Node& info) {
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    // An empty name becomes index 0 and so describes the directory itself.
    long index = IndexOfName(d, name);
    return index < 0 ? fnfErr : GetNodeInfo(dir, index, info);
}

// start and length are left untouched when the entry is not found.
OSErr CISOBuilder::GetNodePosition(UInt32 dir, long index, long& start, Int64& length) {
    tISO9660Node info;
    if (OSErr err = GetNodeInfo(dir, index, info)) return err;
    start = long(info.dataStart);
    length = info.dataLength;
    return noErr;
}

OSErr CISOBuilder::GetNodePosition(UInt32 dir, const TCFString& name, long& start, Int64& length) {
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    long index = IndexOfName(d, name);
    return index < 0 ? fnfErr : GetNodePosition(dir, index, start, length);
}

// info may be null when the caller only wants to know whether the file is in the tree.
bool CISOBuilder::FindFSSpec(const FSSpec& spec, tISO9660Node* info) {
    CISORootDir* root = fPrivate->fRoot;
    if (!root) return false;
    CISODir* dir = nullptr;
    long index = 0;
    if (!root->FindFSSpec(spec, dir, index)) return false;
    if (info) FillNodeInfo(*dir->GetNodePtr(index), dir->GetID(), index, *info);
    return true;
}

long CISOBuilder::GetLevel(UInt32 dir, long index) {
    CISODir* d = FindDir(dir, true);
    return d ? d->GetLevel(index) : 0;
}

long CISOBuilder::GetNumSubnodes(UInt32 dir) {
    CISODir* d = FindDir(dir, true);
    // -1 tells an unknown directory from an empty one, which gives 0.
    return d ? d->GetNumItems() : -1;
}

CISODir* CISOBuilder::GetParent(UInt32 dir) {
    CISODir* d = FindDir(dir, true);
    return d ? d->GetParent() : nullptr;
}

OSErr CISOBuilder::GetName(UInt32 dir, long index, TCFString& name) {
    CISODir* d = FindDir(dir, true);
    return d ? d->GetMacName(name, index) : paramErr;
}

// Mac and Joliet naming show the root's Mac name unchanged. For other namings the ISO form is
// built under the current options, so the same root can give a different volume name after
// SetNaming. Without a root the string is empty.
TCFString CISOBuilder::GetVolumeName() {
    CISORootDir* root = fPrivate->fRoot;
    if (!root) return TCFString();
    unsigned char naming = GetNaming();
    if (naming == kNamingMac || naming == kNamingJoliet) {
        TCFString name;
        root->GetMacName(name, 0);
        return name;
    }
    unsigned char isoName[256];
    root->GetISOName(isoName, fPrivate->GetFlags(), 0);
    return TCFString(isoName, kCFStringEncodingISOLatin1);
}

OSErr CISOBuilder::GetFullPath(UInt32 dir, long index, TCFString& path) {
    CISODir* d = FindDir(dir, true);
    // Paths are built with the Joliet flags, whereas GetISOName uses the general ones.
    return d ? d->GetFullPath(index, path, fPrivate->GetJolietFlags()) : paramErr;
}

bool CISOBuilder::IsCommonData(UInt32 dir, long index) {
    CISODir* d = FindDir(dir, true);
    // The directory itself is never common data here; only its entries are asked.
    return d && index != 0 && d->IsCommonData(index);
}

short CISOBuilder::GetSessionState(UInt32 dir, long index) {
    CISODir* d = FindDir(dir, true);
    return (d && index != 0) ? d->GetSessionState(index) : 0;
}

namespace {
// Visits a directory before its subdirectories, depth first. The item count is read again on each
// turn, and entries without a subdirectory are passed over because the visitor gets them through
// their directory.
void AcceptAll(CISODir& dir, CISODirVisitor& visitor) {
    visitor.Visit(dir);
    for (long i = 1; i <= dir.GetNumItems(); ++i)
        if (CISODir* sub = dir.GetSubDir(i)) AcceptAll(*sub, visitor);
}
} // namespace

OSErr CISOBuilder::Accept(CISODirVisitor& visitor, UInt32 dir, unsigned char recursive) {
    // With no tree there is nothing to visit, which counts as success; an unknown directory in an
    // existing tree is an error.
    if (!fPrivate->fRoot) return noErr;
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    if (recursive)
        AcceptAll(*d, visitor);
    else
        visitor.Visit(*d);
    return noErr;
}

CISOLayout* CISOBuilder::CreateLayout() {
    if (!fPrivate->fRoot) return nullptr;
    // The layout object is made once and computed afresh on each call. A pointer kept from an
    // earlier call therefore shows the new layout too.
    if (!fPrivate->fLayout) fPrivate->fLayout = new CISOLayout(this);
    fPrivate->fLayout->CreateLayout();
    return fPrivate->fLayout;
}

// ---- editing

OSErr CISOBuilder::AddDirectory(UInt32 dir, const TCFString& name, const DInfo* info, UInt32* outDir) {
    BumpWriteCount();
    // Cleared before any check, so a caller that ignores the error finds 0 and not a stale ID.
    if (outDir) *outDir = 0;
    if (name.IsEmpty()) return paramErr;
    UInt32 now = CISOBuilderPrivate::GetCurrentDateTime();
    // Without a root the dir argument is ignored and the new directory becomes the root, so its
    // name serves as the volume name.
    if (!fPrivate->fRoot) {
        fPrivate->fRoot = new CISORootDir(now, now, name, info);
        if (outDir) *outDir = fPrivate->fRoot->GetID();
        return noErr;
    }
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    if (d->FindMacName(name)) return dupFNErr;
    tISONode node;
    MakeProgramNode(node, name);
    // MakeProgramNode has read the clock itself. Setting the dates again gives the entry and its
    // CISODir the same time even if a second has passed between the two readings.
    node.creationDate = node.modificationDate = now;
    node.flagsC = kISONodeDirectoryEntry;
    if (info) FinderInfoToNode(true, info, node);
    node.subdirectory = new CISODir(d, 0, 0, now, now, 0, 0);
    UInt32 newID = node.subdirectory->GetID();
    d->AdoptNode(node);
    if (outDir) *outDir = newID;
    return noErr;
}

OSErr CISOBuilder::AddMemoryFile(UInt32 dir, const TCFString& name, Handle data, unsigned char ownHandle,
                                 const FInfo* info) {
    BumpWriteCount();
    CISODir* d = FindDir(dir, true);
    if (!d || name.IsEmpty() || !data) return paramErr;
    tISONode node;
    MakeProgramNode(node, name);
    // ownHandle is only recorded as a flag on the node, next to the one that marks the data as
    // held in memory.
    node.flagsC = UInt8(kISONodeMemoryFile | (ownHandle ? kISONodeOwnedHandle : 0));
    if (info) FinderInfoToNode(false, info, node);
    node.dataSource = data;
    // The length is taken now. If the handle is resized later, the entry keeps the old length.
    node.dataLength = Int64(GetHandleSize(data));
    OSErr err = d->AdoptNode(node);
    // The directory did not take the node, so the name reference made by MakeProgramNode is given
    // back. The data handle is not disposed of here.
    if (err) CFRelease(node.macName);
    return err;
}

OSErr CISOBuilder::AddVirtualFile(UInt32 dir, const TCFString& name, Int64 length, VirtualFileContents* contents,
                                  const FInfo* info) {
    BumpWriteCount();
    CISODir* d = FindDir(dir, true);
    if (!d || name.IsEmpty() || !contents) return paramErr;
    tISONode node;
    MakeProgramNode(node, name);
    node.flagsA = kISONodeVirtualFile;
    if (info) FinderInfoToNode(false, info, node);
    // Only the pointer is stored, in the same field that holds the handle of a memory file; the
    // flags tell the two apart. The length comes from the caller because the contents object is
    // not asked for it.
    node.dataSource = contents;
    node.dataLength = length;
    OSErr err = d->AdoptNode(node);
    if (err) CFRelease(node.macName);
    return err;
}

OSErr CISOBuilder::AddTrackReference(UInt32 dir, const TCFString& name, long startBlock, long sectorCount,
                                     long subheader) {
    BumpWriteCount();
    CISODir* d = FindDir(dir, true);
    if (!d || name.IsEmpty()) return paramErr;
    // Adding a track under a name that is already a track reference updates its position, length
    // and subheader in place and keeps its dates. Any other entry of that name is a duplicate.
    if (long index = d->FindMacName(name)) {
        tISONode* existing = d->GetNodePtr(index);
        if (!(existing->flagsB & kISONodeTrackReference)) return dupFNErr;
        existing->dataStart = UInt32(startBlock);
        existing->dataLength = Int64(sectorCount) * Int64(kRawSectorBytes);
        existing->subheader = UInt32(subheader);
        return noErr;
    }
    tISONode node;
    MakeProgramNode(node, name);
    node.flagsB = kISONodeTrackReference;
    node.flagsC = kISONodeRealTime;
    node.dataStart = UInt32(startBlock);
    // Counts the full 2352 bytes of a raw sector, so 100 sectors give 235200 bytes. Both factors
    // are 64-bit, as the product would pass the signed 32-bit range above 913045 sectors.
    node.dataLength = Int64(sectorCount) * Int64(kRawSectorBytes);
    node.subheader = UInt32(subheader);
    FInfo finder = {};
    finder.fdType = 'TEXT';
    finder.fdCreator = 'hscd';
    FinderInfoToNode(false, &finder, node);
    return d->AdoptNode(node);
}

OSErr CISOBuilder::Remove(UInt32 dir, long index) {
    BumpWriteCount();
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    // Removing the root discards the whole tree along with the raw-sector flag and the session
    // description that went with it. The options stay, and the next AddDirectory starts a new
    // root.
    if (index == 0 && d == fPrivate->fRoot) {
        delete fPrivate->fRoot;
        fPrivate->fRoot = nullptr;
        fPrivate->fRawSectors = 0;
        std::memset(fPrivate->fSessionDescription, 0, sizeof fPrivate->fSessionDescription);
        return noErr;
    }
    return d->RemoveNode(index);
}

OSErr CISOBuilder::Remove(UInt32 dir, const TCFString& name) {
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    long index = IndexOfName(d, name);
    // An empty name gives index 0, so together with the root it removes the whole tree.
    return index < 0 ? fnfErr : Remove(dir, index);
}

OSErr CISOBuilder::MoveNode(UInt32 dir, long index, UInt32 newDir, const TCFString& newName) {
    BumpWriteCount();
    CISODir* from = FindDir(dir, true);
    CISODir* to = FindDir(newDir, true);
    if (!from || !to) return paramErr;
    // Index 0 moves the directory itself, which means moving its entry in the parent. The root has
    // no parent and is refused.
    if (index == 0) {
        CISODir* parent = from->GetParent();
        long inParent = parent ? parent->FindSubDir(from) : -1;
        if (inParent < 0) return paramErr;
        from = parent;
        index = inParent;
    }
    tISONode* entry = from->GetNodePtr(index);
    if (index < 1 || !entry) return paramErr;
    if (to == from) return noErr;
    // A folder cannot go into itself or anything below it.
    if (CISODir* moving = entry->subdirectory)
        for (CISODir* d = to; d; d = d->GetParent())
            if (d == moving) return paramErr;
    // A plain copy: until the old slot is deleted, both entries share the same subdirectory and
    // data.
    tISONode node = *entry;
    // Only a new name needs a reference of its own. Without one, the reference of the old entry
    // travels with the copy.
    if (!newName.IsEmpty()) node.macName = newName.Retain();
    if (OSErr err = to->AdoptNode(node)) {
        // Gives back just the reference taken above. The old entry is unchanged and still holds
        // its own name.
        if (!newName.IsEmpty()) CFRelease(node.macName);
        return err;
    }
    // With a new name in use, nobody holds the old name once the slot is gone, so it is released
    // here. When the name was carried over, releasing it would take it from the moved entry.
    if (!newName.IsEmpty() && entry->macName) CFRelease(entry->macName);
    // The record now lives in the new table; only the old slot goes.
    from->DeleteItem(index);
    return noErr;
}

OSErr CISOBuilder::MoveNode(UInt32 dir, const TCFString& name, UInt32 newDir, const TCFString& newName) {
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    long index = IndexOfName(d, name);
    // An empty name moves the directory itself, by way of index 0.
    return index < 0 ? fnfErr : MoveNode(dir, index, newDir, newName);
}

OSErr CISOBuilder::Rename(UInt32 dir, long index, const TCFString& newName) {
    BumpWriteCount();
    CISODir* d = FindDir(dir, true);
    // An entry must keep a name, so an empty one is refused before the directory is asked.
    if (!d || newName.IsEmpty()) return paramErr;
    return d->SetMacName(newName, index);
}

OSErr CISOBuilder::Rename(UInt32 dir, const TCFString& name, const TCFString& newName) {
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    long index = IndexOfName(d, name);
    return index < 0 ? fnfErr : Rename(dir, index, newName);
}

OSErr CISOBuilder::SetIsRTF(UInt32 dir, long index, unsigned char isRTF, unsigned char mixedForm) {
    BumpWriteCount();
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    OSErr err = d->SetIsRTF(index, isRTF, mixedForm);
    // Runs only when the directory accepted the change and the file became real-time. Turning the
    // option off leaves the disc type and raw sectors as they are, since other real-time files may
    // remain.
    if (err == noErr && isRTF) {
        // Real-time files need 2352-byte sectors.
        if (fPrivate->fDiscType == 0) fPrivate->fDiscType = 1;
        // Set whatever the disc type is; the type itself changes only from 0 to 1, and a type
        // already chosen is kept.
        fPrivate->fRawSectors = 1;
    }
    return err;
}

OSErr CISOBuilder::SetIsRTF(UInt32 dir, const TCFString& name, unsigned char isRTF, unsigned char mixedForm) {
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    long index = IndexOfName(d, name);
    // Goes through the index form, so that the disc type and raw sectors are adjusted here as
    // well.
    return index < 0 ? fnfErr : SetIsRTF(dir, index, isRTF, mixedForm);
}

bool CISOBuilder::IsRTF(UInt32 dir, long index, unsigned char* mixedForm) {
    CISODir* d = FindDir(dir, true);
    // False can also mean that the directory is unknown, in which case mixedForm is not written.
    return d && d->IsRTF(index, mixedForm);
}

// This setter and those below it do not call BumpWriteCount themselves, unlike the edits above.
OSErr CISOBuilder::SetIsExecutable(UInt32 dir, long index, unsigned char executable) {
    CISODir* d = FindDir(dir, true);
    return d ? d->SetIsExecutable(index, executable) : paramErr;
}

OSErr CISOBuilder::SetIsExecutable(UInt32 dir, const TCFString& name, unsigned char executable) {
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    long index = IndexOfName(d, name);
    // Calls the directory straight away, because the index form would do nothing more than look it
    // up again.
    return index < 0 ? fnfErr : d->SetIsExecutable(index, executable);
}

OSErr CISOBuilder::SetISOName(UInt32 dir, long index, const unsigned char* name, const unsigned char* extension) {
    CISODir* d = FindDir(dir, true);
    return d ? d->SetISOName(name, extension, index) : paramErr;
}

// entry is the Mac name that selects the item; name and extension are the ISO parts it is to get.
OSErr CISOBuilder::SetISOName(UInt32 dir, const TCFString& entry, const unsigned char* name,
                              const unsigned char* extension) {
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    long index = IndexOfName(d, entry);
    return index < 0 ? fnfErr : d->SetISOName(name, extension, index);
}

// The result depends on the naming options in force at the time of the call. out must have room
// for the name; GetVolumeName passes 256 bytes to the same directory method.
OSErr CISOBuilder::GetISOName(UInt32 dir, long index, unsigned char* out) {
    CISODir* d = FindDir(dir, true);
    return d ? d->GetISOName(out, fPrivate->GetFlags(), index) : paramErr;
}

OSErr CISOBuilder::GetISOName(UInt32 dir, const TCFString& name, unsigned char* out) {
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    long index = IndexOfName(d, name);
    return index < 0 ? fnfErr : d->GetISOName(out, fPrivate->GetFlags(), index);
}

bool CISOBuilder::IsInvisible(UInt32 dir, long index) {
    CISODir* d = FindDir(dir, true);
    // An unknown directory counts as visible.
    return d && d->IsInvisible(index);
}

OSErr CISOBuilder::SetIsInvisible(UInt32 dir, long index, unsigned char invisible) {
    CISODir* d = FindDir(dir, true);
    return d ? d->SetIsInvisible(index, invisible) : paramErr;
}

OSErr CISOBuilder::SetIsInvisible(UInt32 dir, const TCFString& name, unsigned char invisible) {
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    long index = IndexOfName(d, name);
    return index < 0 ? fnfErr : d->SetIsInvisible(index, invisible);
}

bool CISOBuilder::IsLocked(UInt32 dir, long index) {
    CISODir* d = FindDir(dir, true);
    // An unknown directory counts as not locked, so false does not prove that the entry exists.
    return d && d->IsLocked(index);
}

OSErr CISOBuilder::SetIsLocked(UInt32 dir, long index, unsigned char locked) {
    CISODir* d = FindDir(dir, true);
    return d ? d->SetIsLocked(index, locked) : paramErr;
}

OSErr CISOBuilder::SetUserFlags(UInt32 dir, long index, long value) {
    CISODir* d = FindDir(dir, true);
    // The directory takes the value first and the index second, the reverse of this method. Both
    // are long, so a swap would compile without complaint.
    return d ? d->SetUserFlags(value, index) : paramErr;
}

OSErr CISOBuilder::GetUserFlags(UInt32 dir, long index, long& value) {
    CISODir* d = FindDir(dir, true);
    // value is left untouched when the directory is unknown.
    return d ? d->GetUserFlags(value, index) : paramErr;
}

OSErr CISOBuilder::SetSubheader(UInt32 dir, long index, long subheader) {
    CISODir* d = FindDir(dir, true);
    // Here the index comes first, unlike in SetUserFlags, and again the types would not reveal a
    // swap.
    return d ? d->SetSubheader(index, subheader) : paramErr;
}

OSErr CISOBuilder::SetSubheader(UInt32 dir, const TCFString& name, long subheader) {
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    long index = IndexOfName(d, name);
    // An empty name passes index 0 on to the directory; only a name that is not found ends in
    // fnfErr.
    return index < 0 ? fnfErr : d->SetSubheader(index, subheader);
}
