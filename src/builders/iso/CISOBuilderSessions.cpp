// Sessions of existing discs: importing a session's tree, merging it into
// the current tree so that a new session lists the old files where they lie,
// undoing that merge, and checking that a disc is the one a tree refers to.
#include "src/builders/iso/CISOBuilder.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/records/ISODates.h"
#include "src/builders/iso/records/ISODirectoryRecord.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/builders/names/JolietNames.h"
#include "src/builders/sessions/tISOScannerInfo.h"
#include "src/builders/sessions/tSessionDescription.h"
#include "src/foundation/core/Fail.h"
#include "src/images/readers/CReader.h"
#include "text/TextEncodings.h"

#include <cstring>
#include <vector>

namespace {

constexpr long kDescriptorSize = 2048;
// Descriptors begin 16 sectors after the start of a session, so this is added to the session's
// start and is not an absolute sector.
constexpr long kDescriptorStart = 16;
constexpr long kMaxJolietIndex = 9;
constexpr long kVolumeIdOffset = 40;
constexpr long kVolumeIdLength = 32;
constexpr long kSpaceSizeOffset = 80;
constexpr long kEscapeOffset = 88;
constexpr long kRootRecordOffset = 156;
constexpr long kModificationOffset = 830;
constexpr long kXASignatureOffset = 1024;
constexpr UInt8 kSupplementaryType = 2;
constexpr UInt8 kTerminatorType = 255;
// Lets the session number be tested in a configuration's raw bytes before the description is
// decoded.
constexpr long kSessionNumberInConfig = tISOBuilderConfiguration::kSessionOffset + 32;

bool IsStandardDescriptor(const UInt8* descriptor) { return std::memcmp(descriptor + 1, "CD001", 5) == 0; }

// Reads in 2048-byte blocks while it lives, whatever size the reader had.
class StDescriptorBlocks {
public:
    // The block size is changed only when it differs, and the destructor makes the same test, so a
    // reader already at 2048 is never touched.
    explicit StDescriptorBlocks(CReader& reader) : fReader(reader), fSize(reader.GetBlocksize()) {
        if (fSize != kDescriptorSize) fReader.SetBlocksize(kDescriptorSize);
    }
    ~StDescriptorBlocks() {
        if (fSize == kDescriptorSize) return;
        // The destructor may run while another exception is unwinding, and a second one leaving it
        // would end the program.
        try {
            fReader.SetBlocksize(fSize);
        } catch (...) {
        }
    }
    StDescriptorBlocks(const StDescriptorBlocks&) = delete;
    StDescriptorBlocks& operator=(const StDescriptorBlocks&) = delete;

private:
    CReader& fReader;
    long fSize;
};

void ReadDescriptor(CReader& reader, long sector, UInt8* descriptor) {
    reader.ReadBlock(sector, reinterpret_cast<char*>(descriptor));
}

// The first 31 characters of the volume identifier, without the padding.
void VolumeIdentifier(const UInt8* descriptor, UInt8* name) {
    // The limit leaves room for the length byte in the callers' 32-byte buffers. "DATA" padded
    // with blanks becomes a 4 followed by the four letters; a field of blanks only gives length 0.
    long length = tSessionDescription::kMaxNameLength;
    while (length > 0 && descriptor[kVolumeIdOffset + length - 1] == ' ') --length;
    name[0] = UInt8(length);
    std::memcpy(name + 1, descriptor + kVolumeIdOffset, size_t(length));
}

// The 32 bytes are read as 16 big-endian UTF-16 units, whatever the host's order. Trailing blanks
// and zeros are both taken as padding, and a field of nothing else gives an empty name.
TCFString JolietVolumeIdentifier(const UInt8* descriptor) {
    std::vector<UniChar> units;
    for (long i = 0; i + 1 < kVolumeIdLength; i += 2) units.push_back(ReadBE16(descriptor + kVolumeIdOffset + i));
    while (!units.empty() && (units.back() == ' ' || units.back() == 0)) units.pop_back();
    return TCFString(units.size(), units.data());
}

// The standard stores this number in both byte orders; the little-endian copy comes first and is
// the one read.
UInt32 SpaceSize(const UInt8* descriptor) { return ReadLE32(descriptor + kSpaceSizeOffset); }

UInt32 ModificationDate(const UInt8* descriptor) {
    return UInt32(GetISODateTime(reinterpret_cast<const ISODateTime*>(descriptor + kModificationOffset)));
}

// Collects what IsCorrectDisc later compares with a disc: name, date and size, with the start that
// tells where to look. The Joliet index is left to the callers, which find it afterwards.
tSessionDescription DescribeSession(const UInt8* descriptor, const tISOScannerInfo& info) {
    tSessionDescription description;
    VolumeIdentifier(descriptor, description.name);
    description.sessionNumber = info.sessionNumber;
    description.start = info.start;
    description.date = ModificationDate(descriptor);
    description.size = SpaceSize(descriptor);
    return description;
}

// A session's own descriptor may give the whole disc's size or its own: the
// scan is bounded by its start plus that size either way.
void SetVolumeEnd(tISOScannerInfo& info, const UInt8* descriptor) {
    // The sum is made in 64 bits because it can pass the 32-bit range: a start of 0xFFFFFFF0 and a
    // size of 0x20 would wrap to 0x10, and is held at 0xFFFFFFFF instead.
    UInt64 end = UInt64(info.start) + SpaceSize(descriptor);
    info.volumeEnd = UInt32(std::min<UInt64>(end, 0xFFFFFFFFu));
}

// The root record of a descriptor, checked like any other.
void RootRecord(const UInt8* descriptor, ISODirectoryRecord& record) {
    const UInt8* r = descriptor + kRootRecordOffset;
    // Byte 0 is the record's length and byte 32 the name's. The fixed part takes 33 bytes, so the
    // shortest record, with a one-byte name, has 34, and no name may run past the record's end.
    if (r[0] < 34 || 33 + r[32] > r[0]) Fail(paramErr);
    std::memset(record.bytes, 0, sizeof record.bytes);
    std::memcpy(record.bytes, r, r[0]);
}

UInt32 RootExtent(const UInt8* descriptor) {
    ISODirectoryRecord record;
    RootRecord(descriptor, record);
    // The extent is stored in both byte orders too; its big-endian copy starts at byte 6.
    return ReadBE32(record.bytes + 6);
}

} // namespace

