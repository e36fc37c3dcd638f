// Directory records, directory extents and path tables of the ISO 9660 and
// Joliet hierarchies.
#include "src/builders/iso/CISODir.h"

#include "base/Endian.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/records/ISODates.h"
#include "src/builders/iso/records/ISODirectoryRecord.h"
#include "src/builders/names/ISOEntryNames.h"
#include "src/builders/iso/records/ISOPathTableRecord.h"
#include "src/images/sectors/CSectorizer.h"

#include <algorithm>
#include <cstring>

namespace {

// Record layout.
constexpr long kFixedPart = 33;
// Location and length are stored in both byte orders and take eight bytes each, so 2 + 8 leads to
// 10 and 10 + 8 to 18. The seven-byte date then ends just before the flags at 25.
constexpr long kLocationOffset = 2;
constexpr long kLengthOffset = 10;
constexpr long kDateOffset = 18;
constexpr long kFlagsOffset = 25;
constexpr long kSequenceOffset = 28;
constexpr long kIdentifierLengthOffset = 32;

// File flags.
constexpr UInt8 kRecordHidden = 0x01;
constexpr UInt8 kRecordDirectory = 0x02;
constexpr UInt8 kRecordAssociated = 0x04;
constexpr UInt8 kRecordMultiExtent = 0x80;

// XA attributes.
constexpr UInt16 kXADirectory = 0x8D55;
// The Form 1 bit is already part of this value; FileXAAttributes removes it where it does not
// apply.
constexpr UInt16 kXAFile = 0x0911;
constexpr UInt16 kXAForm1 = 0x0800;
constexpr UInt16 kXAInterleaved = 0x1000;
constexpr UInt16 kXAExecutable = 0x0444;
constexpr UInt16 kXAAudio = 0x4111;
constexpr UInt32 kAudioSubheader = 0xFFFFFFFF;

// A file in an earlier session, written from a volume that starts at 0, is
// marked so that a later import knows it for one.
constexpr UInt32 kEarlierSessionMark = 0x1000000;

// The largest extent a record may describe: a whole number of sectors below
// 4 GiB. Files of 2 GiB and more are split into extents of this size, each
// with its own record, so no reader meets a length above the signed range.
constexpr UInt32 kMaxExtentBytes = 0xFFFFF800;
constexpr SInt64 kSingleExtentLimit = 0x80000000LL;
constexpr long kRTFSectorSize = 2352;

// Pascal strings of length 1: the single byte 0 stands for the directory itself and the single
// byte 1 for its parent.
const unsigned char kOwnIdentifier[2] = {1, 0};
const unsigned char kParentIdentifier[2] = {1, 1};

// What one record describes: a directory, a fork of a file, or one extent
// of a file of several.
struct RecordTarget {
    UInt32 location;
    UInt32 length;
    UInt8 flags;
    UInt32 date;
};

bool IsRTFNode(const tISONode& node) {
    return node.flagsC & kISONodeRealTime;
}

// The bytes a file's data holds on the volume.
Int64 RecordedDataLength(const tISONode& node) {
    // Each raw 2352-byte sector counts as 2048 bytes in the record: a file of 4704 bytes is
    // recorded as 4096. Dividing first drops a partial sector, as DataSectors does.
    if (IsRTFNode(node)) return node.dataLength / Int64(kRTFSectorSize) * Int64(2048);
    return node.dataLength;
}

long ExtentCount(const tISONode& node) {
    Int64 length = RecordedDataLength(node);
    if (length < Int64(kSingleExtentLimit)) return 1;
    return long(((length + Int64(kMaxExtentBytes - 1)) / Int64(kMaxExtentBytes)).Value());
}

// Blocks of this session are relative and get the volume's offset. Those of an earlier session are
// used as they stand when there is an offset, and marked when there is none: block 500 becomes
// 16777716.
UInt32 FileLocation(const CISODir& dir, const tISONode& node, UInt32 start) {
    if (node.flagsB & kISONodeEarlierSession)
        return dir.fBlockOffset != 0 ? start : start + kEarlierSessionMark;
    return start + UInt32(dir.fBlockOffset);
}

// The Append functions add their field at the current end of the record and raise the length in
// byte 0, so they can run only after FillFixedPart has set that length.
void AppendXA(ISODirectoryRecord* record, UInt16 attributes, UInt8 fileNumber) {
    UInt8* field = record->bytes + record->bytes[0];
    std::memset(field, 0, 14);
    WriteBE16(field + 4, attributes);
    field[6] = 'X';
    field[7] = 'A';
    field[8] = fileNumber;
    record->bytes[0] = UInt8(record->bytes[0] + 14);
}

// A real-time file starts as 0x0911 and becomes 0x1911 with the interleaved bit; without mixed
// forms the Form 1 bit goes, leaving 0x1111. The file number is the top byte of the subheader,
// except for audio, which uses 0.
UInt16 FileXAAttributes(const tISONode& node, UInt8& fileNumber) {
    fileNumber = UInt8(node.subheader >> 24);
    if (node.subheader == kAudioSubheader) {
        fileNumber = 0;
        return kXAAudio;
    }
    UInt16 attributes = kXAFile;
    if (IsRTFNode(node)) {
        attributes |= kXAInterleaved;
        if (!(node.flagsB & kISONodeMixedForm)) attributes &= UInt16(~kXAForm1);
    }
    if (node.flagsB & kISONodeExecutable) attributes |= kXAExecutable;
    return attributes;
}

void AppendApple(ISODirectoryRecord* record, const tISONode& node) {
    UInt8* field = record->bytes + record->bytes[0];
    field[0] = 'A';
    field[1] = 'A';
    // This byte is the field's whole length: a 4-byte header, 8 bytes of type and creator, and 2
    // of flags.
    field[2] = 14;
    field[3] = 2;
    std::memcpy(field + 4, node.finderInfo, 8);      // type and creator
    std::memcpy(field + 12, node.finderInfo + 8, 2); // Finder flags
    record->bytes[0] = UInt8(record->bytes[0] + 14);
}

void AppendUDF(ISODirectoryRecord* record) {
    UInt8* field = record->bytes + record->bytes[0];
    std::memset(field, 0, 6);
    field[0] = 0x90;
    record->bytes[0] = UInt8(record->bytes[0] + 6);
}

// The fixed part and the identifier; the system use follows.
void FillFixedPart(ISODirectoryRecord* record, const RecordTarget& target, const unsigned char* identifier,
                   unsigned long maxIdentifier) {
    // WriteDirectory uses one buffer for all its records, so whatever the previous record left has
    // to be cleared.
    std::memset(record->bytes, 0, sizeof record->bytes);
    UInt8* r = record->bytes;
    WriteBothEndian32(r + kLocationOffset, target.location);
    WriteBothEndian32(r + kLengthOffset, target.length);
    Mac2ISODate(target.date, r + kDateOffset);
    r[kFlagsOffset] = target.flags;
    WriteBothEndian16(r + kSequenceOffset, 1);
    // A name longer than the limit is cut here without notice, so names that must stay distinct
    // have to be made so beforehand.
    long length = std::min<long>(identifier[0], long(maxIdentifier));
    r[kIdentifierLengthOffset] = UInt8(length);
    std::memcpy(r + kFixedPart, identifier + 1, size_t(length));
    long total = kFixedPart + length;
    // Records must have an even length. The fixed part is 33 bytes, so an 11-byte identifier gives
    // 44, while a 12-byte one gives 45 and needs the pad byte to reach 46. The fields appended
    // later are all even.
    if (length % 2 == 0) r[total++] = 0;
    r[0] = UInt8(total);
}

// Start and length are those the directory holds at this moment, so they are right only if an
// earlier pass has set them.
short BuildOwnRecord(CISODir& dir, ISODirectoryRecord* record, short flags, const unsigned char* identifier) {
    RecordTarget target{UInt32(dir.GetStartBlock(flags) + dir.fBlockOffset), UInt32(dir.GetDataLength(flags)),
                        UInt8(kRecordDirectory | (dir.fInvisible ? kRecordHidden : 0)),
                        dir.fModificationDate};
    FillFixedPart(record, target, identifier, 1);
    if (flags & kISOFlagXA) AppendXA(record, kXADirectory, 0);
    return record->Length();
}

// One record of an entry: for a file, extent number extent of its data, or
// its resource fork as the associated file.
short BuildEntryRecord(CISODir& dir, tISONode& node, const unsigned char* name, ISODirectoryRecord* record,
                       short flags, long extent, bool resourceFork) {
    bool isFile = node.subdirectory == nullptr;
    UInt8 hidden = (GetISONodeFinderFlags(node) & kISOFinderInvisible) ? kRecordHidden : 0;
    RecordTarget target{0, 0, hidden, node.modificationDate};
    if (!isFile) {
        CISODir* sub = node.subdirectory;
        // Besides filling the record, this refreshes the node's start and length from the
        // subdirectory, in the hierarchy chosen by flags. The block offset goes into the record
        // alone, so the node's value stays relative.
        node.dataStart = UInt32(sub->GetStartBlock(flags));
        node.dataLength = Int64(sub->GetDataLength(flags));
        target.location = node.dataStart + UInt32(dir.fBlockOffset);
        target.length = UInt32(node.dataLength.Value());
        target.flags |= kRecordDirectory;
    } else if (resourceFork) {
        target.location = FileLocation(dir, node, node.resourceStart);
        target.length = UInt32(node.resourceLength);
        // The associated flag tells the resource fork's record from the data record, as both carry
        // the same name.
        target.flags |= kRecordAssociated;
    } else {
        Int64 length = RecordedDataLength(node);
        // An extent starts after all the full extents before it and takes what is left, up to the
        // maximum. Every extent but the last has the multi-extent flag, which tells a reader that
        // the file goes on in the next record.
        Int64 before = Int64(kMaxExtentBytes) * Int64(extent);
        UInt32 sectorsBefore = UInt32(kMaxExtentBytes / 2048) * UInt32(extent);
        target.location = FileLocation(dir, node, node.dataStart + sectorsBefore);
        target.length = UInt32(std::min(length - before, Int64(kMaxExtentBytes)).Value());
        if (extent < ExtentCount(node) - 1) target.flags |= kRecordMultiExtent;
    }
    FillFixedPart(record, target, name, MaxIdentifierLength(flags, isFile));
    if (flags & kISOFlagXA) {
        UInt8 fileNumber = 0;
        UInt16 attributes = isFile ? FileXAAttributes(node, fileNumber) : kXADirectory;
        AppendXA(record, attributes, fileNumber);
    }
    // Directories get the XA field but neither of these two. The order must stay XA, Apple, UDF
    // for the fields to keep their places.
    if (isFile && (flags & kISOFlagApple)) AppendApple(record, node);
    if (isFile && (flags & kISOFlagUDF)) AppendUDF(record);
    return record->Length();
}

void WriteRecord(CSectorizer* sectorizer, const ISODirectoryRecord& record) {
    sectorizer->CopyTo(reinterpret_cast<const char*>(record.bytes), record.Length());
}

void WritePathTableRecord(CISODir& dir, const unsigned char* identifier, CSectorizer* sectorizer, short flags,
                          unsigned char littleEndian) {
    CISODir* parent = dir.GetParent();
    // The parent's number must already be assigned, so a parent's record has to be written before
    // those of its children. The root counts as its own parent, number 1.
    UInt16 parentNumber = parent ? UInt16(parent->fPathTableNumber) : 1;
    // Eight fixed bytes, and room for an identifier of up to 255 bytes with its pad byte.
    UInt8 record[8 + 256];
    long length = MakePathTableRecord(record, identifier, UInt32(dir.GetStartBlock(flags) + dir.fBlockOffset),
                                      parentNumber, littleEndian != 0);
    sectorizer->CopyToFillSector(reinterpret_cast<const char*>(record), length);
    // Numbers follow the order of writing. Each complete table assigns them afresh, since the
    // root's record resets the counter.
    dir.fPathTableNumber = short(dir.GetRoot()->NextPathTableNum());
}

} // namespace

