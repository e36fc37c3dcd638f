// The file layout: the order of the files' data on the volume, padding, and
// the start blocks each file gets.
#include "TreeTestSupport.h"

#include "base/MacMemory.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/foundation/core/LException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::string Text(const TCFString& s) {
    char buffer[1024];
    return s.UTF8(sizeof buffer - 1, buffer);
}

// Vol: a, Dir (g1, g2), b — each a memory file of the given size.
class TreeLayoutTest : public ::testing::Test {
protected:
    // The order of the adds is the entry order the tests rely on: a, Dir, b in the root. The sizes
    // sit around the 2048-byte sector: 4096 bytes take 2 sectors, 1 byte takes 1, 2049 bytes take
    // 2 and 0 bytes none.
    void SetUp() override {
        ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("Vol"), nullptr, nullptr), noErr);
        AddFile(0, "a", 4096);
        ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("Dir"), nullptr, &fDir), noErr);
        AddFile(fDir, "g1", 1);
        AddFile(fDir, "g2", 2049);
        AddFile(0, "b", 0);
    }

    void AddFile(UInt32 dir, const char* name, long size) {
        ASSERT_EQ(fBuilder.AddMemoryFile(dir, TCFString(name), NewHandle(size), 1, nullptr), noErr);
    }

    // Returns the directory's own entry, not a copy, so what a test writes through it is seen by
    // the next layout. A dir of 0 stands for the root.
    tISONode* Node(UInt32 dir, const char* name) {
        CISODir* d = dir ? CISODir::ID2Dir(dir) : fBuilder.GetRoot();
        return d->GetNodePtr(d->FindMacName(TCFString(name)));
    }

    // Layout items are numbered from 1. Padding has no directory, so it comes back with dir 0 and
    // its sector count in entry, which makes "pad5" out of 5 sectors.
    std::vector<std::string> Order(CISOLayout* layout) {
        std::vector<std::string> out;
        for (long i = 1; i <= layout->GetNumItems(); ++i) {
            UInt32 dir = 0;
            long entry = 0;
            layout->GetNode(i, &dir, &entry);
            if (dir == 0) {
                out.push_back("pad" + std::to_string(entry));
                continue;
            }
            TCFString name;
            fBuilder.GetName(dir, entry, name);
            out.push_back(Text(name));
        }
        return out;
    }

    TreeBuilder fBuilder;
    UInt32 fDir = 0;
};
} // namespace

TEST_F(TreeLayoutTest, FilesComeDepthFirstInEntryOrder) {
    CISOLayout* layout = fBuilder.CreateLayout();
    ASSERT_NE(layout, nullptr);
    // A directory's own files come before those of its subdirectories: b precedes g1 although Dir
    // was added before b.
    EXPECT_EQ(Order(layout), (std::vector<std::string>{"a", "b", "g1", "g2"}));
    layout->ApplyLayout(100, 0);
    // a takes 4096 / 2048 = 2 sectors, so b starts at 102. It adds nothing, g1 starts there too,
    // and its single sector puts g2 at 103.
    EXPECT_EQ(Node(0, "a")->dataStart, 100u);
    EXPECT_EQ(Node(0, "b")->dataStart, 102u);
    EXPECT_EQ(Node(fDir, "g1")->dataStart, 102u); // b is empty
    EXPECT_EQ(Node(fDir, "g2")->dataStart, 103u);

    TreeBuilder empty;
    EXPECT_EQ(empty.CreateLayout(), nullptr);
}

TEST_F(TreeLayoutTest, StoredPositionsDecideTheOrder) {
    // The positions run across directories: sorted by 1, 2, 3, 4 they give b, g1, a, g2.
    Node(0, "a")->position = 3;
    Node(0, "b")->position = 1;
    Node(fDir, "g1")->position = 2;
    Node(fDir, "g2")->position = 4;
    EXPECT_EQ(Order(fBuilder.CreateLayout()), (std::vector<std::string>{"b", "g1", "a", "g2"}));
}

TEST_F(TreeLayoutTest, MovedFilesKeepTheirPlaceThroughStoreAndRebuild) {
    CISOLayout* layout = fBuilder.CreateLayout();
    // Entry 2 of Dir is g2. Moving it to place 1 gives g2, a, b, g1; moving b to place 2 then
    // gives g2, b, a, g1.
    layout->SetFilePosition(fDir, 2, 1);
    // A Pascal string, split because 'b' is itself a hex digit and would be drawn into the escape.
    const unsigned char path[] = "\x01" "b";
    layout->SetFilePosition(fBuilder.GetRoot()->GetID(), path, 2);
    EXPECT_EQ(Order(layout), (std::vector<std::string>{"g2", "b", "a", "g1"}));
    // Writes the order back to the entries. Without this a new layout would not know about the
    // moves, as they were made in the layout object.
    layout->StoreLayout();
    EXPECT_EQ(Order(fBuilder.CreateLayout()), (std::vector<std::string>{"g2", "b", "a", "g1"}));

    const unsigned char missing[] = "\x07nothing";
    try {
        layout->SetFilePosition(fBuilder.GetRoot()->GetID(), missing, 1);
        // Reached only if the call returns normally; without it a missing exception would let the
        // test pass.
        ADD_FAILURE() << "no failure raised";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), fnfErr);
    }
    try {
        layout->SetFilePosition(fDir, 9, 1);
        ADD_FAILURE() << "no failure raised";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), fnfErr);
    }
}

