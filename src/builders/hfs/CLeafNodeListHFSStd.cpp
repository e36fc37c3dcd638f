/*
 * Turns one catalog item at a time into the bytes of an HFS leaf record: a key, then thread,
 * folder or file data in big-endian form. GetCatalogRecordLength works out the size from the
 * stored name and the kind of item, and GetCatalogRecord uses that size to clear the buffer and to
 * find where the data starts. Both get the name from GetStoredName, so a size asked for beforehand
 * fits the record written later.
 */
#include "src/builders/hfs/CLeafNodeListHFSStd.h"

#include "base/Endian.h"
#include "src/builders/hfs/CCatalogFileHFSStd.h"
#include "src/builders/hfs/CCatalogFileNames.h"
#include "src/builders/hfs/CDir.h"
#include "src/foundation/core/Fail.h"
#include "text/StringCompare.h"

#include <cstring>

namespace {

using Std = CCatalogFileHFSStd;

// Record data offsets of threads and folders.
constexpr int kThreadParentID = 10, kThreadName = 14;
constexpr int kFolderFlags = 2, kFolderValence = 4, kFolderID = 6, kFolderCreated = 10, kFolderModified = 14,
              kFolderInfo = 22, kFolderExtInfo = 38;

} // namespace

short CLeafNodeListHFSStd::GetKeyLen() {
    return Std::kMaxKeyLength;
}

UInt8 CLeafNodeListHFSStd::KeyLengthByte(const unsigned char* keyName) {
    if (keyName[0] == 0) return 6;
    // A name of 4 characters gives 6 + 4 + 1 = 11 and one of 5 gives 6 + 5 = 11; with the length
    // byte itself, both keys take 12 bytes.
    return UInt8(6 + keyName[0] + ((keyName[0] & 1) ? 0 : 1));
}

short CLeafNodeListHFSStd::GetCatalogRecordLength(tLeafNodeInfo* item, short* keyLength) {
    Str255 name = {0};
    GetStoredName(*item, name);
    // Counts the length byte and rounds down to even: 11 becomes 12, and the 6 of an empty name
    // becomes 8, so the data starts at an even offset.
    short keyBytes = short((KeyLengthByte(name) + 2) & ~1);
    if (keyLength) *keyLength = keyBytes;
    int data = item->IsThread() ? Std::kThreadRecordSize
                                : (item->IsFolder() ? Std::kFolderRecordSize : Std::kFileRecordSize);
    return short(keyBytes + data);
}

void CLeafNodeListHFSStd::GetCatalogRecord(tLeafNodeInfo* item, UInt8* out, short* length) {
    const long index = item->Index();
    Str255 name = {0};
    GetStoredName(*item, name);
    short keyBytes = 0;
    *length = GetCatalogRecordLength(item, &keyBytes);
    // The key's padding and the data fields that the writers below don't set stay zero because of
    // this. The buffer must have room for *length bytes.
    std::memset(out, 0, size_t(*length));

    // A thread is keyed by the item's own ID, other records by their parent's. The thread of
    // folder 20 therefore shares parent ID 20 with the records of the folder's children.
    UInt32 keyParent =
        item->IsThread() ? item->dir->GetCatalogID(index) : item->dir->GetParentCatalogID(index);
    out[0] = KeyLengthByte(name);
    WriteBE32(out + 2, keyParent);
    std::memcpy(out + 6, name, size_t(name[0]) + 1);

    UInt8* data = out + keyBytes;
    if (item->IsThread())
        WriteThreadRecord(item, data);
    else if (item->IsFolder())
        WriteFolderRecord(item, data);
    else
        WriteFileRecord(item, data);
}

int CLeafNodeListHFSStd::CompareNames(tLeafNodeInfo& a, tLeafNodeInfo& b) {
    Str255 nameA = {0}, nameB = {0};
    GetStoredName(a, nameA);
    GetStoredName(b, nameB);
    // Ignores case but tells diacritical marks apart.
    return RelString(nameA, nameB, false, true);
}

void CLeafNodeListHFSStd::WriteThreadRecord(tLeafNodeInfo* item, UInt8* data) {
    data[0] = item->IsFolder() ? Std::kFolderThreadRecord : Std::kFileThreadRecord;
    WriteBE32(data + kThreadParentID, item->dir->GetParentCatalogID(item->Index()));
    StoredNames().GetHFSName(item->dir->GetCatalogID(item->Index()), data + kThreadName);
}

void CLeafNodeListHFSStd::WriteFolderRecord(tLeafNodeInfo* item, UInt8* data) {
    tDirItemInfo info = item->ItemInfo();
    data[0] = Std::kFolderRecord;
    WriteBE16(data + kFolderFlags, info.locked ? 1 : 0);
    WriteBE16(data + kFolderValence, UInt16(info.valence));
    WriteBE32(data + kFolderID, item->dir->GetCatalogID(item->Index()));
    WriteBE32(data + kFolderCreated, info.creationDate);
    WriteBE32(data + kFolderModified, info.modificationDate);
    std::memcpy(data + kFolderInfo, info.finderInfo, 16);
    std::memcpy(data + kFolderExtInfo, info.extFinderInfo, 16);
}

void CLeafNodeListHFSStd::WriteFileRecord(tLeafNodeInfo* item, UInt8* data) {
    tDirItemInfo info = item->ItemInfo();
    data[0] = Std::kFileRecord;
    // Bit 0 means locked and bit 1 means the file has a thread record, so a locked file with a
    // thread gets 3.
    data[Std::kFileFlags] = UInt8((info.locked ? 1 : 0) | (info.fileThread ? 2 : 0));
    std::memcpy(data + Std::kFileInfo, info.finderInfo, 16);
    WriteBE32(data + Std::kFileID, item->dir->GetCatalogID(item->Index()));
    WriteBE32(data + Std::kFileDataLength, UInt32(info.dataLength.Lo32()));
    WriteBE32(data + Std::kFileResLength, UInt32(info.resourceLength));
    WriteBE32(data + Std::kFileCreated, info.creationDate);
    WriteBE32(data + Std::kFileModified, info.modificationDate);
    std::memcpy(data + Std::kFileExtInfo, info.extFinderInfo, 16);
}