short CISODir::BuildOwnDirectoryRecord(ISODirectoryRecord* record, short flags) {
    return BuildOwnRecord(*this, record, flags, kOwnIdentifier);
}

short CISODir::BuildParentDirectoryRecord(ISODirectoryRecord* record, short flags) {
    // The root has no parent, so its parent record describes the root itself.
    CISODir& parent = fParent ? *fParent : *this;
    return BuildOwnRecord(parent, record, flags, kParentIdentifier);
}

short CISODir::BuildDirectoryRecord(tISONode* node, ISODirectoryRecord* record, short flags) {
    // The node is found by address, so it must be one of this directory's own and not a copy.
    // Returns the record's length, or 0 when the node is not here; for a file of several extents
    // only the first is described.
    for (long i = 1; i <= GetNumItems(); ++i) {
        if (GetNodePtr(i) != node) continue;
        std::vector<MacFinalName> names = GetEntryFinalNames(*this, flags);
        return BuildEntryRecord(*this, *node, names[size_t(i - 1)].data(), record, flags, 0, false);
    }
    return 0;
}

// Sets the ISO start only; the Joliet start is set by WriteDirectory.
void CISODir::SetStartBlock(long block) {
    fStartBlock = block;
}

long CISODir::GetStartBlock(short flags) {
    return (flags & kISOFlagJoliet) ? fJolietStartBlock : fStartBlock;
}

