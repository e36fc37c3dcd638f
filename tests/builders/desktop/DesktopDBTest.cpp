// The desktop database reader and cleaner, on a database made in the test.
#include "DesktopDBFixture.h"

#include "../../support/FailureCode.h"
#include "../../support/ScratchFolderTest.h"
#include "src/builders/desktop/CDesktopDB.h"
#include "src/builders/desktop/CDesktopDBIterator.h"
#include "src/builders/desktop/DesktopDBCleaning.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Records = std::vector<std::vector<UInt8>>;

// The reader and the cleaner are run on databases held in a handle, and one test also cleans a
// file. This helper opens a CDesktopDB on the handle, walks it with an iterator and copies each
// record out, so the tests can compare plain byte vectors. A nonzero followChain takes the leaf
// nodes by their forward links, zero takes them node by node. Most tests build a fixture, change
// its bytes if needed, copy them into a handle and only then call the code; later changes to the
// fixture reach the handle only when copied again.
Records ReadRecords(Handle data, unsigned char followChain) {
    CDesktopDB db(data);
    CDesktopDBIterator iterator(&db, followChain);
    Records out;
    tDesktopDBKey* key = nullptr;
    short size = 0;
    while (iterator.GetNextRecord(&key, &size)) out.emplace_back(key, key + size);
    return out;
}

std::vector<UInt8> Bytes(Handle h) { return std::vector<UInt8>(*h, *h + GetHandleSize(h)); }

// What cleaning should leave of a record: key length, type and the four-byte id stay, and the
// payload becomes zeros at the same length. The record must have at least six bytes.
std::vector<UInt8> Cleaned(std::vector<UInt8> record) {
    std::fill(record.begin() + 6, record.end(), 0);
    return record;
}

TEST(DesktopDB, ReadsTheLeafRecordsAlongTheChainAndNodeByNode) {
    DesktopDBFixture fixture;
    Handle data = fixture.NewHandleOfBytes();
    Records expected = {DesktopDBFixture::FileID(10, 10), DesktopDBFixture::Other(2),
                        DesktopDBFixture::FileID(20, 12), DesktopDBFixture::FileID(30, 8),
                        DesktopDBFixture::FileID(40, 0)};
    // Both walks give the same order here because node 1 links to node 2, which also follows it in
    // the data.
    EXPECT_EQ(ReadRecords(data, 1), expected);
    EXPECT_EQ(ReadRecords(data, 0), expected);
    DisposeHandle(data);
}

TEST(DesktopDB, CleaningBlanksRecordsOfFilesNotOnTheDiscAndZeroesFreeSpace) {
    DesktopDBFixture fixture;
    Handle data = fixture.NewHandleOfBytes();
    // The ids are in ascending order, as the forward-only cursor of isIDInList needs.
    const UInt32 onDisc[] = {20, 40};
    CleanDesktopDatabase(data, onDisc, 2);

    // Read back by the reader: ids 10 and 30 keep their first six bytes,
    // 20 and the other record stay, and a record of six bytes is left alone.
    Records expected = {Cleaned(DesktopDBFixture::FileID(10, 10)), DesktopDBFixture::Other(2),
                        DesktopDBFixture::FileID(20, 12), Cleaned(DesktopDBFixture::FileID(30, 8)),
                        DesktopDBFixture::FileID(40, 0)};
    EXPECT_EQ(ReadRecords(data, 1), expected);

    std::vector<UInt8> bytes = Bytes(data);
    auto node = [&](size_t n) { return bytes.begin() + long(n * DesktopDBFixture::kNode); };
    EXPECT_TRUE(std::equal(node(0), node(1), fixture.fBytes.begin())) << "the header node is not touched";
    for (size_t n : {1u, 2u}) {
        // The offset after the last record's marks the start of free space. Node 1 has three
        // records of 16, 10 and 18 bytes after its 14-byte descriptor, so its free space runs from
        // 58 to the offset table at 504; in node 2 it runs from 34 to 506.
        UInt16 freeStart = fixture.Offset(n, n == 1 ? 3 : 2);
        size_t tableStart = DesktopDBFixture::kNode - 2 * (n == 1 ? 4 : 3);
        EXPECT_TRUE(std::all_of(node(n) + freeStart, node(n) + long(tableStart), [](UInt8 b) { return b == 0; }))
            << "free space of node " << n;
    }
    EXPECT_TRUE(std::all_of(node(3), node(4), [](UInt8 b) { return b == 0; })) << "the free node";
    DisposeHandle(data);
}

