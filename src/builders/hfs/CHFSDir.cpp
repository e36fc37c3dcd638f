/*
 * Reads the folders of a mounted Mac volume into a tree in memory and feeds that tree to the
 * making of a new volume. Each folder is an array of tHFSNode records counted from 1, while index
 * 0 stands for the folder itself, whose own record lies in its parent's array. Parse or ParseAll
 * fills the tree through ParsePrivate and AddHFSNode; CreateLeafNodeList then lists its catalog
 * records, and WriteFileData sends the forks to the sectorizer. A record owns its subfolder object
 * and its loaded fork handles, so removing it frees everything below it.
 */
#include "src/builders/hfs/CHFSDir.h"

#include "base/MacMemory.h"
#include "files/forks/FSFinderInfo.h"
#include "files/folders/Folders.h"
#include "src/builders/hfs/CHFSRootDir.h"
#include "src/builders/hfs/CLeafNodeList.h"
#include "src/builders/hfs/HFSPlusNames.h"
#include "src/builders/hfs/UHFS.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/text/TCFString.h"
#include "src/images/sectors/CSectorizer.h"
#include "src/images/UDiskCache.h"
#include "text/TextEncodings.h"

#include <cstring>
#include <string>

namespace {

constexpr short kBlockSize = 3;
constexpr UInt32 kRootFolderID = 2;
constexpr OSErr kNotFoundErr = -43, kParamErr = -50, kDuplicateErr = -48;

// Rounds up, and an empty fork takes no block: with 4096-byte blocks, 4096 bytes take 1 and 4097
// take 2.
long BlocksFor(SInt64 length, long blockSize) {
    return length > 0 ? long((length + blockSize - 1) / blockSize) : 0;
}

// The folder ID of the volume's temporary-items folder; 0 when it has none.
long TemporaryFolderID(short volume) {
    short foundVolume = 0;
    long foundID = 0;
    if (FindFolder(volume, kTemporaryFolderType, kDontCreateFolder, &foundVolume, &foundID) != noErr)
        return 0;
    return foundID;
}

} // namespace

// The catalog gives the Finder information as the platform's structures; the
// records keep it in its stored, big-endian form.
void StoreFinderInfo(bool folder, const void* info, const void* extInfo, tHFSNode& node) {
    UInt8 host[16], extHost[16], disk[32];
    std::memcpy(host, info, 16);
    std::memcpy(extHost, extInfo, 16);
    // Both halves are converted in one call, and the folder flag selects the layout. The first 16
    // bytes of the result are the basic information, the other 16 the extended.
    FSFinderInfo::ToDisk(folder, host, extHost, disk);
    std::memcpy(node.finderInfo, disk, 16);
    std::memcpy(node.extFinderInfo, disk + 16, 16);
}

// A folder made without a parent has no root pointer yet; SetSubfolderParent supplies one for a
// whole subtree. The item count only sizes the array ahead, and the records come from parsing.
CHFSDir::CHFSDir(CHFSDir* parent, short volume, UInt32 folderID, UInt32 created, UInt32 modified,
                 long itemCount)
    : CBBArray(sizeof(tHFSNode), kBlockSize), fRoot(parent ? parent->GetRoot() : nullptr), fParent(parent),
      fVolume(volume), fFolderID(folderID), fCreated(created), fModified(modified) {
    if (itemCount > 0) Resize(itemCount);
}

CHFSDir::~CHFSDir() {
    for (long i = 1; i <= fCount; ++i) {
        tHFSNode* node = GetNodePtr(i);
        delete node->subfolder;
        if (node->dataHandle) DisposeHandle(node->dataHandle);
        if (node->resourceHandle) DisposeHandle(node->resourceHandle);
    }
}

// Clearing the pointer keeps the destructor from deleting a subfolder twice. The records
// themselves stay, with their folder attribute.
void CHFSDir::DisposeSubDirs() {
    for (long i = 1; i <= fCount; ++i) {
        tHFSNode* node = GetNodePtr(i);
        delete node->subfolder;
        node->subfolder = nullptr;
    }
}

