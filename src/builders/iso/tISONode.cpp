/*
 * Translates an ISO tree node to its fixed 200-byte big-endian record and back. Writer and reader
 * go through the same offsets field by field, so the record does not depend on the node's layout
 * or pointer size in memory. Pointers do not travel: a directory is marked by a word the caller
 * supplies, and whoever reads a record has to attach the subdirectory, name and data source
 * afterwards. The Finder accessors convert on every call, because that data stays big-endian in
 * the node too.
 */
#include "src/builders/iso/tISONode.h"

#include "base/Endian.h"

#include <cstring>

void ClearISONode(tISONode& node) { node = tISONode{}; }

namespace {
// Field offsets of the stored record.
enum : int {
    // The fields follow one another without gaps up to byte 200, and stored documents depend on
    // each offset, so none can move or grow alone. The five UTC dates, for example, fill bytes 20
    // to 39.
    kSubdirectory = 0,
    kCreationDate = 4,
    kModificationDate = 8,
    kMacName = 12,
    kNameEncoding = 16,
    kUTCDates = 20,
    kReserved1 = 40,
    kISOName = 44,
    kISOExtension = 54,
    kFlagsA = 58,
    kReserved2 = 59,
    kFlagsB = 60,
    kFlagsC = 61,
    kFileRefVolume = 62,
    kFileRefParent = 64,
    kFileRefName = 68,
    kFinderInfo = 100,
    kExtFinderInfo = 116,
    kCatalogID = 132,
    kResourceStart = 136,
    kResourceLength = 140,
    kDataStart = 144,
    kDataSource = 148,
    kSubheader = 152,
    kPosition = 156,
    kDataCacheRef = 160,
    kResourceCacheRef = 164,
    kUserFlags = 168,
    kUDFEntryBlock = 172,
    kUDFEntryLength = 176,
    kUDFAttributeEntryBlock = 180,
    kUDFAttributeEntryLength = 184,
    kDataLength = 188,
    kReserved3 = 196,
};
} // namespace

void WriteISONodeRecord(const tISONode& node, UInt32 subdirectoryWord, UInt8* r) {
    std::memset(r, 0, kISONodeRecordSize);
    // A null subdirectory forces 0 whatever the caller passed. For a directory the caller must
    // pass a non-zero word, or the entry reads back as a file.
    WriteBE32(r + kSubdirectory, node.subdirectory ? subdirectoryWord : 0);
    WriteBE32(r + kCreationDate, node.creationDate);
    WriteBE32(r + kModificationDate, node.modificationDate);
    WriteBE32(r + kMacName, 0);
    WriteBE32(r + kNameEncoding, node.nameEncoding);
    // The order here must match the pointer array in ReadISONodeRecord, since position alone tells
    // the dates apart.
    const UInt32 utc[5] = {node.utcCreationDate, node.utcContentModDate, node.utcAttributeModDate,
                           node.utcAccessDate, node.utcBackupDate};
    for (int i = 0; i < 5; ++i) WriteBE32(r + kUTCDates + 4 * i, utc[i]);
    WriteBE32(r + kReserved1, node.reserved1);
    std::memcpy(r + kISOName, node.isoName, sizeof node.isoName);
    std::memcpy(r + kISOExtension, node.isoExtension, sizeof node.isoExtension);
    r[kFlagsA] = node.flagsA;
    r[kReserved2] = node.reserved2;
    r[kFlagsB] = node.flagsB;
    r[kFlagsC] = node.flagsC;
    // The reference goes field by field because the struct can have padding after vRefNum in
    // memory. Signed values survive the casts: a volume number of -1 is stored as 0xFFFF and read
    // back as -1.
    WriteBE16(r + kFileRefVolume, UInt16(node.fileRef.vRefNum));
    WriteBE32(r + kFileRefParent, node.fileRef.parID);
    std::memcpy(r + kFileRefName, node.fileRef.name, sizeof node.fileRef.name);
    std::memcpy(r + kFinderInfo, node.finderInfo, 16);
    std::memcpy(r + kExtFinderInfo, node.extFinderInfo, 16);
    WriteBE32(r + kCatalogID, node.catalogID);
    WriteBE32(r + kResourceStart, node.resourceStart);
    WriteBE32(r + kResourceLength, UInt32(node.resourceLength));
    WriteBE32(r + kDataStart, node.dataStart);
    // Like the name word, this one is skipped by ReadISONodeRecord, so a pointer value can never
    // come back from a document.
    WriteBE32(r + kDataSource, 0);
    WriteBE32(r + kSubheader, node.subheader);
    WriteBE32(r + kPosition, UInt32(node.position));
    WriteBE32(r + kDataCacheRef, node.dataCacheRef);
    WriteBE32(r + kResourceCacheRef, node.resourceCacheRef);
    WriteBE32(r + kUserFlags, node.userFlags);
    WriteBE32(r + kUDFEntryBlock, node.udfEntryBlock);
    WriteBE32(r + kUDFEntryLength, node.udfEntryLength);
    WriteBE32(r + kUDFAttributeEntryBlock, node.udfAttributeEntryBlock);
    WriteBE32(r + kUDFAttributeEntryLength, node.udfAttributeEntryLength);
    WriteBE64(r + kDataLength, UInt64(node.dataLength.Value()));
    WriteBE32(r + kReserved3, node.reserved3);
}

