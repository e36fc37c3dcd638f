/*
 * Gives the root of the tree a node of its own, so that the volume can be named, dated and flagged
 * through the same calls as an entry. Index 0 means that node in the overrides that tell the two
 * apart, and other indexes go on to CISODir. The constructors fill the node from a mounted folder,
 * from given values or from another node, and the destructor drops the name reference it holds.
 */
#include "src/builders/iso/CISORootDir.h"

#include "base/DateTimeUtils.h"
#include "files/forks/FSFinderInfo.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "text/TextEncodings.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr UInt32 kRootCatalogID = 2;
constexpr UInt32 kRootUDFEntryBlock = 2;
constexpr UInt32 kRootUDFEntryLength = 2048;

UInt32 LowSeconds(const UTCDateTime& date) { return date.lowSeconds; }

UInt32 LocalSeconds(const UTCDateTime& date) {
    UInt32 local = 0;
    ConvertUTCToLocalTime(date.lowSeconds, &local);
    return local;
}

// A folder of 70000 items gives 65535; a plain cast would wrap to 4464.
unsigned short ValenceHint(UInt32 valence) { return static_cast<unsigned short>(std::min<UInt32>(valence, 0xFFFF)); }
} // namespace

void CISORootDir::InitOwnNode(const TCFString& name) {
    // Clearing comes first, so a constructor must set its own flags, Finder info and UTC dates
    // after this call or they are lost.
    ClearISONode(fOwnNode);
    fOwnNode.subdirectory = this;
    fOwnNode.catalogID = kRootCatalogID;
    fOwnNode.flagsC = kISONodeDirectoryEntry;
    fOwnNode.udfEntryBlock = kRootUDFEntryBlock;
    fOwnNode.udfEntryLength = kRootUDFEntryLength;
    // This reference belongs to the node until SetMacName replaces it or the destructor releases
    // it.
    fOwnNode.macName = name.Retain();
    fOwnNode.nameEncoding = GetApplicationTextEncoding();
    fOwnNode.creationDate = fCreationDate;
    fOwnNode.modificationDate = fModificationDate;
}

CISORootDir::CISORootDir(const FSCatalogInfo& info, const FSSpec& spec, const TCFString& name)
    : CISODir(nullptr, info.volume, long(info.nodeID), LocalSeconds(info.createDate), LocalSeconds(info.contentModDate),
              0, ValenceHint(info.valence)) {
    fCatalogID = kRootCatalogID;
    InitOwnNode(name);
    // Replaces the application's encoding, which InitOwnNode has just put there, with the folder's
    // own hint.
    fOwnNode.nameEncoding = info.textEncodingHint;
    fOwnNode.utcCreationDate = LowSeconds(info.createDate);
    fOwnNode.utcContentModDate = LowSeconds(info.contentModDate);
    fOwnNode.utcAttributeModDate = LowSeconds(info.attributeModDate);
    fOwnNode.utcAccessDate = LowSeconds(info.accessDate);
    fOwnNode.utcBackupDate = LowSeconds(info.backupDate);
    fOwnNode.flagsA |= kISONodeUTCDates;
    UInt8 disk[32];
    FSFinderInfo::ToDisk(true, info.finderInfo, info.extFinderInfo, disk);
    // The first 16 bytes of the converted block are the Finder info and the next 16 the extended
    // part.
    std::memcpy(fOwnNode.finderInfo, disk, 16);
    std::memcpy(fOwnNode.extFinderInfo, disk + 16, 16);
    fOwnNode.flagsC |= kISONodeFileReference;
    fOwnNode.fileRef.vRefNum = spec.vRefNum;
    fOwnNode.fileRef.parID = UInt32(spec.parID);
    // Byte 0 is the length: a name longer than 31 bytes is cut, and the stored length is that of
    // the cut name.
    UInt8 length = std::min<UInt8>(spec.name[0], 31);
    fOwnNode.fileRef.name[0] = length;
    std::memcpy(fOwnNode.fileRef.name + 1, spec.name + 1, length);
    fInvisible = (GetISONodeFinderFlags(fOwnNode) & kISOFinderInvisible) ? 1 : 0;
}

CISORootDir::CISORootDir(unsigned long created, unsigned long modified, const TCFString& name, const DInfo* folderInfo)
    : CISODir(nullptr, 0, 0, created, modified, 0, 0) {
    fCatalogID = kRootCatalogID;
    InitOwnNode(name);
    if (folderInfo) {
        // The folder info supplies just the first 16 bytes; the rest of info is zero, and the
        // node's extended Finder info stays as ClearISONode left it.
        FSCatalogInfo info = {};
        std::memcpy(info.finderInfo, folderInfo, 16);
        UInt8 disk[32];
        FSFinderInfo::ToDisk(true, info.finderInfo, info.extFinderInfo, disk);
        std::memcpy(fOwnNode.finderInfo, disk, 16);
    }
}

