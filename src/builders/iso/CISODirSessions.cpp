// Reading the directories of an existing session back into the tree, and
// merging them with the entries a directory already has.
//
// Every record comes from a disc or image and is checked before use: its
// length against the fixed part, its name and the sector it lies in; every
// extent against the session's end; each directory extent is read once and
// the tree no deeper than kMaxSessionDepth.
#include "src/builders/iso/CISODir.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/builders/iso/records/ISODates.h"
#include "src/builders/iso/records/ISODirectoryRecord.h"
#include "src/builders/names/ISOFinalNames.h"
#include "src/builders/sessions/tISOScannerInfo.h"
#include "src/foundation/core/Fail.h"
#include "src/images/readers/CReader.h"
#include "text/TextEncodings.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr long kSector = 2048;
constexpr long kBlockBufferSize = 2352;
constexpr long kRTFSectorSize = 2352;
constexpr OSErr kBadDirectoryErr = -17035;

// Record layout.
constexpr long kFixedPart = 33;
// The 33 fixed bytes and a name of at least one byte.
constexpr long kMinRecordLength = 34;
// A record stores its location and its length in both byte orders; these two offsets are those of
// the big-endian copies.
constexpr long kLocationBEOffset = 6;
constexpr long kLengthBEOffset = 14;
constexpr long kDateOffset = 18;
constexpr long kFlagsOffset = 25;
constexpr long kNameLengthOffset = 32;
constexpr long kSystemUseFieldSize = 14;

constexpr UInt8 kRecordHidden = 0x01;
constexpr UInt8 kRecordDirectory = 0x02;
constexpr UInt8 kRecordAssociated = 0x04;
constexpr UInt8 kRecordMultiExtent = 0x80;

constexpr UInt32 kEarlierSessionMark = 0x1000000;

constexpr UInt16 kXAInterleaved = 0x1000;
constexpr UInt16 kXAExecutable = 0x0444;
constexpr UInt16 kXADirectoryBit = 0x8000;

long NameLength(const ISODirectoryRecord& record) { return record.bytes[kNameLengthOffset]; }

// Where the system use begins: behind the name and its pad byte.
long SystemUseOffset(const ISODirectoryRecord& record) {
    // The pad byte brings the system use to an even offset: a name of 8 bytes gives 33 + 8 + 1 =
    // 42, and one of 9 bytes gives 33 + 9 = 42 as well.
    long length = NameLength(record);
    return kFixedPart + length + (length % 2 == 0 ? 1 : 0);
}

// Rounds up, so 0 bytes take 0 sectors, 2048 take 1 and 2049 take 2. The sum is made in 64 bits
// because a length near 0xFFFFFFFF would wrap in 32.
long CeilSectors(UInt32 bytes) { return long((UInt64(bytes) + kSector - 1) / kSector); }

// A start above the mark has the mark subtracted and sets *marked: 0x1000064 becomes 0x64. A start
// at or below it comes back unchanged and leaves *marked alone, so the caller sets that to false
// first.
UInt32 WithoutMark(UInt32 start, bool* marked) {
    if (start <= kEarlierSessionMark) return start;
    if (marked) *marked = true;
    return start - kEarlierSessionMark;
}

// The record at offset of a sector, copied out once its length fits the
// fixed part, its name and the rest of the sector.
void TakeRecord(const char* sector, long offset, ISODirectoryRecord& record) {
    const UInt8* r = reinterpret_cast<const UInt8*>(sector) + offset;
    long length = r[0];
    // The length byte is tested before anything is copied. At least 34 also means that a walk
    // adding record lengths to its offset moves forward, and the last test keeps the name within
    // the record, so later code can read the name without testing again.
    if (length < kMinRecordLength || offset + length > kSector || kFixedPart + r[kNameLengthOffset] > length)
        Fail(paramErr);
    std::memset(record.bytes, 0, sizeof record.bytes);
    std::memcpy(record.bytes, r, size_t(length));
}