// Index 0 goes through the parent, so a folder without one gets null, as does an index out of
// range. The pointer leads into the array itself and should not be kept across an Add or
// DeleteItem.
tHFSNode* CHFSDir::GetNodePtr(long index) {
    if (index == 0) return fParent ? fParent->GetSubDirInfo(this, nullptr) : nullptr;
    if (!InRange(index)) return nullptr;
    return reinterpret_cast<tHFSNode*>(ItemPtr(index));
}

// Turns one catalog answer into a record and returns its index, or 0 if the item is left out. A
// subfolder gets an empty CHFSDir here; reading its contents is up to ParseAll.
long CHFSDir::AddHFSNode(CInfoPBRec& info) {
    const HFileInfo& file = info.hFileInfo;
    tHFSNode node{};
    std::memcpy(node.name, file.ioNamePtr, size_t(std::min<int>(file.ioNamePtr[0], 31)) + 1);
    // The copy is cut to 31 characters but its length byte is still the original one. For a length
    // of 40, 32 bytes are copied and this line turns the 40 into 31.
    node.name[0] = UInt8(std::min<int>(node.name[0], 31));
    node.volume = fVolume;
    node.parentID = fFolderID;
    node.attributes = UInt8(file.ioFlAttrib);
    if (node.attributes & tHFSNode::kFolder) {
        const DirInfo& dir = info.dirInfo;
        node.catalogID = UInt32(dir.ioDrDirID);
        // Leaves the temporary-items folder out of the tree. The test comes before the subfolder
        // is created, so returning here leaves nothing to free.
        if (fFolderID == kRootFolderID && long(node.catalogID) == TemporaryFolderID(fVolume)) return 0;
        node.created = dir.ioDrCrDat;
        node.modified = dir.ioDrMdDat;
        StoreFinderInfo(true, &dir.ioDrUsrWds, &dir.ioDrFndrInfo, node);
        node.subfolder =
            new CHFSDir(this, fVolume, node.catalogID, node.created, node.modified, dir.ioDrNmFls);
    } else {
        node.catalogID = UInt32(file.ioDirID);
        node.created = file.ioFlCrDat;
        node.modified = file.ioFlMdDat;
        // The catalog's lengths are signed 32-bit values; the cast keeps a fork between 2 and 4 GB
        // from turning negative.
        node.dataLength = UInt32(file.ioFlLgLen);
        node.resourceLength = UInt32(file.ioFlRLgLen);
        StoreFinderInfo(false, &file.ioFlFndrInfo, &file.ioFlXFndrInfo, node);
    }
    Add(&node);
    return fCount;
}

// Asks for the items by rising index until the volume reports that there are no more. After any
// other error the records read so far stay in the array.
OSErr CHFSDir::ParsePrivate(CProgressIndicator* progress) {
    OSErr err = noErr;
    for (short index = 1;; ++index) {
        // The name and parameter block are made anew each time, because the call writes its answer
        // into them: ioDirID goes in as this folder and comes back as the item's own number.
        Str255 name = {0};
        CInfoPBRec info{};
        info.hFileInfo.ioNamePtr = name;
        info.hFileInfo.ioVRefNum = fVolume;
        info.hFileInfo.ioDirID = SInt32(fFolderID);
        info.hFileInfo.ioFDirIndex = index;
        err = PBGetCatInfoSync(&info);
        // Past the last item; any other failure is the caller's to report.
        if (err == fnfErr) return noErr;
        if (err != noErr) return err;
        AddHFSNode(info);
        if (progress) progress->UpdateCounter(1);
    }
}

// Reads this level only, yet marks the subfolders as read, so ParseAll passes over these records.
OSErr CHFSDir::Parse(CProgressIndicator* progress) {
    OSErr err = ParsePrivate(progress);
    for (long i = 1; i <= fCount; ++i) {
        tHFSNode* node = GetNodePtr(i);
        if (node->subfolder) node->flags |= tHFSNode::kSubfolderRead;
    }
    return err;
}

