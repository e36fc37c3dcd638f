// The 200-byte record of a node: big-endian fields at fixed offsets, and no
// pointer of the live node in it.
#include "base/Endian.h"
#include "src/builders/iso/CISODir.h"
#include "src/builders/iso/tISONode.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(NodeRecord, FieldsLieAtTheirOffsetsBigEndian) {
    tISONode node;
    ClearISONode(node);
    // Serves to make the subdirectory pointer non-null. What the record gets for it is the word
    // passed to WriteISONodeRecord, 0x42 here, not the address.
    CISODir dir(nullptr, 0, 0, 0, 0, 0, 0);
    node.subdirectory = &dir;
    node.creationDate = 0x01020304;
    node.modificationDate = 0x05060708;
    node.macName = CFSTR("Name");
    node.nameEncoding = 0x7E;
    node.utcBackupDate = 0x0A0B0C0D;
    // The names are Pascal strings: a length byte, then the characters, so 5 bytes are copied for
    // NAME.
    std::memcpy(node.isoName, "\x04NAME", 5);
    std::memcpy(node.isoExtension, "\x03TXT", 4);
    node.flagsA = kISONodeBundle | kISONodeUTCDates;
    node.flagsB = kISONodeLocked | kISONodeNoExtension;
    node.flagsC = kISONodeFileReference | kISONodeMemoryFile | kISONodeOwnedHandle;
    node.fileRef.vRefNum = -3;
    node.fileRef.parID = 0x11223344;
    // The literal is split because a, b and c are hex digits: joined, they would be read as part
    // of the \x03 escape.
    std::memcpy(node.fileRef.name, "\x03" "abc", 4);
    node.finderInfo[0] = 'T';
    node.catalogID = 77;
    node.resourceLength = -1;
    // Any non-null pointer will do; the word at offset 148 must still come out as 0.
    node.dataSource = &node;
    node.subheader = 0xAABBCCDD;
    node.position = 3;
    node.udfAttributeEntryLength = 0x99;
    node.dataLength = Int64(0x123456789LL);

    UInt8 record[kISONodeRecordSize];
    WriteISONodeRecord(node, 0x42, record);
    EXPECT_EQ(ReadBE32(record + 0), 0x42u);
    EXPECT_EQ(ReadBE32(record + 4), 0x01020304u);
    EXPECT_EQ(ReadBE32(record + 8), 0x05060708u);
    EXPECT_EQ(ReadBE32(record + 12), 0u); // the name is never stored as a pointer
    EXPECT_EQ(ReadBE32(record + 16), 0x7Eu);
    EXPECT_EQ(ReadBE32(record + 36), 0x0A0B0C0Du);
    EXPECT_EQ(std::memcmp(record + 44, "\x04NAME", 5), 0);
    EXPECT_EQ(std::memcmp(record + 54, "\x03TXT", 4), 0);
    // The two flags in flagsA and the two in flagsB make 0x90 each, the three in flagsC make 0xC8.
    EXPECT_EQ(record[58], 0x90);
    EXPECT_EQ(record[60], 0x90);
    EXPECT_EQ(record[61], 0xC8);
    // -3 as a 16-bit two's complement value.
    EXPECT_EQ(ReadBE16(record + 62), 0xFFFDu);
    EXPECT_EQ(ReadBE32(record + 64), 0x11223344u);
    EXPECT_EQ(std::memcmp(record + 68, "\x03" "abc", 4), 0);
    EXPECT_EQ(record[100], 'T');
    EXPECT_EQ(ReadBE32(record + 132), 77u);
    EXPECT_EQ(ReadBE32(record + 140), 0xFFFFFFFFu);
    EXPECT_EQ(ReadBE32(record + 148), 0u);
    EXPECT_EQ(ReadBE32(record + 152), 0xAABBCCDDu);
    EXPECT_EQ(ReadBE32(record + 156), 3u);
    EXPECT_EQ(ReadBE32(record + 184), 0x99u);
    // The length takes eight bytes, 188 to 195, which leaves 196 as the last word of the 200-byte
    // record.
    EXPECT_EQ(ReadBE64(record + 188), 0x123456789ULL);
    EXPECT_EQ(ReadBE32(record + 196), 0u);

    tISONode back;
    UInt32 subdirectoryWord = 0;
    ReadISONodeRecord(record, back, &subdirectoryWord);
    // The word comes back beside the node, whose own pointer stays null: the caller has to turn
    // the word into a directory again.
    EXPECT_EQ(subdirectoryWord, 0x42u);
    EXPECT_EQ(back.subdirectory, nullptr);
    EXPECT_EQ(back.macName, nullptr);
    EXPECT_EQ(back.dataSource, nullptr);
    EXPECT_EQ(back.dataLength, Int64(0x123456789LL));
    EXPECT_EQ(back.fileRef.vRefNum, -3);
    EXPECT_EQ(back.resourceLength, -1);
    EXPECT_EQ(back.flagsB, node.flagsB);
    // A handle does not come back from a record: neither do its flags.
    EXPECT_EQ(back.flagsC, kISONodeFileReference);

    // A file's record carries no subdirectory word.
    node.subdirectory = nullptr;
    // The same word 0x42 is passed, but with no subdirectory it is dropped and 0 is stored.
    WriteISONodeRecord(node, 0x42, record);
    EXPECT_EQ(ReadBE32(record + 0), 0u);
}

TEST(NodeRecord, OverlongStoredStringsAreCutToTheirFields) {
    UInt8 record[kISONodeRecordSize] = {};
    record[44] = 200; // ISO name length beyond its 8 characters
    record[54] = 9;
    record[68] = 255;
    tISONode node;
    // The third argument may be null when the subdirectory word is not wanted. The stored lengths
    // 200, 9 and 255 come back as 8, 3 and 31, so code that trusts the length byte stays inside
    // the field.
    ReadISONodeRecord(record, node, nullptr);
    EXPECT_EQ(node.isoName[0], 8);
    EXPECT_EQ(node.isoExtension[0], 3);
    EXPECT_EQ(node.fileRef.name[0], 31);
}