// volumeEnd is the first sector past the session, and 0 turns the test off. With an end of 103, 3
// sectors from 100 pass and 4 fail. The sum is made in 64 bits so that a large start cannot wrap
// to a small one.
void CheckExtent(const tISOScannerInfo& info, UInt32 start, long sectors) {
    if (info.volumeEnd != 0 && UInt64(start) + UInt64(sectors) > info.volumeEnd) Fail(paramErr);
}

void CheckDepth(CISODir& dir) {
    if (dir.GetLevel(0) > CISODir::kMaxSessionDepth) Fail(paramErr);
}

// The set lives in the scanner info and so spans all directories read with it. A directory whose
// extent leads back to one already read fails here instead of being walked again without end.
void MarkVisited(tISOScannerInfo& info, UInt32 start) {
    if (!info.visited.insert(start).second) Fail(paramErr);
}

// Allocated on first use and then shared by the directories read with this info, so its contents
// last only until the next block is read. Running out of memory is reported as an error code like
// the other failures here.
char* BlockBuffer(tISOScannerInfo& info) {
    if (info.buffer.empty()) {
        try {
            info.buffer.resize(kBlockBufferSize);
        } catch (const std::bad_alloc&) {
            Fail(kNilObjectErr);
        }
    }
    return info.buffer.data();
}

// A node read from a record, whose name goes with it unless it is handed on.
struct ReadNode {
    tISONode node;
    std::string identifier;
    // Set while the last record taken says that another extent of the same file follows.
    bool continues = false;

    ReadNode() { ClearISONode(node); }
    ~ReadNode() { Release(); }
    // A copy would hold the same name reference, and both destructors would release it.
    ReadNode(const ReadNode&) = delete;
    ReadNode& operator=(const ReadNode&) = delete;

    void Release() {
        if (node.macName) CFRelease(node.macName);
        node.macName = nullptr;
    }
    // The caller now owns the name.
    tISONode Hand() {
        // Once the name is cleared here, the destructor and Release leave the handed-out reference
        // alone.
        tISONode out = node;
        node.macName = nullptr;
        return out;
    }
};

