/*
 * Converts tree entries between tISONode and their saved byte forms, and frames them as records in
 * a saver's stream. SaveNodeRecord has ISONodeToSavedNodeV2Rev3 lay out the node, then writes
 * header and node in one call. The two Open functions read into the caller's buffer and pass the
 * bytes to the converter for their format. Both converters first decode the common node record,
 * then clear what only a live tree can hold, and take the name either from the UTF-16 units or, in
 * older forms, from the short name.
 */
#include "src/builders/saving/ISOSavedNode.h"

#include "base/Endian.h"
#include "src/builders/iso/CISODir.h"
#include "src/builders/saving/CISOSaver.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/text/TCFString.h"
#include "src/foundation/text/UNameConversion.h"
#include "text/TextEncodings.h"

#include <algorithm>
#include <cstring>

namespace {

// Fields of a saved node of format 2.
enum : long {
    kDirectoryWord = 0,
    kShortName = 12,
    kShortNameField = 32, // 12 .. 43
    // Bytes 20 to 43 lie inside the short name field, so revision 3 keeps these words at 268
    // instead; 268 + 24 = 292, where the encoding starts.
    kNodeWordsOffset = 20,
    kNodeWordsSize = 24,  // the five UTC dates and the reserved word
    kDataSource = 148,
    kSourceDirID = 224,
    kCatalogID = 228,
    kEntryCount = 232,
    // The end of the entry count (232 + 4), the last field that revisions before 3 are read for.
    kV2MinimumSize = 236,
    kSavedNodeWords = 268,
    kSavedEncoding = 292,
    kNameLength = 296,
    kNameUnits = 298,
    kMaxNameUnits = 255,
};

// Fields of the first format.
enum : long {
    kV1NodeBytes = 188,
    kV1DataLength = 148,
    kV1SourceDirID = 212,
    kV1CatalogID = 216,
    kV1EntryCount = 220,
};

// With its length byte, such a name exactly fills the 32-byte field.
constexpr long kShortNameMax = 31;

// The 8-bit name older readers show: the whole name when it fits, else the
// shortened form that keeps its extension.
void PutShortName(CFStringRef name, UInt8* field) {
    // A null name thus leaves a length of 0, and no old bytes remain behind a short one.
    std::memset(field, 0, kShortNameField);
    if (!name) return;
    TCFString text(name);
    UniChar units[kMaxNameUnits];
    long count = std::min<long>(text.Length(), kMaxNameUnits);
    text.Unicode(count, units);
    unsigned char shortName[256] = {0};
    if (!UDFToGenericName(shortName, kShortNameMax, units, static_cast<unsigned long>(count), nullptr))
        text.PString(shortName, kShortNameMax);
    // Holds the copy below to 31 + 1 = 32 bytes, whatever length the conversion left.
    shortName[0] = UInt8(std::min<long>(shortName[0], kShortNameMax));
    std::memcpy(field, shortName, size_t(shortName[0]) + 1);
}

// The name decomposed as HFS Plus stores names; gives the number of units.
long DecomposedName(CFStringRef name, UniChar* units) {
    if (!name) return 0;
    // The 0 sets no length limit, so normalizing can make the copy longer.
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, name);
    CFStringNormalize(copy, kCFStringNormalizationFormD);
    TCFString decomposed = TCFString::Adopt(copy);
    // Decomposing may lengthen a name: 200 precomposed é become 400 units, of which 255 are kept,
    // the most that the reader accepts.
    long count = std::min<long>(decomposed.Length(), kMaxNameUnits);
    decomposed.Unicode(count, units);
    return count;
}

// What every node read back loses: what only a live tree can hold.
void ClearMemoryOnlyFields(tISONode& node) {
    node.subdirectory = nullptr;
    node.dataSource = nullptr;
    // These flags describe contents the node no longer has; left set, they would contradict the
    // null dataSource.
    node.flagsA &= UInt8(~(kISONodeVirtualFile | kISONodeBorrowed));
    node.flagsC &= UInt8(~(kISONodeMemoryFile | kISONodeOwnedHandle));
}