// An error in one subfolder does not stop the others from being read; the first error met is the
// one returned.
OSErr CHFSDir::ParseAll(CProgressIndicator* progress) {
    OSErr err = ParsePrivate(progress);
    for (long i = 1; i <= fCount; ++i) {
        tHFSNode* node = GetNodePtr(i);
        if (!node->subfolder || (node->flags & tHFSNode::kSubfolderRead)) continue;
        node->flags |= tHFSNode::kSubfolderRead;
        OSErr subfolderErr = node->subfolder->ParseAll(progress);
        if (err == noErr) err = subfolderErr;
    }
    return err;
}

long CHFSDir::GetLevel() {
    return fParent ? fParent->GetLevel() + 1 : 1;
}

void CHFSDir::AddToPath(long index, TCFString& path) {
    TCFString name;
    FailOSErr(GetMacName(name, index));
    path += TCFString(":") + name;
}

// Climbs to the top first and appends names on the way back. The top folder adds nothing for
// itself, so item b in folder A of the root gives ":A:b".
void CHFSDir::GetFullPath(long index, TCFString& path) {
    if (fParent) fParent->GetFullPath(fParent->FindSubDir(this), path);
    if (index != 0) AddToPath(index, path);
}

// Returns the index of the first match, or 0 for none. Case is ignored, so AdoptNode also refuses
// a name that differs from an existing one in case alone.
long CHFSDir::FindMacName(const TCFString& name) {
    for (long i = 1; i <= fCount; ++i) {
        TCFString itemName(GetNodePtr(i)->name);
        if (itemName.CompareTo(name, kCFCompareCaseInsensitive | kCFCompareNonliteral) == 0) return i;
    }
    return 0;
}

// A folder's own name is kept by its parent, so index 0 is looked up there, and a folder without a
// parent gives an error.
OSErr CHFSDir::GetMacName(TCFString& name, long index) {
    if (index == 0) return fParent ? fParent->GetMacName(name, fParent->FindSubDir(this)) : kParamErr;
    if (!InRange(index)) return kParamErr;
    name = TCFString(GetNodePtr(index)->name, kTextEncodingMacRoman);
    return noErr;
}

OSErr CHFSDir::GetMacName(HFSUniStr255& name, long index, unsigned long* encoding) {
    if (index == 0)
        return fParent ? fParent->GetMacName(name, fParent->FindSubDir(this), encoding) : kParamErr;
    if (!InRange(index)) return kParamErr;
    unsigned long itemEncoding = 0;
    UniStrCopy(GetNodePtr(index)->name, name, itemEncoding);
    if (encoding) *encoding = itemEncoding;
    return noErr;
}

OSErr CHFSDir::Remove() {
    return fParent ? fParent->RemoveNode(fParent->FindSubDir(this)) : noErr;
}

// Index 0 removes this folder through its parent, which deletes this object: the caller may not
// use it afterwards.
OSErr CHFSDir::RemoveNode(long index) {
    if (index == 0) return Remove();
    if (!InRange(index)) return kParamErr;
    tHFSNode* node = GetNodePtr(index);
    // The pointer and handles are taken from the record while it still exists, since DeleteItem
    // invalidates node.
    CHFSDir* subfolder = node->subfolder;
    if (node->dataHandle) DisposeHandle(node->dataHandle);
    if (node->resourceHandle) DisposeHandle(node->resourceHandle);
    DeleteItem(index);
    delete subfolder; // after the record is gone: the subfolder may be this folder's caller
    return noErr;
}

// Changes the root pointer through the whole subtree; the parent pointers stay as they are.
void CHFSDir::SetSubfolderParent(CHFSRootDir* root) {
    fRoot = root;
    for (long i = 1; i <= fCount; ++i)
        if (CHFSDir* sub = GetNodePtr(i)->subfolder) sub->SetSubfolderParent(root);
}

