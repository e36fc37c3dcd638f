/*
 * Turns leaf items into HFS Plus catalog records, a big-endian key followed by a thread, folder or
 * file record. Names and encodings come from the stored names, so the key, the thread and the sort
 * order agree. The encodings of folders and files are also noted in the catalog, whether a record
 * is written or only noted. For forks only the logical sizes are filled in here; their other
 * fields stay zero.
 */
#include "src/builders/hfs/CLeafNodeListHFSExt.h"

#include "base/Clock.h"
#include "base/DateTimeUtils.h"
#include "base/Endian.h"
#include "src/builders/hfs/CCatalogFileHFSExt.h"
#include "src/builders/hfs/CCatalogFileNames.h"
#include "src/builders/hfs/CDir.h"
#include "src/builders/hfs/HFSPlusNames.h"
#include "src/foundation/core/Fail.h"

#include <algorithm>
#include <cstring>

namespace {

using Ext = CCatalogFileHFSExt;

// The fixed part of a key is 2 + 4 + 2 bytes; the name's characters follow at 2 bytes each.
constexpr int kKeyBytes = 8; // length field, parent ID and name length
constexpr int kThreadParentID = 4, kThreadName = 8;
constexpr int kRecordFlags = 2, kFolderValence = 4, kRecordID = 8, kRecordDates = 12, kRecordInfo = 48,
              kRecordExtInfo = 64, kRecordEncoding = 80;

// Writes the character count, then the characters, all big-endian: a 5-character name takes 2 + 10
// = 12 bytes.
void WriteName(UInt8* at, const HFSUniStr255& name) {
    WriteBE16(at, name.length);
    for (int i = 0; i < name.length; ++i)
        WriteBE16(at + 2 + 2 * i, name.unicode[i]);
}

} // namespace

CLeafNodeListHFSExt::CLeafNodeListHFSExt(CCatalogFileHFSExt* catalog)
    : CLeafNodeList(catalog), fCatalog(catalog) {}

short CLeafNodeListHFSExt::GetKeyLen() {
    // The shortest key is a thread's: 4 bytes of parent ID and 2 of name length, with no name. A
    // 10-character name makes 26.
    short longest = 6;
    for (long i = 1; i <= GetNumItems(); ++i)
        longest = std::max<short>(longest, short(6 + 2 * StoredHFSPlusName(GetItem(i)).size()));
    return longest;
}

short CLeafNodeListHFSExt::GetCatalogRecordLength(tLeafNodeInfo* item, short* keyLength) {
    short keyBytes = short(kKeyBytes + 2 * StoredHFSPlusName(*item).size());
    if (keyLength) *keyLength = keyBytes;
    if (item->IsThread()) {
        // A thread's key is nameless but its data carries the item's name, so the name is taken
        // from the stored names directly; StoredHFSPlusName would give an empty one. With 5
        // characters the record is 8 + 8 + 2 + 10 = 28 bytes.
        std::u16string_view itemName = StoredNames().HFSPlusName(item->dir->GetCatalogID(item->Index()));
        return short(keyBytes + kThreadName + 2 + 2 * itemName.size());
    }
    return short(keyBytes + (item->IsFolder() ? Ext::kFolderRecordSize : Ext::kFileRecordSize));
}

void CLeafNodeListHFSExt::GetCatalogRecord(tLeafNodeInfo* item, UInt8* out, short* length) {
    const long index = item->Index();
    HFSUniStr255 name;
    GetStoredName(*item, name);
    const unsigned long encoding =
        item->IsThread() ? 0 : StoredNames().GetEncoding(item->dir->GetCatalogID(index));
    short keyBytes = 0;
    *length = GetCatalogRecordLength(item, &keyBytes);
    // Clearing the whole record first lets the writers below skip fields that are to stay zero.
    std::memset(out, 0, size_t(*length));

    // This must be the same parent ID that KeyParentID gives the sort, or the records would be out
    // of key order.
    UInt32 keyParent =
        item->IsThread() ? item->dir->GetCatalogID(index) : item->dir->GetParentCatalogID(index);
    // The key length leaves out its own 2 bytes: for a 5-character name it is 16, while the data
    // starts at byte 18.
    WriteBE16(out, UInt16(6 + 2 * name.length));
    WriteBE32(out + 2, keyParent);
    WriteName(out + 6, name);

    UInt8* data = out + keyBytes;
    if (item->IsThread())
        WriteThreadRecord(item, data);
    else if (item->IsFolder())
        WriteFolderRecord(item, data, UInt32(encoding));
    else
        WriteFileRecord(item, data, UInt32(encoding));
}