// The parts older forms do not have: the name from the 8-bit string at 12
// in the application's encoding, no UTC dates.
void TakeOldName(const UInt8* record, tISONode& node) {
    UInt8 name[kShortNameMax + 1];
    // A stored length of 200 is read as 31, which keeps the copy inside both the field and the
    // local array.
    name[0] = UInt8(std::min<long>(record[kShortName], kShortNameMax));
    std::memcpy(name + 1, record + kShortName + 1, name[0]);
    node.nameEncoding = GetApplicationTextEncoding();
    node.macName = TCFString(name, node.nameEncoding).Retain();
    // In these forms bytes 20 to 43 belong to the name, so anything taken from there as dates is
    // discarded.
    node.utcCreationDate = node.utcContentModDate = node.utcAttributeModDate = 0;
    node.utcAccessDate = node.utcBackupDate = node.reserved1 = 0;
    node.flagsA &= UInt8(~kISONodeUTCDates);
}

void ReadNodeWords(const UInt8* words, tISONode& node) {
    node.utcCreationDate = ReadBE32(words);
    node.utcContentModDate = ReadBE32(words + 4);
    node.utcAttributeModDate = ReadBE32(words + 8);
    node.utcAccessDate = ReadBE32(words + 12);
    node.utcBackupDate = ReadBE32(words + 16);
    node.reserved1 = ReadBE32(words + 20);
}

} // namespace

long ISONodeToSavedNodeV2Rev3(const tISONode& node, CISODir* sub, tSavedNodeV2Rev3& saved) {
    UInt8* s = saved.bytes;
    std::memset(s, 0, sizeof saved.bytes);
    // A file's contents object and its flags are removed from a copy, so the live node keeps them
    // after the save.
    tISONode copy = node;
    if (!sub) {
        copy.flagsC &= UInt8(~(kISONodeMemoryFile | kISONodeOwnedHandle));
        copy.dataSource = nullptr;
    }
    WriteISONodeRecord(copy, 1, s);
    // Replaces the record's first word with a plain directory flag, so this must follow
    // WriteISONodeRecord.
    WriteBE32(s + kDirectoryWord, sub ? 1 : 0);
    // The node's words behind the short name move to 268.
    std::memcpy(s + kSavedNodeWords, s + kNodeWordsOffset, kNodeWordsSize);
    WriteBE32(s + kSavedEncoding, node.nameEncoding);
    // Must come after the copy to 268, because it clears the whole 32-byte field, the node's words
    // included.
    PutShortName(node.macName, s + kShortName);
    if (sub) {
        WriteBE32(s + kSourceDirID, sub->fSourceDirID);
        WriteBE32(s + kCatalogID, sub->fCatalogID);
        WriteBE32(s + kEntryCount, UInt32(sub->GetNumItems()));
    }
    UniChar units[kMaxNameUnits];
    long n = DecomposedName(node.macName, units);
    WriteBE16(s + kNameLength, UInt16(n));
    for (long i = 0; i < n; ++i) WriteBE16(s + kNameUnits + 2 * i, units[i]);
    // Counts the length word, the units and the padding. Three units take 2 + 6 = 8 bytes as they
    // are; four take 10 and are padded to 12, giving records of 304 and 308 bytes.
    long nameBytes = (n % 2) ? 2 * n + 2 : 2 * n + 4;
    return tSavedNodeV2Rev3::kFixedSize + nameBytes;
}

OSErr ConvertV2NodeToCurrentNode(const UInt8* r, long length, UInt32 revision, tSavedNodeInfo& info) {
    // Revision 3 must reach past the name's length word (296 + 2) before that word can be read.
    long minimum = revision >= kSavedNodeRevision ? long(kNameUnits) : long(kV2MinimumSize);
    if (length < minimum || length > tSavedNodeV2Rev3::kMaxSize) return paramErr;
    long n = 0;
    if (revision >= kSavedNodeRevision) {
        n = ReadBE16(r + kNameLength);
        // The first test protects the units array, the second the record: 304 bytes have room for
        // 3 units (298 + 6), while 4 would need 306. Refusing here, before info is touched, leaves
        // no retained name to release.
        if (n > kMaxNameUnits || kNameUnits + 2 * n > length) return paramErr;
    }
    ReadISONodeRecord(r, info.node, nullptr);
    ClearMemoryOnlyFields(info.node);
    info.isDirectory = ReadBE32(r + kDirectoryWord) != 0;
    info.sourceDirID = ReadBE32(r + kSourceDirID);
    info.catalogID = ReadBE32(r + kCatalogID);
    info.entryCount = ReadBE32(r + kEntryCount);
    if (revision < kSavedNodeRevision) {
        TakeOldName(r, info.node);
        return noErr;
    }
    UniChar units[kMaxNameUnits];
    for (long i = 0; i < n; ++i) units[i] = ReadBE16(r + kNameUnits + 2 * i);
    info.node.macName = TCFString(static_cast<unsigned long>(n), units).Retain();
    info.node.nameEncoding = ReadBE32(r + kSavedEncoding);
    ReadNodeWords(r + kSavedNodeWords, info.node);
    return noErr;
}