CISORootDir::CISORootDir(const tISONode& node) : CISODir(nullptr, const_cast<tISONode&>(node)) {
    fCatalogID = kRootCatalogID;
    fOwnNode = node;
    // The copy brought along the giver's value, but a root's own node must point at this object.
    fOwnNode.subdirectory = this;
    if (fOwnNode.macName) CFRetain(fOwnNode.macName);
    // Whatever the node owned besides its name stays with its giver.
    fOwnNode.dataSource = nullptr;
    fOwnNode.flagsA &= UInt8(~kISONodeVirtualFile);
    fOwnNode.flagsC &= UInt8(~(kISONodeMemoryFile | kISONodeOwnedHandle));
}

CISORootDir::~CISORootDir() {
    if (fOwnNode.macName) CFRelease(fOwnNode.macName);
    fOwnNode.macName = nullptr;
}

OSErr CISORootDir::Remove() { return noErr; }

OSErr CISORootDir::GetFullPath(long index, TCFString& path, short flags) {
    // Index 0 is valid and gives an empty path.
    if (index < 0 || index > fCount) return paramErr;
    path = TCFString();
    if (index != 0) AddToPath(index, path, flags);
    return noErr;
}

tISONode* CISORootDir::GetNodePtr(long index) { return index == 0 ? &fOwnNode : CISODir::GetNodePtr(index); }

OSErr CISORootDir::SetUserFlags(long value, long index) {
    if (index != 0) return CISODir::SetUserFlags(value, index);
    fOwnNode.userFlags = UInt32(value);
    return noErr;
}

OSErr CISORootDir::GetUserFlags(long& value, long index) {
    if (index != 0) return CISODir::GetUserFlags(value, index);
    // Going through SInt32 restores the sign where long has 64 bits: -1 is stored as 0xFFFFFFFF
    // and comes back as -1, not 4294967295.
    value = long(SInt32(fOwnNode.userFlags));
    return noErr;
}

OSErr CISORootDir::SetMacName(const TCFString& name, long index) {
    if (index != 0) return CISODir::SetMacName(name, index);
    if (fOwnNode.macName) CFRelease(fOwnNode.macName);
    fOwnNode.nameEncoding = GetApplicationTextEncoding();
    fOwnNode.macName = name.Retain();
    return noErr;
}

OSErr CISORootDir::GetMacName(HFSUniStr255& name, long index, unsigned long* encoding) {
    return CISODir::GetMacName(name, index, encoding);
}

OSErr CISORootDir::GetMacName(TCFString& name, long index) { return CISODir::GetMacName(name, index); }

OSErr CISORootDir::SetISOName(const unsigned char* name, const unsigned char* extension, long index) {
    if (index != 0) return CISODir::SetISOName(name, extension, index);
    // The limits are those of an 8.3 name; the copies below take one byte more for the length
    // byte.
    if (!name || !extension || name[0] > 8 || extension[0] > 3) return paramErr;
    std::memcpy(fOwnNode.isoName, name, name[0] + 1);
    std::memcpy(fOwnNode.isoExtension, extension, extension[0] + 1);
    fOwnNode.flagsC |= kISONodeExactISOName;
    return noErr;
}

OSErr CISORootDir::GetISOName(unsigned char* out, short flags, long index) {
    if (index != 0) return CISODir::GetISOName(out, flags, index);
    if (!out) return paramErr;
    // The volume's own name: its first 31 characters as d-characters.
    TCFString name = fOwnNode.macName ? TCFString(fOwnNode.macName) : TCFString();
    // The caller's buffer needs 32 bytes here: a length byte and up to 31 characters.
    name.PString(out, 31);
    ConvertToDString(out);
    return noErr;
}

void CISORootDir::CreateISONames(short flags) {
    TCFString name = fOwnNode.macName ? TCFString(fOwnNode.macName) : TCFString();
    fOwnNode.isoExtension[0] = 0;
    fOwnNode.flagsB |= kISONodeNoExtension;
    bool exact = CreateISOName(name, fOwnNode.isoName, nullptr, flags & kISOFlagRelaxedNames);
    // The flag is set or cleared anew on each call, so a changed name leaves no stale mark behind.
    fOwnNode.flagsC =
        exact ? UInt8(fOwnNode.flagsC | kISONodeExactISOName) : UInt8(fOwnNode.flagsC & ~kISONodeExactISOName);
    CISODir::CreateISONames(flags);
}