// Moves a record, and with it the ownership of its subfolder, into this folder. The duplicate
// check comes before any change, so after an error the node is untouched and still the caller's.
OSErr CHFSDir::AdoptNode(tHFSNode& node) {
    TCFString name(node.name, kTextEncodingMacRoman);
    if (FindMacName(name) != 0) return kDuplicateErr;
    node.parentID = fFolderID;
    if (node.subfolder) {
        // Lookups with index 0 go through fParent and search the parent's records, so this pointer
        // has to change along with the move.
        node.subfolder->fParent = this;
        node.subfolder->SetSubfolderParent(fRoot);
    }
    Add(&node);
    return noErr;
}

// For a folder without a parent there is no record to copy, and node is left as it was.
void CHFSDir::GetNode(tHFSNode& node) {
    if (tHFSNode* own = GetNodePtr(0)) node = *own;
}

OSErr CHFSDir::GetNode(long index, tHFSNode& node) {
    tHFSNode* found = InRange(index) ? GetNodePtr(index) : nullptr;
    if (!found) return kParamErr;
    node = *found;
    return noErr;
}

// Counts at all depths, without this folder itself: with A holding B, and C beside A, the result
// is (1 + 1) + 1 = 3.
long CHFSDir::CountDirectories() {
    long count = 0;
    for (long i = 1; i <= fCount; ++i)
        if (CHFSDir* sub = GetNodePtr(i)->subfolder) count += 1 + sub->CountDirectories();
    return count;
}

long CHFSDir::GetNumFiles() {
    return fCount - GetNumSubDirectories();
}

long CHFSDir::GetNumSubDirectories() {
    long count = 0;
    for (long i = 1; i <= fCount; ++i)
        if (GetNodePtr(i)->attributes & tHFSNode::kFolder) ++count;
    return count;
}

long CHFSDir::FindSubDir(CHFSDir* dir) {
    for (long i = 1; i <= fCount; ++i)
        if (GetNodePtr(i)->subfolder == dir) return i;
    return -1;
}

CHFSDir* CHFSDir::GetSubDir(long index) {
    return InRange(index) ? GetNodePtr(index)->subfolder : nullptr;
}

// Fails unless dir is a direct child of this folder. The result points to the record in the array,
// while node, if given, receives a copy.
tHFSNode* CHFSDir::GetSubDirInfo(CHFSDir* dir, tHFSNode* node) {
    long index = FindSubDir(dir);
    if (index < 1) Fail(kParamErr);
    tHFSNode* record = GetNodePtr(index);
    if (node) *node = *record;
    return record;
}

void CHFSDir::SetNodePos(long index, long position) {
    if (tHFSNode* node = GetNodePtr(index)) node->position = SInt32(position);
}

OSErr CHFSDir::GetFSSpec(long index, FSSpec* spec) {
    if (!InRange(index)) return kParamErr;
    const tHFSNode* node = GetNodePtr(index);
    spec->vRefNum = node->volume;
    spec->parID = SInt32(node->parentID);
    std::memcpy(spec->name, node->name, size_t(node->name[0]) + 1);
    return noErr;
}

bool CHFSDir::IsDirectory(long index) {
    return index == 0 || (InRange(index) && (GetNodePtr(index)->attributes & tHFSNode::kFolder));
}

UInt32 CHFSDir::GetCatalogID(long index) {
    if (index == 0) return fFolderID;
    return InRange(index) ? GetNodePtr(index)->catalogID : 0;
}

// The root folder's parent is 1, the number HFS reserves for it. An index other than 0 is not
// checked, as the answer is the same for all items.
UInt32 CHFSDir::GetParentCatalogID(long index) {
    if (index != 0) return fFolderID;
    return fParent ? fParent->GetFolderID() : 1;
}