// Answers the descriptor's distance from the primary one, or 0 when there is none: with a session
// starting at 0, a Joliet descriptor in sector 17 gives 1. The reader must be set to 2048-byte
// blocks and buffer must hold one. After a nonzero answer buffer holds the descriptor found. Other
// standard descriptors on the way are passed over, and the terminator ends the search.
long CISOBuilder::FindJolietSVD(CReader& reader, long start, char* buffer) {
    const UInt8* descriptor = reinterpret_cast<const UInt8*>(buffer);
    for (long i = 1; i <= kMaxJolietIndex; ++i) {
        reader.ReadBlock(start + kDescriptorStart + i, buffer);
        if (!IsStandardDescriptor(descriptor) || descriptor[0] == kTerminatorType) return 0;
        if (descriptor[0] == kSupplementaryType && IsJolietEscapeSequence(descriptor + kEscapeOffset)) return i;
    }
    return 0;
}

// Replaces the current tree with the one on the disc. The descriptor is read into fPVD, so the
// builder takes over the imported volume's identifiers and dates, whereas AppendTo keeps its copy
// local.
void CISOBuilder::Import(CReader& reader, tISOScannerInfo& info) {
    CISOBuilderPrivate& p = *fPrivate;
    StDescriptorBlocks blocks(reader);
    if (p.fRoot) Remove(0, 0);
    delete p.fLayout;
    p.fLayout = nullptr;

    ReadDescriptor(reader, long(info.start) + kDescriptorStart, p.fPVD);
    if (!IsStandardDescriptor(p.fPVD)) Fail(paramErr);
    short sectorSize = short(reader.GetPreferredBlocksize());
    bool xa = std::memcmp(p.fPVD + kXASignatureOffset, "CD-XA001", 8) == 0;
    // Only a preferred size of 2048 is changed, and only for a later session or a volume with the
    // XA signature; other sizes are used as the reader gives them.
    if ((info.sessionNumber != 0 || xa) && sectorSize == 2048) sectorSize = 2056;
    SetSectorSize(sectorSize);

    tSessionDescription description;
    if (info.sessionNumber != 0) description = DescribeSession(p.fPVD, info);
    // Must come before ParseAll, which is given info and with it this bound.
    SetVolumeEnd(info, p.fPVD);

    ISODirectoryRecord record;
    RootRecord(p.fPVD, record);
    UInt8 volumeName[32];
    VolumeIdentifier(p.fPVD, volumeName);
    TCFString rootName(volumeName, GetApplicationTextEncoding());
    if (p.fJoliet) {
        std::vector<char> svd(kDescriptorSize);
        long index = FindJolietSVD(reader, long(info.start), svd.data());
        if (index != 0) {
            const UInt8* joliet = reinterpret_cast<const UInt8*>(svd.data());
            description.jolietIndex = SInt16(index);
            info.flags |= tISOScannerInfo::kJoliet;
            // The record and the name are switched together, so the tree is read from the Joliet
            // directories and carries the Joliet volume name. fPVD keeps the primary descriptor.
            RootRecord(joliet, record);
            rootName = JolietVolumeIdentifier(joliet);
        }
    }
    // Written only now so that it includes the Joliet index found above.
    description.Write(p.fSessionDescription);

    tISONode node;
    CISODir::ISODirRecToISONode(&record, &node, info);
    // The root is named after the volume and not after its directory record, so a name made by the
    // conversion is released before the pointer is replaced.
    if (node.macName) CFRelease(node.macName);
    node.macName = rootName.StringRef();
    p.fRoot = new CISORootDir(node);
    // The string belongs to rootName; the node only borrowed it for the constructor.
    node.macName = nullptr;
    try {
        p.fRoot->ParseAll(reader, info);
    } catch (...) {
        // Half a tree is no use to anyone.
        Remove(0, 0);
        throw;
    }
    UpdateNames(0, 1);
}