namespace {
// A stored length-prefixed string whose length byte exceeds its field is cut
// to the field.
void ReadPString(const UInt8* field, UInt8* out, UInt8 maxLength) {
    // A stored length of 200 in the ISO name field becomes 8, so the copy stays inside the node's
    // array. The output must hold maxLength + 1 bytes; those after the copied text keep the zeros
    // from ClearISONode.
    UInt8 length = field[0] > maxLength ? maxLength : field[0];
    out[0] = length;
    std::memcpy(out + 1, field + 1, length);
}
} // namespace

void ReadISONodeRecord(const UInt8* r, tISONode& node, UInt32* subdirectoryWord) {
    // This overwrites the pointers without releasing anything, so the node passed in must not
    // still own a name, subdirectory or data source. It also leaves null the pointers that the
    // record cannot supply.
    ClearISONode(node);
    if (subdirectoryWord) *subdirectoryWord = ReadBE32(r + kSubdirectory);
    node.creationDate = ReadBE32(r + kCreationDate);
    node.modificationDate = ReadBE32(r + kModificationDate);
    node.nameEncoding = ReadBE32(r + kNameEncoding);
    UInt32* utc[5] = {&node.utcCreationDate, &node.utcContentModDate, &node.utcAttributeModDate,
                      &node.utcAccessDate, &node.utcBackupDate};
    for (int i = 0; i < 5; ++i) *utc[i] = ReadBE32(r + kUTCDates + 4 * i);
    node.reserved1 = ReadBE32(r + kReserved1);
    ReadPString(r + kISOName, node.isoName, 8);
    ReadPString(r + kISOExtension, node.isoExtension, 3);
    node.flagsA = r[kFlagsA];
    node.reserved2 = r[kReserved2];
    node.flagsB = r[kFlagsB];
    node.flagsC = r[kFlagsC];
    node.fileRef.vRefNum = SInt16(ReadBE16(r + kFileRefVolume));
    node.fileRef.parID = ReadBE32(r + kFileRefParent);
    ReadPString(r + kFileRefName, node.fileRef.name, 31);
    std::memcpy(node.finderInfo, r + kFinderInfo, 16);
    std::memcpy(node.extFinderInfo, r + kExtFinderInfo, 16);
    node.catalogID = ReadBE32(r + kCatalogID);
    node.resourceStart = ReadBE32(r + kResourceStart);
    node.resourceLength = SInt32(ReadBE32(r + kResourceLength));
    node.dataStart = ReadBE32(r + kDataStart);
    node.subheader = ReadBE32(r + kSubheader);
    node.position = SInt32(ReadBE32(r + kPosition));
    node.dataCacheRef = ReadBE32(r + kDataCacheRef);
    node.resourceCacheRef = ReadBE32(r + kResourceCacheRef);
    node.userFlags = ReadBE32(r + kUserFlags);
    node.udfEntryBlock = ReadBE32(r + kUDFEntryBlock);
    node.udfEntryLength = ReadBE32(r + kUDFEntryLength);
    node.udfAttributeEntryBlock = ReadBE32(r + kUDFAttributeEntryBlock);
    node.udfAttributeEntryLength = ReadBE32(r + kUDFAttributeEntryLength);
    // The length is stored as unsigned bits and cast back here, which restores the signed value
    // the writer took.
    node.dataLength = Int64(SInt64(ReadBE64(r + kDataLength)));
    node.reserved3 = ReadBE32(r + kReserved3);
    // Names, handles and contents objects live only in memory.
    node.flagsA &= UInt8(~kISONodeVirtualFile);
    // Left set, these flags would promise a handle behind a null dataSource. A stored 0xC8 becomes
    // 0x08, keeping only the file reference flag.
    node.flagsC &= UInt8(~(kISONodeMemoryFile | kISONodeOwnedHandle));
}

UInt16 GetISONodeFinderFlags(const tISONode& node) { return ReadBE16(node.finderInfo + kISOFinderFlagsOffset); }

// Replaces all 16 flags, so changing one means reading them with GetISONodeFinderFlags first and
// passing back the combined value.
void SetISONodeFinderFlags(tISONode& node, UInt16 flags) { WriteBE16(node.finderInfo + kISOFinderFlagsOffset, flags); }

// The file type is the first four bytes of the Finder info, ahead of the flags at byte 8.
OSType GetISONodeFileType(const tISONode& node) { return ReadBE32(node.finderInfo); }