void CLeafNodeListHFSExt::NoteRecord(tLeafNodeInfo* item) {
    // Does what the folder and file writers do with the encoding; thread records add none there
    // either.
    if (!item->IsThread()) fCatalog->AddEncoding(UInt32(StoredNames().GetEncoding(item->dir->GetCatalogID(item->Index()))));
}

void CLeafNodeListHFSExt::WriteThreadRecord(tLeafNodeInfo* item, UInt8* data) {
    HFSUniStr255 itemName;
    StoredNames().GetHFSPlusName(item->dir->GetCatalogID(item->Index()), itemName);
    WriteBE16(data, item->IsFolder() ? Ext::kFolderThreadRecord : Ext::kFileThreadRecord);
    // The thread leads from an item's ID, which is its key, back to the parent folder and name
    // under which the main record is found.
    WriteBE32(data + kThreadParentID, item->dir->GetParentCatalogID(item->Index()));
    WriteName(data + kThreadName, itemName);
}

void CLeafNodeListHFSExt::WriteFolderRecord(tLeafNodeInfo* item, UInt8* data, UInt32 encoding) {
    tDirItemInfo info = item->ItemInfo();
    WriteBE16(data, Ext::kFolderRecord);
    WriteBE16(data + kRecordFlags, info.locked ? 1 : 0);
    WriteBE32(data + kFolderValence, info.valence);
    WriteBE32(data + kRecordID, item->dir->GetCatalogID(item->Index()));
    MakeDates(info, data + kRecordDates);
    std::memcpy(data + kRecordInfo, info.finderInfo, 16);
    std::memcpy(data + kRecordExtInfo, info.extFinderInfo, 16);
    WriteBE32(data + kRecordEncoding, encoding);
    fCatalog->AddEncoding(encoding);
}

void CLeafNodeListHFSExt::WriteFileRecord(tLeafNodeInfo* item, UInt8* data, UInt32 encoding) {
    tDirItemInfo info = item->ItemInfo();
    WriteBE16(data, Ext::kFileRecord);
    // Bit 0 marks a locked file and bit 1 a file with a thread record, so a locked file with a
    // thread gets 3.
    WriteBE16(data + kRecordFlags, UInt16((info.locked ? 1 : 0) | (info.fileThread ? 2 : 0)));
    WriteBE32(data + kRecordID, item->dir->GetCatalogID(item->Index()));
    MakeDates(info, data + kRecordDates);
    std::memcpy(data + kRecordInfo, info.finderInfo, 16);
    std::memcpy(data + kRecordExtInfo, info.extFinderInfo, 16);
    WriteBE32(data + kRecordEncoding, encoding);
    // Sizes are written as 64 bits; the resource length is widened as a signed value first.
    WriteBE64(data + Ext::kFileDataFork + kHFSPlusForkLogicalSize, UInt64(info.dataLength.Value()));
    WriteBE64(data + Ext::kFileResourceFork + kHFSPlusForkLogicalSize, UInt64(SInt64(info.resourceLength)));
    fCatalog->AddEncoding(encoding);
}

// Sorting compares often: the stored names are compared where they lie.
int CLeafNodeListHFSExt::CompareNames(tLeafNodeInfo& a, tLeafNodeInfo& b) {
    return CompareHFSPlusNames(StoredHFSPlusName(a), StoredHFSPlusName(b));
}

long CLeafNodeListHFSExt::GMTOffset() {
    // Worked out at the first call and kept for the rest of the run, so all the dates shift by the
    // same amount.
    static const long sOffset = [] {
        unsigned long now = 0;
        GetDateTime(&now);
        UInt32 local = 0;
        ConvertUTCToLocalTime(UInt32(now), &local);
        // The unsigned difference is read back as signed, so a zone one hour behind UTC gives
        // -3600 and not a huge number.
        return long(SInt32(local - UInt32(now)));
    }();
    return sOffset;
}

void CLeafNodeListHFSExt::MakeDates(const tDirItemInfo& info, UInt8* out) {
    // Valid UTC dates are copied as they are, all five of them. Otherwise only local dates are
    // known and are shifted to UTC: with an offset of 3600, a local 10000 is stored as 6400.
    if (info.utcDatesValid) {
        for (int i = 0; i < 5; ++i)
            WriteBE32(out + 4 * i, info.utcDates[i]);
        return;
    }
    // Without UTC dates, only creation and modification are filled in; the other three dates stay
    // 0.
    std::memset(out, 0, 20);
    WriteBE32(out, UInt32(info.creationDate - GMTOffset()));
    WriteBE32(out + 4, UInt32(info.modificationDate - GMTOffset()));
}