void ConvertV1NodeToCurrentNode(const UInt8* r, tSavedNodeInfo& info) {
    // Only the first 188 bytes match the node record. The rest of the image stays zero, so that
    // fields of the first format are not decoded as node fields.
    UInt8 image[kISONodeRecordSize] = {0};
    std::memcpy(image, r, kV1NodeBytes);
    ReadISONodeRecord(image, info.node, nullptr);
    ClearMemoryOnlyFields(info.node);
    // The length is stored in 32 bits; widening it as unsigned keeps 3,000,000,000 positive.
    info.node.dataLength = Int64(SInt64(ReadBE32(r + kV1DataLength)));
    info.isDirectory = ReadBE32(r + kDirectoryWord) != 0;
    info.sourceDirID = ReadBE32(r + kV1SourceDirID);
    info.catalogID = ReadBE32(r + kV1CatalogID);
    info.entryCount = ReadBE32(r + kV1EntryCount);
    TakeOldName(r, info.node);
}

namespace {
constexpr OSType kNodeMagic = 'KNDE';
constexpr long kNodeHeaderSize = 16;
constexpr long kWorkAreaSize = 2048;
} // namespace

void SaveNodeRecord(CISOSaver& saver, char* buffer, const tISONode& node, CISODir* sub) {
    // The buffer must have room for 2048 bytes, all cleared here, though only header and node are
    // written: 16 + 308 = 324 for a 4-unit name.
    std::memset(buffer, 0, kWorkAreaSize);
    tSavedNodeV2Rev3 saved;
    long length = ISONodeToSavedNodeV2Rev3(node, sub, saved);
    WriteBE32(buffer, kNodeMagic);
    WriteBE32(buffer + 4, kSavedNodeFormat);
    WriteBE32(buffer + 8, kSavedNodeRevision);
    WriteBE32(buffer + 12, UInt32(length));
    std::memcpy(buffer + kNodeHeaderSize, saved.bytes, size_t(length));
    saver.WriteData(buffer, kNodeHeaderSize + length);
}

void OpenNodeRecordV2(CISOSaver& saver, char* buffer, tSavedNodeInfo& info) {
    saver.ReadData(buffer, kNodeHeaderSize);
    // Formats below 3 pass, and the revision is not limited: one above 3 is read as revision 3.
    if (ReadBE32(buffer) != kNodeMagic || ReadBE32(buffer + 4) >= 3) LException::Throw(paramErr);
    UInt32 revision = ReadBE32(buffer + 8);
    UInt32 length = ReadBE32(buffer + 12);
    // Checked before the read, so that the record always fits the buffer.
    if (length < UInt32(kV2MinimumSize) || length > UInt32(tSavedNodeV2Rev3::kMaxSize)) LException::Throw(paramErr);
    auto* record = reinterpret_cast<UInt8*>(buffer + kNodeHeaderSize);
    saver.ReadData(record, long(length));
    // The stricter minimum of revision 3 and the fit of the name are checked in the converter,
    // whose error is raised here.
    FailOSErr(ConvertV2NodeToCurrentNode(record, long(length), revision, info));
}

void OpenNodeRecordV1(CISOSaver& saver, char* buffer, tSavedNodeInfo& info) {
    // This format has no header or stored length, so a fixed 256 bytes are read and the buffer
    // must hold them.
    saver.ReadData(buffer, kSavedNodeV1Size);
    ConvertV1NodeToCurrentNode(reinterpret_cast<UInt8*>(buffer), info);
}