TEST(DesktopDB, IdsAreMatchedWithACursorThatOnlyMovesForward) {
    const UInt32 ids[] = {3, 7, 9};
    // The cursor rests on the first id not below the one sought. Looking for 7 passes 3 and stops
    // at index 1, 8 moves on to index 2, where 9 is then found, and 10 runs to the end at 3. Ids
    // must therefore be asked for in ascending order.
    long cursor = 0;
    EXPECT_FALSE(isIDInList(1, ids, 3, &cursor));
    EXPECT_TRUE(isIDInList(7, ids, 3, &cursor));
    EXPECT_EQ(cursor, 1);
    EXPECT_FALSE(isIDInList(8, ids, 3, &cursor));
    EXPECT_TRUE(isIDInList(9, ids, 3, &cursor));
    EXPECT_FALSE(isIDInList(10, ids, 3, &cursor));
    EXPECT_EQ(cursor, 3);
    // Read as signed, 0xFFFFFFF0 would be -16 and sort before 2.
    UInt32 a = 0xFFFFFFF0, b = 2;
    EXPECT_GT(CompareFileIDs(&a, &b), 0) << "ids compare unsigned";
}

// Damaged databases raise their code; none is read outside the handle, and
// a looping chain ends.
TEST(DesktopDB, DamagedDatabasesRaiseInsteadOfReadingOutOfBounds) {
    struct Case {
        const char* name;
        std::function<void(DesktopDBFixture&)> damage;
        SInt32 code;
    };
    // Malformed nodes and links give -26200; a node the map does not mark as used, or a node count
    // of zero, gives -3. Byte 508 holds the second record's offset: 12 lies before the first
    // record at 14, and 509 lies past the table's start at 506. A count of 300 would need 602
    // bytes of offsets in a node of 512.
    const std::vector<Case> cases = {
        {"a link past the last node", [](DesktopDBFixture& f) { WriteBE32(f.Node(1), 99); }, -26200},
        {"a record count beyond the node", [](DesktopDBFixture& f) { WriteBE16(f.Node(2) + 10, 300); }, -26200},
        {"offsets that run backwards", [](DesktopDBFixture& f) { WriteBE16(f.Node(1) + 508, 12); }, -26200},
        {"an offset into the offset table", [](DesktopDBFixture& f) { WriteBE16(f.Node(2) + 508, 509); }, -26200},
        {"a chain through a free node", [](DesktopDBFixture& f) { f.Header(1, 4, {0, 1}); }, -3},
        {"no nodes after the header", [](DesktopDBFixture& f) { f.Header(1, 0, {0, 1, 2}); }, -3},
        {"a header that is no header", [](DesktopDBFixture& f) { f.Node(0)[8] = 0; }, -26200},
    };
    for (const Case& c : cases) {
        DesktopDBFixture fixture;
        c.damage(fixture);
        Handle data = fixture.NewHandleOfBytes();
        EXPECT_EQ(CodeOf([&] { ReadRecords(data, 1); }), c.code) << c.name;
        const UInt32 ids[] = {20};
        EXPECT_EQ(CodeOf([&] { CleanDesktopDatabase(data, ids, 1); }), c.code) << c.name;
        DisposeHandle(data);
    }

    Handle tiny = NewHandle(100);
    EXPECT_EQ(CodeOf([&] { CDesktopDB db(tiny); }), -26200) << "less than one node";
    DisposeHandle(tiny);
}