OSErr CHFSDir::GetDirItemInfo(long index, tDirItemInfo& info) {
    if (index != 0 && !InRange(index)) return kParamErr;
    tHFSNode* node = GetNodePtr(index);
    if (!node) return kParamErr;
    info = tDirItemInfo{};
    info.creationDate = node->created;
    info.modificationDate = node->modified;
    // Reflects the flag that CreateLeafNodeList sets, so that method has to run before this value
    // means anything.
    info.fileThread = (node->flags & tHFSNode::kHasFileID) ? 1 : 0;
    info.locked = (node->attributes & tHFSNode::kLocked) ? 1 : 0;
    info.valence = node->subfolder ? UInt32(node->subfolder->GetNumItems()) : 0;
    info.catalogID = node->catalogID;
    std::memcpy(info.finderInfo, node->finderInfo, 16);
    std::memcpy(info.extFinderInfo, node->extFinderInfo, 16);
    info.resourceLength = SInt32(node->resourceLength);
    info.dataLength = Int64(node->dataLength);
    return noErr;
}

// Adds to the counts already in info, so the caller has to start it at zero. Forks are rounded
// separately: one byte of data and one byte of resources take two blocks.
void CHFSDir::GetTreeInfo(tHFSTreeInfo& info, long blockSize) {
    for (long i = 1; i <= fCount; ++i) {
        tHFSNode* node = GetNodePtr(i);
        if (node->subfolder) {
            ++info.folders;
            node->subfolder->GetTreeInfo(info, blockSize);
        } else {
            ++info.files;
            info.allocationBlocks +=
                BlocksFor(node->dataLength, blockSize) + BlocksFor(node->resourceLength, blockSize);
        }
    }
}

// A file that its source volume can find again by its number has a file ID,
// and keeps it on the new volume through a file thread record.
bool CHFSDir::HasFileID(const tHFSNode& node) {
    HParamBlockRec pb{};
    pb.fidParam.ioVRefNum = node.volume;
    pb.fidParam.ioFileID = SInt32(node.catalogID);
    return PBResolveFileIDRefSync(&pb) == noErr;
}

// Here true asks for a thread record and false for the item's own record. Each folder lists its
// own thread, while its folder record is listed by its parent; the root has no parent and so lists
// both.
void CHFSDir::CreateLeafNodeList(CLeafNodeList* list, CProgressIndicator* progress) {
    list->AddItem(this, 0, true);
    if (!fParent) list->AddItem(this, 0, false);
    for (long i = 1; i <= fCount; ++i) {
        tHFSNode* node = GetNodePtr(i);
        list->AddItem(this, i, false);
        if (progress) progress->UpdateProgress(1);
        // A subfolder's thread is added when its own list is made, which is why
        // CreateLeafNodeListAll has to visit it.
        if (node->subfolder) continue;
        if (HasFileID(*node)) {
            node->flags |= tHFSNode::kHasFileID;
            list->AddItem(this, i, true);
        } else {
            node->flags &= UInt8(~tHFSNode::kHasFileID);
        }
    }
}

void CHFSDir::CreateLeafNodeListAll(CLeafNodeList* list, CProgressIndicator* progress) {
    CreateLeafNodeList(list, progress);
    for (long i = 1; i <= fCount; ++i)
        if (CHFSDir* sub = GetNodePtr(i)->subfolder) sub->CreateLeafNodeListAll(list, progress);
}

// Does nothing for a folder, an empty fork or one already loaded, so it can be called again. The
// record gets the handle only after a complete read; on an error the handle is freed first and the
// record stays as it was.
void CHFSDir::LoadFork(long index, bool resource) {
    if (!InRange(index)) return;
    tHFSNode* node = GetNodePtr(index);
    Handle& handle = resource ? node->resourceHandle : node->dataHandle;
    SInt64 length = resource ? node->resourceLength : node->dataLength;
    if (node->subfolder || length <= 0 || handle) return;
    if (length > 0x7FFFFFFF) Fail(-108);
    // Memory is obtained before the file is opened, so a failure here leaves no open fork behind.
    Handle loaded = NewHandle(Size(length));
    if (!loaded) Fail(kNilObjectErr);
    HParamBlockRec pb{};
    pb.ioParam.ioNamePtr = node->name;
    pb.ioParam.ioVRefNum = node->volume;
    pb.fileParam.ioDirID = SInt32(node->parentID);
    pb.ioParam.ioPermssn = fsRdPerm;
    OSErr err = resource ? PBHOpenRFSync(&pb) : PBHOpenDFSync(&pb);
    if (err == noErr) {
        short refNum = pb.ioParam.ioRefNum;
        // The read uses the bare pointer *loaded, so the block may not move until it is done. The
        // fork is closed before err is examined, also after a failed read.
        HLock(loaded);
        err = UHFS::ReadFromFile(refNum, long(length), *loaded, false);
        HUnlock(loaded);
        FSCloseFork(refNum);
    }
    if (err != noErr) {
        DisposeHandle(loaded);
        Fail(err);
    }
    handle = loaded;
}

