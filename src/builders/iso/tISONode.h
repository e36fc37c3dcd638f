// One entry of the ISO tree as the directory tables hold it, and the 200-byte
// big-endian record that documents store for it.
//
// The live node and the stored record are kept apart: the node holds real
// pointers (its subdirectory, its retained name, its data source), which never
// go into a record and are never read from one. ReadISONodeRecord leaves them
// null and hands back the record's subdirectory word, whose being non-zero is
// what marks a directory entry in a stored tree.
#pragma once

#include "base/MacTypes.h"
#include "corefoundation/CFString.h"
#include "src/foundation/core/Int64.h"

#include <type_traits>

class CISODir;

// Flags A (record byte 58).
enum : UInt8 {
    kISONodeBundle = 0x10,      // a package folder; aliases inside are not resolved
    kISONodeBorrowed = 0x20,    // the subdirectory belongs to another tree
    kISONodeVirtualFile = 0x40, // the data source is an owned VirtualFileContents
    kISONodeUTCDates = 0x80,    // the five UTC dates are valid
};

// Flags B (record byte 60).
enum : UInt8 {
    kISONodeExecutable = 0x01,
    kISONodeMixedForm = 0x02,      // a real-time file whose sectors are not all Form 2
    kISONodeEarlierSession = 0x04, // the data lies in an earlier session
    kISONodeFileThread = 0x08,     // a file thread was listed for the HFS catalog
    kISONodeLocked = 0x10,
    kISONodeToParse = 0x20,        // a folder whose contents are still to be read
    kISONodeTrackReference = 0x40, // sectors of another track at a fixed start
    kISONodeNoExtension = 0x80,    // the ISO name has no extension part
};

// Flags C (record byte 61).
enum : UInt8 {
    kISONodeCommonData = 0x01,     // lies on the Mac volume of a hybrid
    kISONodeExactISOName = 0x02,   // set by hand or taken unchanged; keeps priority
    kISONodeDirectoryEntry = 0x04, // a folder made by program, the root, read from a disc
    kISONodeFileReference = 0x08,  // the file reference is valid
    kISONodeRealTime = 0x10,       // raw 2352-byte sectors
    kISONodeMatched = 0x20,        // matched with an unchanged file of an earlier session
    kISONodeMemoryFile = 0x40,     // the data source is a handle
    kISONodeOwnedHandle = 0x80,    // the handle goes with the entry
};

// The Finder's invisible flag and where the flags lie in the Finder info.
inline constexpr UInt16 kISOFinderInvisible = 0x4000;
inline constexpr UInt16 kISOFinderAlias = 0x8000;
inline constexpr UInt16 kISOFinderHasBundle = 0x2000;
inline constexpr int kISOFinderFlagsOffset = 8;

// The item on a mounted volume that holds an entry's data.
struct tISONodeFileRef {
    SInt16 vRefNum;
    UInt32 parID;
    UInt8 name[32]; // length-prefixed, at most 31 characters
};

struct tISONode {
    CISODir* subdirectory;   // null for a file
    UInt32 creationDate;     // local time, seconds since 1904
    UInt32 modificationDate; // local time; the date of directory records
    CFStringRef macName;     // retained, owned by the node
    UInt32 nameEncoding;
    UInt32 utcCreationDate; // low 32 bits of the UTC seconds
    UInt32 utcContentModDate;
    UInt32 utcAttributeModDate;
    UInt32 utcAccessDate;
    UInt32 utcBackupDate;
    UInt32 reserved1;
    UInt8 isoName[10];     // length-prefixed, at most 8 characters
    UInt8 isoExtension[4]; // length-prefixed, at most 3 characters
    UInt8 flagsA;
    UInt8 reserved2;
    UInt8 flagsB;
    UInt8 flagsC;
    tISONodeFileRef fileRef;
    // Finder info and extended Finder info in the stored (big-endian) form.
    UInt8 finderInfo[16];
    UInt8 extFinderInfo[16];
    UInt32 catalogID;
    UInt32 resourceStart;
    SInt32 resourceLength;
    UInt32 dataStart;
    void* dataSource; // a Handle or a VirtualFileContents*, by the flags
    UInt32 subheader; // file number, channel, submode, coding
    SInt32 position;  // place in the file layout, 1-based; 0 when none
    UInt32 dataCacheRef;
    UInt32 resourceCacheRef;
    UInt32 userFlags;
    UInt32 udfEntryBlock;
    UInt32 udfEntryLength;
    UInt32 udfAttributeEntryBlock;
    UInt32 udfAttributeEntryLength;
    Int64 dataLength;
    UInt32 reserved3;
};

// The directory tables move nodes with memcpy.
static_assert(std::is_trivially_copyable_v<tISONode>);

inline constexpr long kISONodeRecordSize = 200;

// A node with every field zero.
void ClearISONode(tISONode& node);

// The 200-byte record of a node. The subdirectory word holds
// subdirectoryWord (non-zero for a directory entry), the name and data-source
// words 0.
void WriteISONodeRecord(const tISONode& node, UInt32 subdirectoryWord, UInt8* record);
// The node from a record: the pointer fields null; the record's subdirectory
// word through subdirectoryWord when given. The record is exactly 200 bytes.
void ReadISONodeRecord(const UInt8* record, tISONode& node, UInt32* subdirectoryWord);

// Finder flags of the stored Finder info.
UInt16 GetISONodeFinderFlags(const tISONode& node);
void SetISONodeFinderFlags(tISONode& node, UInt16 flags);
OSType GetISONodeFileType(const tISONode& node);