// Walks one directory extent: the records of `sectors` sectors from start
// (the own and parent records of the first sector skipped), joining a file's
// extents and giving each resource fork to the record that follows it.
template <typename Add>
void WalkExtent(CReader& reader, tISOScannerInfo& info, UInt32 start, long sectors, const char* firstSector,
                Add add) {
    char* buffer = BlockBuffer(info);
    // A node is held back until the next record shows whether it is a further extent of the same
    // file; only then can its length be final and the node go to add.
    ReadNode pending;
    bool hasPending = false;
    bool forkPending = false;
    UInt32 forkStart = 0;
    SInt32 forkLength = 0;

    // Clears hasPending before calling add, so a node is handed over once. Without a pending node
    // it does nothing, which covers the first record and an empty directory.
    auto flush = [&] {
        if (!hasPending) return;
        hasPending = false;
        tISONode node = pending.Hand();
        add(node);
    };

    for (long s = 0; s < sectors; ++s) {
        // The caller has already read the first sector to check the directory's own record, so it
        // is copied back in instead of being read a second time.
        if (s == 0 && firstSector)
            std::memcpy(buffer, firstSector, kSector);
        else
            reader.ReadBlock(long(start + UInt32(s)), buffer);
        long offset = 0;
        int skip = s == 0 ? 2 : 0;
        ISODirectoryRecord record;
        // A zero length byte ends the records of this sector but not the directory, since records
        // do not cross sectors; the outer loop goes on with the next one.
        while (offset < kSector && UInt8(buffer[offset]) != 0) {
            TakeRecord(buffer, offset, record);
            offset += record.Length();
            if (skip > 0) {
                --skip;
                continue;
            }
            UInt8 flags = record.bytes[kFlagsOffset];
            // An associated record holds a resource fork and comes before its file's record. It
            // makes no node itself; its start and length wait for the next record.
            if (flags & kRecordAssociated) {
                bool marked = false;
                forkStart = WithoutMark(ReadBE32(record.bytes + kLocationBEOffset), &marked);
                // Clearing the top bit keeps the length from turning negative in the signed field.
                forkLength = SInt32(ReadBE32(record.bytes + kLengthBEOffset) & 0x7FFFFFFF);
                if (!marked) CheckExtent(info, forkStart, CeilSectors(UInt32(forkLength)));
                forkPending = true;
                continue;
            }
            std::string identifier(reinterpret_cast<const char*>(record.bytes + kFixedPart),
                                   size_t(NameLength(record)));
            UInt32 length = ReadBE32(record.bytes + kLengthBEOffset);
            // Extents join only if the last record announced more and the raw identifiers are
            // equal. Extents of 4294965248 and 1000000 bytes make one file of 4295965248, more
            // than 32 bits can hold.
            if (hasPending && pending.continues && identifier == pending.identifier &&
                !(flags & kRecordDirectory)) {
                // A further extent of the same file.
                pending.node.dataLength += Int64(length);
                // The last extent has the flag clear, so a later record with the same identifier
                // starts a node of its own.
                pending.continues = (flags & kRecordMultiExtent) != 0;
                continue;
            }
            // The record starts a new entry, so the one before it is complete and goes out before
            // pending is filled again.
            flush();
            pending.Release();
            ClearISONode(pending.node);
            CISODir::ISODirRecToISONode(&record, &pending.node, info);
            // A file that an earlier session's mark places before this volume
            // is only referred to, never read.
            if (length > 0 && ReadBE32(record.bytes + kLocationBEOffset) <= kEarlierSessionMark)
                CheckExtent(info, pending.node.dataStart, CeilSectors(length));
            pending.identifier = identifier;
            // Directories are left out, so a directory record is not joined to anything after it.
            pending.continues = (flags & kRecordMultiExtent) != 0 && !(flags & kRecordDirectory);
            if (forkPending && !(flags & kRecordDirectory)) {
                pending.node.resourceStart = forkStart;
                pending.node.resourceLength = forkLength;
            }
            // A fork belongs to the record right behind it. It is dropped even if that is a
            // directory, or it would attach to some later file.
            forkPending = false;
            if (!(flags & kRecordDirectory)) {
                // Keeps the disc's order in the layout.
                pending.node.position = SInt32(pending.node.resourceLength > 0 ? pending.node.resourceStart
                                                                               : pending.node.dataStart);
            }
            hasPending = true;
        }
    }
    // No record follows the last node to push it out.
    flush();
}

// The first sector of a directory extent and its own record.
void ReadOwnRecord(CReader& reader, tISOScannerInfo& info, UInt32 start, ISODirectoryRecord& own) {
    char* buffer = BlockBuffer(info);
    reader.ReadBlock(long(start), buffer);
    TakeRecord(buffer, 0, own);
}

} // namespace

// Returns the 14-byte XA field, known by "XA" at its bytes 6 and 7, or null if the record is too
// short for it or holds something else there.
const UInt8* CISODir::FindXASystemUse(ISODirectoryRecord* record) {
    long offset = SystemUseOffset(*record);
    if (offset + kSystemUseFieldSize > record->Length()) return nullptr;
    const UInt8* field = record->bytes + offset;
    return (field[6] == 'X' && field[7] == 'A') ? field : nullptr;
}

// The Apple field follows the XA field if there is one and otherwise takes its place, so
// FindXASystemUse has to run first and its result be passed in.
const UInt8* CISODir::FindAppleExtensions(ISODirectoryRecord* record, const UInt8* xa) {
    long offset = xa ? long(xa - record->bytes) + kSystemUseFieldSize : SystemUseOffset(*record);
    if (offset + kSystemUseFieldSize > record->Length()) return nullptr;
    const UInt8* field = record->bytes + offset;
    return (field[0] == 'A' && field[1] == 'A') ? field : nullptr;
}