TEST(DesktopDB, AChainThatLoopsAndAHeaderThatOvercountsEndWithTheNodesThereAre) {
    DesktopDBFixture looping;
    // Node 2 now links back to node 1. With three records in node 1 and two in node 2, the visits
    // give 3 + 2 + 3 = 8.
    WriteBE32(looping.Node(2), 1);
    Handle data = looping.NewHandleOfBytes();
    // 1, 2, 1: as many visits as the tree has nodes after its header.
    EXPECT_EQ(ReadRecords(data, 1).size(), 8u);
    DisposeHandle(data);

    DesktopDBFixture overcounting;
    // The header claims 100000 nodes while the handle holds four, so the walk has to be bounded by
    // the handle's size.
    overcounting.Header(1, 100000, {0, 1, 2});
    data = overcounting.NewHandleOfBytes();
    EXPECT_EQ(ReadRecords(data, 0).size(), 5u);
    const UInt32 ids[] = {10};
    CleanDesktopDatabase(data, ids, 1);
    DisposeHandle(data);
}

TEST(DesktopDB, NodesPastTheHeaderMapAreFoundInTheMapNode) {
    // 2050 nodes: node 2049 lies in the first map node (node 3).
    DesktopDBFixture fixture(2050);
    // The header's map runs from byte 248 to 504, which is 2048 bits for nodes 0 to 2047. Node
    // 2049 is therefore bit 1 of the linked map node.
    fixture.Header(1, 2050, {0, 1, 2, 3}, 3);
    // Kind 2 makes this a map node. Its 492-byte record holds 3936 bits, so together with the
    // header's map it reaches up to bit 5983, and 6000 is past it.
    fixture.Leaf(3, 0, {std::vector<UInt8>(492, 0)}, 2);
    fixture.Leaf(2049, 0, {DesktopDBFixture::FileID(50, 4)});
    Handle data = fixture.NewHandleOfBytes();
    {
        CDesktopDB db(data);
        EXPECT_FALSE(db.NodeIsUsed(2049));
        fixture.Node(3)[14 + 0] = 0x40; // bit 1 of the map node: node 2049
        // The open database must see the new bytes in its handle, so the bitmap has to be looked
        // up again on each call.
        std::memcpy(*data, fixture.fBytes.data(), fixture.fBytes.size());
        EXPECT_TRUE(db.NodeIsUsed(2049));
        long bit = 6000;
        EXPECT_EQ(db.GetBitmap(bit), nullptr) << "beyond the first map node";
        db.Finish();
    }
    fixture.Node(3)[8] = 0; // not a map node
    std::memcpy(*data, fixture.fBytes.data(), fixture.fBytes.size());
    EXPECT_EQ(CodeOf([&] {
                  CDesktopDB db(data);
                  db.NodeIsUsed(2049);
              }),
              -26200);
    DisposeHandle(data);
}

class DesktopDBFileTest : public ScratchFolderTest {
protected:
    DesktopDBFileTest() : ScratchFolderTest("desktop-db") {}
};

TEST_F(DesktopDBFileTest, ACleanedCopyGoesIntoANewTemporaryFileAndTheSourceStays) {
    DesktopDBFixture fixture;
    std::string original(fixture.fBytes.begin(), fixture.fBytes.end());
    WriteFile("Desktop DB", original);
    FSSpec spec = TFSSpec(Path("Desktop DB").c_str()).GetFSSpec();
    const UInt32 ids[] = {10, 20, 30};
    // The call changes spec to name the cleaned copy, which is why the source is looked up by its
    // path from here on.
    CleanDesktopDatabase(spec, ids, 3);

    TFSSpec copy(spec);
    ASSERT_TRUE(copy.Exists());
    EXPECT_NE(copy, TFSSpec(Path("Desktop DB").c_str()));
    EXPECT_EQ(ReadFile("Desktop DB"), original);
    char pathBuffer[4096];
    std::string path = copy.GetFullPath(kCFURLPOSIXPathStyle).UTF8(sizeof pathBuffer - 1, pathBuffer);
    std::ifstream in(path, std::ios::binary);
    std::vector<UInt8> cleaned((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(cleaned.size(), fixture.fBytes.size());
    EXPECT_TRUE(std::all_of(cleaned.begin() + 3 * 512, cleaned.end(), [](UInt8 b) { return b == 0; }));
    // The copy is left to the caller, so the test deletes it; a result of 0 also shows that the
    // path was right.
    EXPECT_EQ(std::remove(path.c_str()), 0);
}

} // namespace