long CISODir::GetDataLength(short flags) {
    return (flags & kISOFlagJoliet) ? fJolietDataLength : fDataLength;
}

// Stores the directory's start before its records are built and its length after the last one. Its
// own record therefore shows the length from the previous pass, and records of subdirectories show
// starts from that pass. Correct output needs a pass that has already settled these values.
void CISODir::WriteDirectory(CSectorizer* sectorizer, short flags) {
    bool joliet = flags & kISOFlagJoliet;
    (joliet ? fJolietStartBlock : fStartBlock) = sectorizer->GetCurrentSector();
    ISODirectoryRecord record;
    BuildOwnDirectoryRecord(&record, flags);
    WriteRecord(sectorizer, record);
    BuildParentDirectoryRecord(&record, flags);
    WriteRecord(sectorizer, record);

    std::vector<MacFinalName> names = GetEntryFinalNames(*this, flags);
    for (long i = 1; i <= GetNumItems(); ++i) {
        tISONode& node = *GetNodePtr(i);
        const unsigned char* name = names[size_t(i - 1)].data();
        bool isFile = node.subdirectory == nullptr;
        // The resource fork's record comes right before those of the data, under the same name.
        if (isFile && (flags & kISOFlagApple) && node.resourceLength > 0) {
            BuildEntryRecord(*this, node, name, &record, flags, 0, true);
            WriteRecord(sectorizer, record);
        }
        long extents = isFile ? ExtentCount(node) : 1;
        for (long extent = 0; extent < extents; ++extent) {
            BuildEntryRecord(*this, node, name, &record, flags, extent, false);
            WriteRecord(sectorizer, record);
        }
    }
    // Finishing the last sector yields the directory's length, which is kept separately for ISO
    // and Joliet because their records differ in size.
    long length = sectorizer->FlushSector(1);
    (joliet ? fJolietDataLength : fDataLength) = length;
    // Every ISO directory is followed by one empty sector that its length
    // does not count.
    if (!joliet) sectorizer->WriteNullBlock(0);
}