namespace {

// The record's name as the tree keeps it, without its version; sets the
// scanner flags the name shows.
CFStringRef RecordName(const ISODirectoryRecord& record, tISOScannerInfo& info, bool isFile) {
    // The caller owns the returned reference. Only version 1 is cut off: "READ.TXT;1" becomes
    // "READ.TXT", while "READ.TXT;2" stays whole and, for a file, counts as having no version.
    const UInt8* name = record.bytes + kFixedPart;
    long length = NameLength(record);
    if (length >= 15 || (length >= 13 && !(length >= 2 && name[length - 2] == ';' && name[length - 1] == '1')))
        info.flags |= tISOScannerInfo::kLongName;
    // Joliet names are big-endian 16-bit units; an odd last byte is dropped by the division. A
    // name of one byte cannot hold a unit and is taken as plain text below.
    if ((info.flags & tISOScannerInfo::kJoliet) && length > 1) {
        std::vector<UniChar> units(size_t(length / 2));
        for (size_t i = 0; i < units.size(); ++i) units[i] = ReadBE16(name + 2 * i);
        if (units.size() >= 2 && units[units.size() - 2] == ';' && units.back() == '1')
            units.resize(units.size() - 2);
        else if (isFile)
            info.flags |= tISOScannerInfo::kNoVersion;
        return TCFString(units.size(), units.data()).Retain();
    }
    unsigned char pascal[256];
    pascal[0] = UInt8(length);
    std::memcpy(pascal + 1, name, size_t(length));
    if (length >= 2 && name[length - 2] == ';' && name[length - 1] == '1') {
        pascal[0] = UInt8(length - 2);
        // A name without an extension still carries the separator.
        if (pascal[0] > 1 && pascal[pascal[0]] == '.') --pascal[0];
    } else if (isFile) {
        info.flags |= tISOScannerInfo::kNoVersion;
    }
    return TCFString(pascal, GetApplicationTextEncoding()).Retain();
}

// Needs dataLength already set, since an interleaved file's length is converted here.
void ApplyXA(const UInt8* xa, tISONode& node, tISOScannerInfo& info) {
    info.flags |= tISOScannerInfo::kXA;
    UInt16 attributes = ReadBE16(xa + 4);
    if (attributes & kXAInterleaved) {
        info.flags |= tISOScannerInfo::kRealTime;
        node.flagsC |= kISONodeRealTime;
        // The length is rounded up to whole sectors and counted again at 2352 bytes each: 4096
        // bytes are 2 sectors and become 4704.
        Int64 sectors = (node.dataLength + Int64(kSector - 1)) / Int64(kSector);
        node.dataLength = sectors * Int64(kRTFSectorSize);
    }
    if (attributes & kXAExecutable) node.flagsB |= kISONodeExecutable;
    if (attributes & kXADirectoryBit) node.flagsB |= kISONodeMixedForm;
    // Replaces the top byte of the subheader with the field's byte 8 and keeps the other three.
    node.subheader = (node.subheader & 0x00FFFFFF) | (UInt32(xa[8]) << 24);
}

} // namespace

// Clears the node without releasing a name it may hold, so callers release that first. The new
// name is a reference that the node's holder has to release. Flags found on the way are added to
// info and describe the scan as a whole.
void CISODir::ISODirRecToISONode(ISODirectoryRecord* record, tISONode* node, tISOScannerInfo& info) {
    ClearISONode(*node);
    const UInt8* r = record->bytes;
    UInt8 flags = r[kFlagsOffset];
    node->creationDate = node->modificationDate = UInt32(ISO2MacDate(r + kDateOffset));
    node->macName = RecordName(*record, info, !(flags & kRecordDirectory));
    node->nameEncoding = GetApplicationTextEncoding();
    if (info.flags & tISOScannerInfo::kEarlierSession) node->flagsB |= kISONodeEarlierSession;
    if (flags & kRecordHidden) SetISONodeFinderFlags(*node, GetISONodeFinderFlags(*node) | kISOFinderInvisible);
    if (flags & kRecordDirectory) node->flagsC |= kISONodeDirectoryEntry;
    node->flagsC &= UInt8(~(kISONodeExactISOName | kISONodeFileReference));

    bool marked = false;
    node->dataStart = WithoutMark(ReadBE32(r + kLocationBEOffset), &marked);
    if (marked) node->flagsB |= kISONodeEarlierSession;
    // Has to come before ApplyXA, which may convert this length; WalkExtent therefore checks the
    // extent with the record's own length.
    node->dataLength = Int64(ReadBE32(r + kLengthBEOffset));

    const UInt8* xa = FindXASystemUse(record);
    if (xa) ApplyXA(xa, *node, info);
    if (const UInt8* apple = FindAppleExtensions(record, xa)) {
        info.flags |= tISOScannerInfo::kApple;
        std::memcpy(node->finderInfo, apple + 4, 8);      // type and creator
        std::memcpy(node->finderInfo + 8, apple + 12, 2); // Finder flags
    }
}