bool CISOBuilder::ReferencesExistingSession() {
    tSessionDescription description;
    GetSessionDescription(description);
    return description.sessionNumber > 0;
}

void CISOBuilder::GetSessionDescription(tSessionDescription& description) {
    description.Read(fPrivate->fSessionDescription);
}

// A tree that refers to no session accepts every disc, without reading it. Otherwise the
// descriptor at the stored start must agree in name, modification date and size, since a name
// alone could be shared by several discs.
bool CISOBuilder::IsCorrectDisc(CReader& reader) {
    tSessionDescription description;
    GetSessionDescription(description);
    if (description.sessionNumber <= 0) return true;
    StDescriptorBlocks blocks(reader);
    UInt8 descriptor[kDescriptorSize];
    ReadDescriptor(reader, long(description.start) + kDescriptorStart, descriptor);
    UInt8 name[32];
    VolumeIdentifier(descriptor, name);
    TCFString found(name, GetApplicationTextEncoding());
    TCFString stored(description.name, GetApplicationTextEncoding());
    return found.EqualString(stored, false, false) && ModificationDate(descriptor) == description.date &&
           SpaceSize(descriptor) == description.size;
}

void CISOBuilder::AppendTo(CReader& reader, tISOScannerInfo& info, unsigned long dirID, unsigned char markDirectory) {
    CISOBuilderPrivate& p = *fPrivate;
    BumpWriteCount();
    StDescriptorBlocks blocks(reader);
    UInt8 descriptor[kDescriptorSize];
    ReadDescriptor(reader, long(info.start) + kDescriptorStart, descriptor);
    // Unlike Import, a session without a standard descriptor is passed over quietly, before the
    // tree or the stored session description has changed.
    if (!IsStandardDescriptor(descriptor)) return;

    tSessionDescription description = DescribeSession(descriptor, info);
    SetVolumeEnd(info, descriptor);
    UInt32 oldRoot = RootExtent(descriptor);
    if (p.fJoliet) {
        std::vector<char> svd(kDescriptorSize);
        long index = FindJolietSVD(reader, long(info.start), svd.data());
        if (index != 0) {
            description.jolietIndex = SInt16(index);
            info.flags |= tISOScannerInfo::kJoliet;
            // With Joliet names in the tree, the old files must come from the Joliet directories
            // as well, so the primary root's extent gives way to this one.
            oldRoot = RootExtent(reinterpret_cast<const UInt8*>(svd.data()));
        }
    }
    description.Write(p.fSessionDescription);

    CISODir* target = FindDir(UInt32(dirID), true);
    if (!target) Fail(paramErr);
    // Entries move as the directories are sorted: the order is made anew.
    delete p.fLayout;
    p.fLayout = nullptr;
    // The target is first told where the old root's records lie, and then reads them from there.
    target->SetStartBlock(long(oldRoot));
    target->AppendTo(reader, info, p.GetJolietFlags());

    if ((info.flags & tISOScannerInfo::kEarlierSession) && markDirectory) {
        // The root's own node is reached through OwnNode, any other directory's through its entry
        // 0. RemoveOldSession looks for this mark on the root.
        tISONode* own = target == p.fRoot ? &p.fRoot->OwnNode() : target->GetNodePtr(0);
        if (own) own->flagsB |= kISONodeEarlierSession;
    }
}

void CISOBuilder::RemoveOldSession() {
    CISOBuilderPrivate& p = *fPrivate;
    BumpWriteCount();
    if (p.fRoot) {
        delete p.fLayout;
        p.fLayout = nullptr;
        p.fRoot->RemoveOldSession();
        tISONode& own = p.fRoot->OwnNode();
        // A root that is now empty goes only if it carries the earlier session's mark. One that
        // still has items, or was never marked, stays, with the mark cleared.
        if (p.fRoot->GetNumItems() == 0 && (own.flagsB & kISONodeEarlierSession))
            Remove(0, 0);
        else
            own.flagsB &= UInt8(~kISONodeEarlierSession);
    }
    // A zeroed description has session number 0, so ReferencesExistingSession answers false again
    // and IsCorrectDisc accepts any disc.
    std::memset(p.fSessionDescription, 0, sizeof p.fSessionDescription);
}

TCFString CISOBuilder::GetReferencedSessionName() {
    tSessionDescription description;
    GetSessionDescription(description);
    if (description.sessionNumber <= 0) return TCFString();
    return TCFString(description.name, GetApplicationTextEncoding());
}

// Works on the record alone and leaves the builder's own session as it is.
TCFString CISOBuilder::GetSessionNameFromConfResource(tISOBuilderConfiguration& config) {
    if (config.Magic() != tISOBuilderConfiguration::kMagic) Fail(paramErr);
    // The number is read as signed, so 0xFFFF counts as -1 and, like 0, means no session and an
    // empty name.
    if (SInt16(ReadBE16(config.bytes + kSessionNumberInConfig)) <= 0) return TCFString();
    tSessionDescription description;
    description.Read(config.bytes + tISOBuilderConfiguration::kSessionOffset);
    return TCFString(description.name, GetApplicationTextEncoding());
}