// Parents come before their children, so a directory's start is known only after its parent's
// records have been written.
void CISODir::WriteAllDirectories(CSectorizer* sectorizer, short flags) {
    WriteDirectory(sectorizer, flags);
    for (long i = 1; i <= GetNumItems(); ++i)
        if (CISODir* sub = GetSubDir(i)) sub->WriteAllDirectories(sectorizer, flags);
}

// Writes one directory's record. The root has a fixed identifier and restarts the numbering, so it
// must come first in each table; other directories take their name from the parent's list.
void CISODir::WritePathTable(CSectorizer* sectorizer, short flags, unsigned char littleEndian) {
    if (!fParent) {
        GetRoot()->fNextPathTableNum = 1;
        WritePathTableRecord(*this, kRootPathTableIdentifier, sectorizer, flags, littleEndian);
        return;
    }
    std::vector<MacFinalName> names = GetEntryFinalNames(*fParent, flags);
    long index = fParent->FindSubDir(this);
    // A directory that its parent does not list gets no record and uses up no number.
    if (index < 1) return;
    WritePathTableRecord(*this, names[size_t(index - 1)].data(), sectorizer, flags, littleEndian);
}

// Records come level by level, each level in tree order. The directory just
// above a level writes its children's records itself, naming them once.
bool CISODir::WritePathTableAll(CSectorizer* sectorizer, short flags, unsigned char littleEndian,
                                short level) {
    long own = GetLevel(0);
    if (own == level) {
        WritePathTable(sectorizer, flags, littleEndian);
        return true;
    }
    // Returns whether the level held any directory, so a false result means that no deeper level
    // can hold one either. Levels must be written in rising order, beginning with the root's, so
    // that parent numbers are ready.
    if (own > level) return false;
    bool wrote = false;
    if (own == level - 1) {
        std::vector<MacFinalName> names;
        for (long i = 1; i <= GetNumItems(); ++i) {
            CISODir* sub = GetSubDir(i);
            if (!sub) continue;
            // Names are made only when the first subdirectory turns up, so a folder holding
            // nothing but files skips that work.
            if (names.empty()) names = GetEntryFinalNames(*this, flags);
            WritePathTableRecord(*sub, names[size_t(i - 1)].data(), sectorizer, flags, littleEndian);
            wrote = true;
        }
        return wrote;
    }
    // The recursive call stands before "|| wrote" on purpose: the other way round, the first
    // success would skip the remaining subdirectories and lose their records.
    for (long i = 1; i <= GetNumItems(); ++i)
        if (CISODir* sub = GetSubDir(i))
            wrote = sub->WritePathTableAll(sectorizer, flags, littleEndian, level) || wrote;
    return wrote;
}