// Reads this one directory. Subdirectories get their objects and the to-parse flag, but their
// entries are read by ParseAll. Depth, size, extent and repeat visits are checked before the first
// sector is read.
void CISODir::ParsePrivate(CReader& reader, tISOScannerInfo& info) {
    CheckDepth(*this);
    UInt32 start = UInt32(fStartBlock);
    long sectors = CeilSectors(UInt32(fDataLength));
    if (sectors < 1) Fail(paramErr);
    CheckExtent(info, start, sectors);
    MarkVisited(info, start);

    ISODirectoryRecord own;
    ReadOwnRecord(reader, info, start, own);
    // A directory's first record describes the directory itself, so a different location there
    // means that the start sector does not lead to this directory.
    if (ReadBE32(own.bytes + kLocationBEOffset) != start) Fail(kBadDirectoryErr);
    std::vector<char> first(info.buffer.begin(), info.buffer.begin() + kSector);

    WalkExtent(reader, info, start, sectors, first.data(), [&](tISONode& node) {
        if (node.flagsC & kISONodeDirectoryEntry) {
            node.subdirectory = new CISODir(this, node);
            node.flagsB |= kISONodeToParse;
        }
        Add(&node);
    });
    fEarlierSession = (info.flags & tISOScannerInfo::kEarlierSession) ? 1 : 0;
    // Gives back spare room only when more than two places are free: 10 entries in a table of 16
    // are trimmed, in one of 12 they are not.
    if (fCount + 2 < GetCapacity()) Resize(fCount);
}

void CISODir::ParseAll(CReader& reader, tISOScannerInfo& info) {
    ParsePrivate(reader, info);
    for (long i = 1; i <= fCount; ++i) {
        tISONode& node = *Entry(i);
        if (!node.subdirectory || !(node.flagsB & kISONodeToParse)) continue;
        // Cleared before going down, so the directory is not read again by a later call.
        node.flagsB &= UInt8(~kISONodeToParse);
        node.subdirectory->ParseAll(reader, info);
    }
}

// Reads an old directory's records into this one through AddNode, without sorting or going into
// subdirectories.
void CISODir::AppendSelf(CReader& reader, tISOScannerInfo& info, short flags) {
    CheckDepth(*this);
    UInt32 start = UInt32(fStartBlock);
    ISODirectoryRecord own;
    ReadOwnRecord(reader, info, start, own);
    // The length comes from the directory's own record because AddNode passes on just the start
    // sector of a directory that already exists. The extent can therefore be checked only after
    // its first sector has been read.
    long sectors = CeilSectors(ReadBE32(own.bytes + kLengthBEOffset));
    if (sectors < 1) Fail(paramErr);
    CheckExtent(info, start, sectors);
    MarkVisited(info, start);
    std::vector<char> first(info.buffer.begin(), info.buffer.begin() + kSector);

    unsigned char mergeOnly = (info.flags & tISOScannerInfo::kMergeOnly) ? 1 : 0;
    WalkExtent(reader, info, start, sectors, first.data(),
               [&](tISONode& node) { AddNode(node, flags, mergeOnly); });
}