void CHFSDir::LoadResourceForkIntoMemory(long index) {
    LoadFork(index, true);
}
void CHFSDir::LoadDataForkIntoMemory(long index) {
    LoadFork(index, false);
}

// The resource fork goes out before the data fork, so the places given to the forks have to follow
// that order. Each is taken from the disk cache if it has a reference there, else from its loaded
// handle, else from the source file; an empty fork writes nothing.
void CHFSDir::WriteFileData(long index, CSectorizer* sectorizer) {
    if (!InRange(index)) return;
    tHFSNode* node = GetNodePtr(index);
    if (node->subfolder) return;
    FSSpec spec;
    GetFSSpec(index, &spec);
    if (node->resourceLength > 0) {
        const long length = long(node->resourceLength);
        if (node->resourceCacheRef)
            sectorizer->CopyPtr(UDiskCache::GetCachedItem(node->resourceCacheRef, length), length, false);
        else if (node->resourceHandle)
            sectorizer->CopyPtr(*node->resourceHandle, length, false);
        else
            sectorizer->CopyResFork(&spec, Int64(node->resourceLength));
    }
    if (node->dataLength > 0) {
        const long length = long(node->dataLength);
        if (node->dataCacheRef)
            sectorizer->CopyPtr(UDiskCache::GetCachedItem(node->dataCacheRef, length), length, false);
        else if (node->dataHandle)
            sectorizer->CopyPtr(*node->dataHandle, length, false);
        else
            sectorizer->CopyDataFork(&spec, Int64(node->dataLength), false);
    }
}

// Looks the item up again by name in its parent folder and refreshes the dates, and for a file the
// fork lengths. On an error the node keeps its old values.
OSErr CHFSDir::VerifyNode(tHFSNode* node) {
    Str255 name;
    // The call gets a copy of the name, so the record's own cannot be overwritten.
    std::memcpy(name, node->name, size_t(node->name[0]) + 1);
    CInfoPBRec info{};
    info.hFileInfo.ioNamePtr = name;
    info.hFileInfo.ioVRefNum = node->volume;
    info.hFileInfo.ioDirID = SInt32(node->parentID);
    info.hFileInfo.ioFDirIndex = 0;
    OSErr err = PBGetCatInfoSync(&info);
    if (err != noErr) return err;
    if (info.hFileInfo.ioFlAttrib & tHFSNode::kFolder) {
        node->created = info.dirInfo.ioDrCrDat;
        node->modified = info.dirInfo.ioDrMdDat;
    } else {
        node->created = info.hFileInfo.ioFlCrDat;
        node->modified = info.hFileInfo.ioFlMdDat;
        node->dataLength = UInt32(info.hFileInfo.ioFlLgLen);
        node->resourceLength = UInt32(info.hFileInfo.ioFlRLgLen);
    }
    return noErr;
}

// Writes one name a line at the file's current position, indented by depth: items of the root get
// one tab, those a folder further down two.
void CHFSDir::Dump(short refNum) {
    const std::string tabs(size_t(GetLevel()), '\t');
    for (long i = 1; i <= fCount; ++i) {
        tHFSNode* node = GetNodePtr(i);
        std::string line =
            tabs + std::string(reinterpret_cast<const char*>(node->name + 1), node->name[0]) + '\r';
        ByteCount written = 0;
        FailOSErr(FSWriteFork(refNum, fsAtMark, 0, line.size(), line.data(), &written));
        if (node->subfolder) node->subfolder->Dump(refNum);
    }
}
