/*
 * Gives the catalog tree its HFS Plus key order and fills in the forks of its file records. A
 * lookup turns parent ID and name into a big-endian key, finds the record through the base class's
 * search, which calls back CompareKey, and then reads or places the forks in that record.
 * PlaceForks also serves records made during writing, so it works from the record's data alone.
 * CompareName and CompareKey have to rank names alike, or searches would miss records that the
 * tree holds.
 */
#include "src/builders/hfs/CCatalogFileHFSExt.h"

#include "base/Endian.h"
#include "src/builders/hfs/CDir.h"
#include "src/builders/hfs/HFSPlusNames.h"
#include "src/builders/hfs/tLeafNodeInfo.h"
#include "src/foundation/core/Fail.h"
#include "text/FastUnicodeCompare.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kKeyParentID = 2, kKeyNameLength = 6, kKeyName = 8;

// One fork as a single extent from block start; start moves past it.
void PlaceFork(UInt8* fork, long* start, long blockSize) {
    UInt64 length = ReadBE64(fork + kHFSPlusForkLogicalSize);
    // Rounds up to whole blocks: 10000 bytes in blocks of 4096 take 3, so from start 100 the
    // extent is (100, 3) and start becomes 103. An empty fork takes 0 blocks, keeps zeroed extents
    // and leaves start where it was.
    UInt32 blocks = UInt32((length + UInt64(blockSize) - 1) / UInt64(blockSize));
    WriteBE32(fork + kHFSPlusForkClumpSize, UInt32(blockSize));
    std::memset(fork + kHFSPlusForkExtents, 0, kHFSPlusForkSize - kHFSPlusForkExtents);
    if (length != 0) {
        WriteBE32(fork + kHFSPlusForkExtents, UInt32(*start));
        WriteBE32(fork + kHFSPlusForkExtents + 4, blocks);
    }
    WriteBE32(fork + kHFSPlusForkTotalBlocks, blocks);
    *start += long(blocks);
}

} // namespace

void CCatalogFileHFSExt::GetItemName(tLeafNodeInfo* item, HFSUniStr255& name, unsigned long* encoding) {
    name.length = 0;
    if (encoding) *encoding = 0;
    if (item->IsThread()) return;
    unsigned long itemEncoding = 0;
    FailOSErr(item->dir->GetMacName(name, item->Index(), &itemEncoding));
    if (encoding) *encoding = itemEncoding;
}

int CCatalogFileHFSExt::CompareName(tLeafNodeInfo* a, tLeafNodeInfo* b) {
    HFSUniStr255 nameA, nameB;
    GetItemName(a, nameA, nullptr);
    GetItemName(b, nameB, nullptr);
    return int(UniStrCmp(nameA, nameB));
}

long CCatalogFileHFSExt::MakeKey(long parentID, const HFSUniStr255& name, UInt8* key) {
    // The key length leaves out its own two bytes: a name of 3 units gives 4 + 2 + 6 = 12, while
    // the size returned is 14.
    WriteBE16(key, UInt16(6 + 2 * name.length));
    WriteBE32(key + kKeyParentID, UInt32(parentID));
    WriteBE16(key + kKeyNameLength, name.length);
    for (int i = 0; i < name.length; ++i)
        WriteBE16(key + kKeyName + 2 * i, name.unicode[i]);
    return kKeyName + 2 * name.length;
}

int CCatalogFileHFSExt::CompareKey(const void* a, const void* b) {
    const UInt8* keyA = static_cast<const UInt8*>(a);
    const UInt8* keyB = static_cast<const UInt8*>(b);
    SInt32 difference = SInt32(ReadBE32(keyA + kKeyParentID) - ReadBE32(keyB + kKeyParentID));
    if (difference != 0) return difference < 0 ? -1 : 1;
    // Searches compare keys many times over: the names stay on the stack.
    auto units = [](const UInt8* key, UniChar* out) {
        // The limit matches the 255 units of the stack arrays, whatever length the key claims.
        size_t length = std::min<size_t>(ReadBE16(key + kKeyNameLength), 255);
        for (size_t i = 0; i < length; ++i)
            out[i] = ReadBE16(key + kKeyName + 2 * i);
        return length;
    };
    UniChar nameA[255], nameB[255];
    size_t lengthA = units(keyA, nameA), lengthB = units(keyB, nameB);
    return int(FastUnicodeCompare(nameA, lengthA, nameB, lengthB));
}

UInt8* CCatalogFileHFSExt::FindFile(long parentID, const HFSUniStr255& name) {
    UInt8 key[kKeyName + 2 * 255];
    MakeKey(parentID, name, key);
    UInt8* record = FindDataNearLast(key);
    // The key says nothing of the record's kind, so a folder of that name is found too; the type
    // in the first two bytes rules it out.
    return record && ReadBE16(record) == kFileRecord ? record : nullptr;
}

OSErr CCatalogFileHFSExt::GetDataForkInfo(long parentID, HFSUniStr255& name, long* start, Int64* length) {
    UInt8* record = FindFile(parentID, name);
    if (!record) return -43;
    *start = long(ReadBE32(record + kFileDataFork + kHFSPlusForkExtents));
    *length = Int64(ReadBE64(record + kFileDataFork + kHFSPlusForkLogicalSize));
    return noErr;
}

OSErr CCatalogFileHFSExt::GetResForkInfo(long parentID, HFSUniStr255& name, long* start, long* length) {
    UInt8* record = FindFile(parentID, name);
    if (!record) return -43;
    *start = long(ReadBE32(record + kFileResourceFork + kHFSPlusForkExtents));
    *length = long(ReadBE64(record + kFileResourceFork + kHFSPlusForkLogicalSize));
    return noErr;
}

OSErr CCatalogFileHFSExt::SetFileStart(long parentID, HFSUniStr255& name, long* start, long blockSize) {
    UInt8* record = FindFile(parentID, name);
    if (!record) return -43;
    PlaceForks(record, start, blockSize);
    return noErr;
}

void CCatalogFileHFSExt::PlaceForks(UInt8* data, long* start, long blockSize) {
    // The resource fork goes first, as NoteFileStart promises, and the data fork begins at the
    // block where it ends.
    PlaceFork(data + kFileResourceFork, start, blockSize);
    PlaceFork(data + kFileDataFork, start, blockSize);
}

int CCatalogFileHFSExt::EncodingBit(UInt32 encoding) {
    if (encoding == 140) return 49;
    if (encoding == 152) return 48;
    // The bitmap has 64 bits, and a shift by 64 or more is undefined in C++, so the result has to
    // stay within 0 to 63.
    if (encoding > 63) return 0;
    return int(encoding);
}

void CCatalogFileHFSExt::AddEncoding(UInt32 encoding) {
    // The 1 is widened before the shift, since bits 48 and 49 lie beyond a 32-bit integer.
    fEncodings |= UInt64(1) << EncodingBit(encoding);
}
