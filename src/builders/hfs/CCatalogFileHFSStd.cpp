/*
 * Gives the catalog tree its HFS key order and reads or places the forks of its file records.
 * Names are length-prefixed strings throughout, in the keys as well, so CompareName and CompareKey
 * can hand them to RelString with the same arguments and keep sorting and searching in one order.
 * The fork calls build a key, look for it near the last record found, and work on the record in
 * place.
 */
#include "src/builders/hfs/CCatalogFileHFSStd.h"

#include "base/Endian.h"
#include "src/builders/hfs/CDir.h"
#include "src/builders/hfs/tLeafNodeInfo.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/text/TCFString.h"
#include "text/StringCompare.h"

#include <cstring>

namespace {

constexpr int kKeyParentID = 2, kKeyName = 6;

int CompareParentIDs(UInt32 a, UInt32 b) {
    SInt32 difference = SInt32(a - b);
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// One fork as a single extent from block start: clump size, physical length
// and first extent; start moves past it.
void PlaceFork(UInt8* record, int physicalOffset, int extentsOffset, UInt32 length, long* start,
               long blockSize) {
    std::memset(record + extentsOffset, 0, 12);
    // Rounds up to whole blocks: 9000 bytes in blocks of 4096 take 3, so the physical length is
    // 12288 and start moves from 50 to 53. Start and count are stored in 16 bits each.
    long blocks = long((UInt64(length) + UInt64(blockSize) - 1) / UInt64(blockSize));
    if (length != 0) {
        WriteBE16(record + extentsOffset, UInt16(*start));
        WriteBE16(record + extentsOffset + 2, UInt16(blocks));
    }
    WriteBE32(record + physicalOffset, UInt32(blocks * blockSize));
    *start += blocks;
}

} // namespace

void CCatalogFileHFSStd::GetShortMacName(CDir* dir, unsigned char* out, long index) {
    TCFString name;
    FailOSErr(dir->GetMacName(name, index));
    if (name.Length() > kMaxNameLength) name = name.Substring(0, kMaxNameLength);
    name.PString(out, kMaxNameLength);
}

void CCatalogFileHFSStd::MakeKey(long parentID, const unsigned char* name, UInt8* key) {
    key[0] = UInt8(name[0] + 7);
    key[1] = 0;
    WriteBE32(key + kKeyParentID, UInt32(parentID));
    // The extra byte is the length prefix, which CompareKey needs to read the name back as a
    // string.
    std::memcpy(key + kKeyName, name, size_t(name[0]) + 1);
}

int CCatalogFileHFSStd::CompareName(tLeafNodeInfo* a, tLeafNodeInfo* b) {
    // Both begin as empty strings, which is what a thread record is compared by.
    Str255 nameA = {0}, nameB = {0};
    if (!a->IsThread()) GetShortMacName(a->dir, nameA, a->Index());
    if (!b->IsThread()) GetShortMacName(b->dir, nameB, b->Index());
    return RelString(nameA, nameB, false, true);
}

int CCatalogFileHFSStd::CompareKey(const void* a, const void* b) {
    const UInt8* keyA = static_cast<const UInt8*>(a);
    const UInt8* keyB = static_cast<const UInt8*>(b);
    int order = CompareParentIDs(ReadBE32(keyA + kKeyParentID), ReadBE32(keyB + kKeyParentID));
    if (order != 0) return order;
    return RelString(keyA + kKeyName, keyB + kKeyName, false, true);
}

UInt8* CCatalogFileHFSStd::FindFile(long parentID, const unsigned char* name) {
    // The parent ID ends at byte 6; the length byte and 31 characters bring the key to 38 bytes,
    // so name must already be within kMaxNameLength.
    UInt8 key[40];
    MakeKey(parentID, name, key);
    UInt8* record = FindDataNearLast(key);
    // A folder can answer to the same key; the type in the first byte tells it from a file.
    return record && record[0] == kFileRecord ? record : nullptr;
}

OSErr CCatalogFileHFSStd::GetDataForkInfo(long parentID, const unsigned char* name, long* start,
                                          Int64* length) {
    UInt8* record = FindFile(parentID, name);
    if (!record) return -43;
    *start = ReadBE16(record + kFileDataExtents);
    *length = Int64(ReadBE32(record + kFileDataLength));
    return noErr;
}

OSErr CCatalogFileHFSStd::GetResForkInfo(long parentID, const unsigned char* name, long* start,
                                         long* length) {
    UInt8* record = FindFile(parentID, name);
    if (!record) return -43;
    *start = ReadBE16(record + kFileResExtents);
    *length = long(ReadBE32(record + kFileResLength));
    return noErr;
}

OSErr CCatalogFileHFSStd::SetFileStart(long parentID, const unsigned char* name, long* start,
                                       long blockSize) {
    UInt8* record = FindFile(parentID, name);
    if (!record) return -43;
    PlaceForks(record, start, blockSize);
    return noErr;
}

void CCatalogFileHFSStd::PlaceForks(UInt8* record, long* start, long blockSize) {
    WriteBE16(record + kFileClumpSize, UInt16(blockSize));
    // Both calls share start, so the data fork follows the resource fork directly; with no
    // resource fork it begins at the block passed in.
    PlaceFork(record, kFileResPhysical, kFileResExtents, ReadBE32(record + kFileResLength), start, blockSize);
    PlaceFork(record, kFileDataPhysical, kFileDataExtents, ReadBE32(record + kFileDataLength), start,
              blockSize);
}