void CISODir::AppendTo(CReader& reader, tISOScannerInfo& info, short flags) {
    // Flags left from before are cleared, so the last loop goes only into directories that this
    // pass adds or matches.
    for (long i = 1; i <= fCount; ++i) Entry(i)->flagsB &= UInt8(~kISONodeToParse);
    long before = fCount;
    AppendSelf(reader, info, flags);
    // Matching changes entries in place and keeps their order; only added entries call for new
    // names and a new sort. Subdirectories are visited after the sort, when positions no longer
    // change.
    if (fCount != before) {
        if (flags & kISOFlagMacNames) {
            Sort(CompareMacNames);
        } else {
            CreateISONames(flags);
            Sort((flags & kISOFlagJoliet) ? CompareJolietNames : CompareISONames);
        }
    }
    for (long i = 1; i <= fCount; ++i) {
        tISONode& node = *Entry(i);
        if (!node.subdirectory || !(node.flagsB & kISONodeToParse)) continue;
        node.flagsB &= UInt8(~kISONodeToParse);
        node.subdirectory->AppendTo(reader, info, flags);
    }
}

// Returns the position of the entry with the same Mac name, counted from 1, or 0 if there is none
// or the node has no name.
long CISODir::FindDuplicateNode(tISONode& node, short) {
    if (!node.macName) return 0;
    return FindMacName(TCFString(node.macName));
}

// Takes over the node's name: it goes into the table with an added node and is released in the
// other cases. With noAdd set, a node without a counterpart is dropped.
void CISODir::AddNode(tISONode& node, short flags, unsigned char noAdd) {
    long found = FindDuplicateNode(node, flags);
    if (found == 0) {
        if (noAdd) {
            if (node.macName) CFRelease(node.macName);
            node.macName = nullptr;
            return;
        }
        if (node.flagsC & kISONodeDirectoryEntry) {
            node.subdirectory = new CISODir(this, node);
            node.flagsB |= kISONodeToParse;
        }
        Add(&node);
        return;
    }
    // The old node's name is not kept whatever the outcome.
    if (node.macName) CFRelease(node.macName);
    node.macName = nullptr;

    tISONode& existing = *Entry(found);
    bool incomingDir = (node.flagsC & kISONodeDirectoryEntry) != 0;
    bool existingDir = existing.subdirectory != nullptr;
    // A file and a directory of the same name do not merge; the existing entry stays as it is.
    if (incomingDir != existingDir) return;
    if (existingDir) {
        existing.flagsB |= kISONodeToParse;
        // The existing directory keeps its entries and is pointed at the old extent, so that
        // AppendTo reads the old entries into it.
        existing.subdirectory->SetStartBlock(long(node.dataStart));
        return;
    }
    // Equal dates and lengths count as the same file; the contents are not compared. Resource
    // lengths matter only when Apple extensions are in use.
    bool differ = existing.modificationDate != node.modificationDate || existing.dataLength != node.dataLength ||
                  ((flags & kISOFlagApple) && existing.resourceLength != node.resourceLength);
    if (differ) return;
    // The existing entry now refers to the data already on the disc. The matched flag tells
    // RemoveOldSession that the entry was in the tree before the merge and has to stay.
    existing.flagsB |= kISONodeEarlierSession;
    existing.flagsC |= kISONodeMatched;
    existing.dataStart = node.dataStart;
    existing.resourceStart = node.resourceStart;
}

void CISODir::RemoveOldSession() {
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) sub->RemoveOldSession();
    // Runs after the subdirectories, so one that they emptied is seen as empty, and backwards, so
    // that a removal does not shift entries still to be visited.
    for (long i = fCount; i >= 1; --i) {
        tISONode& node = *Entry(i);
        if (!(node.flagsB & kISONodeEarlierSession)) continue;
        node.flagsB &= UInt8(~kISONodeEarlierSession);
        if (node.subdirectory) {
            // An old directory that still holds entries is kept and merely loses its mark.
            if (node.subdirectory->GetNumItems() == 0) RemoveNode(i);
        } else if (node.flagsC & kISONodeMatched) {
            node.flagsC &= UInt8(~kISONodeMatched);
        } else {
            RemoveNode(i);
        }
    }
}