TEST_F(TreeLayoutTest, PaddingIsSkippedOverAndCounted) {
    CISOLayout* layout = fBuilder.CreateLayout();
    layout->InsertPaddingSectors(0, 5, 0);
    // The first padding already counts as an item, so place 3 lies after pad5 and a, right before
    // b.
    layout->InsertPaddingSectors(3, 7, 0);
    EXPECT_EQ(Order(layout), (std::vector<std::string>{"pad5", "a", "pad7", "b", "g1", "g2"}));
    EXPECT_EQ(layout->CountPaddingSectors(), 12);
    layout->ApplyLayout(100, 0);
    // 100 plus 5 sectors of padding puts a at 105. Its 2 sectors end at 107, and 7 more of padding
    // put b at 114.
    EXPECT_EQ(Node(0, "a")->dataStart, 105u);
    EXPECT_EQ(Node(0, "b")->dataStart, 114u);
    // Padding lives only in the layout object.
    EXPECT_EQ(fBuilder.CreateLayout()->CountPaddingSectors(), 0);
}

TEST_F(TreeLayoutTest, ResourceForksLieBeforeTheirDataForks) {
    // The lengths are set in the entry itself; the layout goes by them and not by the 4096-byte
    // handle. 5000 bytes of data take 3 sectors.
    Node(0, "a")->resourceLength = 3000;
    Node(0, "a")->dataLength = Int64(5000);
    struct Case {
        short flags;
        // b is empty and follows a, so its start, next, shows where a ends: 100 + 3, 100 + 2 + 3
        // and 100 + 3 + 3.
        UInt32 resourceStart, dataStart, next;
    } cases[] = {
        {0x00, 0, 100, 103},   // no forks without Apple extensions or UDF
        {0x02, 100, 102, 105}, // ceil(3000 / 2048) sectors of fork
        {0x80, 100, 103, 106}, // ceil((3000 + 50) / 2048) + 1 under UDF
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a start left by the case before cannot be mistaken for a
        // new result.
        Node(0, "a")->resourceStart = 0;
        CISOLayout* layout = fBuilder.CreateLayout();
        layout->ApplyLayout(100, c.flags);
        EXPECT_EQ(Node(0, "a")->resourceStart, c.resourceStart) << c.flags;
        EXPECT_EQ(Node(0, "a")->dataStart, c.dataStart) << c.flags;
        EXPECT_EQ(Node(0, "b")->dataStart, c.next) << c.flags;
    }
}

TEST_F(TreeLayoutTest, FixedFilesKeepTheirStartsAndRealTimeFilesCountRawSectors) {
    ASSERT_EQ(fBuilder.AddTrackReference(0, TCFString("track"), 5000, 3, 0), noErr);
    tISONode* raw = Node(0, "a");
    raw->flagsC |= kISONodeRealTime;
    // 7156 bytes would fill 4 sectors of 2048, but b is expected at 13. So 3 sectors of 2352 bytes
    // are counted and the 100 bytes left over add none.
    raw->dataLength = Int64(3 * 2352 + 100);
    tISONode* common = Node(fDir, "g1");
    common->flagsC |= kISONodeCommonData;
    // Common data already lies somewhere, so this start must survive the layout unchanged, like
    // the 5000 of the track.
    common->dataStart = 77;
    fBuilder.CreateLayout()->ApplyLayout(10, 0x02);
    EXPECT_EQ(Node(0, "a")->dataStart, 10u);
    EXPECT_EQ(Node(0, "b")->dataStart, 13u);
    EXPECT_EQ(Node(0, "track")->dataStart, 5000u);
    EXPECT_EQ(Node(fDir, "g1")->dataStart, 77u);
    EXPECT_EQ(Node(fDir, "g1")->resourceStart, 13u); // a start still 0 takes the running one
    EXPECT_EQ(Node(fDir, "g2")->dataStart, 13u);      // common data does not advance it
}

TEST(TreeAllocation, BytesToAllocationSectors) {
    struct Case {
        // First rounded up to whole sectors, then to a multiple of the allocation: 2049 bytes are
        // 2 sectors, or 4 with an allocation of 4; 8193 bytes are 5 and become 8. The last case
        // does not fit in 32 bits: 5000000000 / 2048 is 2441406.25, hence 2441407.
        Int64 bytes;
        long allocation, sectors;
    } cases[] = {
        {Int64(0), 1, 0},       {Int64(1), 1, 1},           {Int64(2048), 1, 1},
        {Int64(2049), 1, 2},    {Int64(2049), 4, 4},        {Int64(4 * 2048 + 1), 4, 8},
        {Int64(5000000000LL), 1, 2441407},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CISODir::BytesToAllocationSectors(c.bytes, c.allocation), c.sectors) << c.bytes.Value();
}

TEST(TreeAllocation, TableCapacityHints) {
    // The hint is taken as it is up to a ceiling of 500: 12 stays 12, 1000 is cut.
    EXPECT_EQ(CISODir(nullptr, 0, 0, 0, 0, 0, 1000).GetCapacity(), 500);
    EXPECT_EQ(CISODir(nullptr, 0, 0, 0, 0, 0, 12).GetCapacity(), 12);
    struct Case {
        long long length;
        // The length is divided by 76 and rounded up, so 761 bytes give 11. A length of 0 or an
        // absurd one such as 2^40 falls back to 2, and 5000 entries are cut to 500.
        long capacity;
    } cases[] = {{0, 2}, {76 * 10, 10}, {76 * 10 + 1, 11}, {1LL << 40, 2}, {76 * 5000, 500}};
    for (const Case& c : cases) {
        tISONode node;
        ClearISONode(node);
        node.dataLength = Int64(c.length);
        EXPECT_EQ(CISODir(nullptr, node).GetCapacity(), c.capacity) << c.length;
    }
}
