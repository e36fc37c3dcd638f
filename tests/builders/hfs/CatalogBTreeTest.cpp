// The catalog B-tree built bottom-up: geometry, records, order, lookups, map
// nodes and fork placement, for HFS and HFS Plus.
#include "FakeDir.h"

#include "base/Endian.h"
#include "src/builders/hfs/CCatalogFileHFSExt.h"
#include "src/builders/hfs/CCatalogFileHFSStd.h"
#include "src/builders/hfs/CLeafNodeListHFSExt.h"
#include "src/builders/hfs/CLeafNodeListHFSStd.h"
#include "src/builders/hfs/HFSPlusNames.h"
#include "src/foundation/core/LException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks HFS and HFS Plus catalog B-trees built from fake folder trees. A test fills a FakeDir,
// lets it add its records to a leaf node list, sorts the list and hands it to the catalog; the
// sort has to come first, because the leaves are filled in list order. Results are then read as
// big-endian fields of the header, nodes and records, or found again by key. Later tests let the
// catalog make its leaves on demand and compare them byte for byte with leaves held in memory, or
// change the tree underneath and expect a refusal.
std::u16string Numbered(const char* prefix, int n) {
    std::string text = prefix + std::to_string(n);
    // Each char becomes one UTF-16 unit, which is right for the ASCII prefixes and digits used
    // here.
    return std::u16string(text.begin(), text.end());
}

// Walks the leaves from the first: every record's key is greater than the one
// before, the links run both ways, and the count matches the header.
template <typename Catalog> void ExpectOrderedLeaves(Catalog& catalog) {
    const UInt8* header = catalog.GetBTreeHeader();
    // Node 0 is the header node, so a link of 0 can mark both ends of the chain. That is why
    // previous starts at 0: the first leaf has to point back to it.
    long node = long(ReadBE32(header + CBTree::kHeaderFirstLeaf)), previous = 0, records = 0;
    // Kept from one node to the next, so that the order is also checked across leaf borders.
    const UInt8* lastKey = nullptr;
    while (node != 0) {
        UInt8* p = catalog.GetNodePtr(node);
        EXPECT_EQ(SInt8(p[CBTree::kNodeKind]), CBTree::kLeafNode);
        EXPECT_EQ(long(ReadBE32(p + CBTree::kNodeBackward)), previous);
        for (int i = 0; i < ReadBE16(p + CBTree::kNodeRecords); ++i, ++records) {
            const UInt8* key = catalog.GetRecord(node, i);
            if (lastKey) {
                // The comparison is strict, so a duplicate key fails as well as a wrong order.
                EXPECT_LT(catalog.CompareKey(lastKey, key), 0) << "node " << node << " record " << i;
            }
            lastKey = key;
        }
        previous = node;
        node = long(ReadBE32(p + CBTree::kNodeForward));
    }
    // When the loop ends, previous is the last leaf reached by the forward links.
    EXPECT_EQ(previous, long(ReadBE32(header + CBTree::kHeaderLastLeaf)));
    EXPECT_EQ(records, long(ReadBE32(header + CBTree::kHeaderLeafRecords)));
}

// Nodes marked used in the bitmap agree with the header's free count.
void ExpectBitmapMatchesFreeCount(CBTree& tree) {
    long total = tree.GetNumNodes(), used = 0;
    for (long n = 0; n < total; ++n)
        used += tree.NodeIsUsed(n) ? 1 : 0;
    EXPECT_EQ(total - used, long(ReadBE32(tree.GetBTreeHeader() + CBTree::kHeaderFreeNodes)));
}

TEST(CatalogBTree, SmallHFSTreeIsOneLeaf) {
    FakeDir root(u"Disc", 2, 1);
    root.AddFile(u"ReadMe", 16, 100, 0);
    root.AddFolder(u"Docs", 17);
    CCatalogFileHFSStd catalog;
    CLeafNodeListHFSStd list(&catalog);
    root.AddRecords(list);
    list.Sort();
    catalog.CreateFromLeafNodeList(&list, false);

    const UInt8* header = catalog.GetBTreeHeader();
    EXPECT_EQ(catalog.NodeSize(), 512);
    EXPECT_EQ(ReadBE16(header + CBTree::kHeaderMaxKeyLength), 37);
    EXPECT_EQ(ReadBE32(header + CBTree::kHeaderAttributes), 0u);
    EXPECT_EQ(ReadBE16(header + CBTree::kHeaderDepth), 1);
    // Header, three reserved map nodes, one leaf, twenty spare nodes.
    EXPECT_EQ(catalog.GetReservedMapNodes(), 3);
    EXPECT_EQ(ReadBE32(header + CBTree::kHeaderRoot), 4u);
    EXPECT_EQ(ReadBE32(header + CBTree::kHeaderFirstLeaf), 4u);
    EXPECT_EQ(catalog.GetNumNodes(), 25);
    // Two of the 25 nodes are in use, the header and the leaf. The reserved map nodes count as
    // free until the tree grows enough to need them.
    EXPECT_EQ(ReadBE32(header + CBTree::kHeaderFreeNodes), 23u);
    // The root and Docs give a folder record and a thread each, ReadMe a file record alone.
    EXPECT_EQ(ReadBE32(header + CBTree::kHeaderLeafRecords), 5u);
    // The 16 bytes are the 14-byte node descriptor and the 2-byte offset of the free space; each
    // record adds a 4-byte child pointer and a 2-byte offset to its key. 496 / 44 gives 11
    // records.
    EXPECT_EQ(catalog.GetRecordsPerIndexNode(), (512 - 16) / (38 + 6));
    ExpectOrderedLeaves(catalog);
    ExpectBitmapMatchesFreeCount(catalog);

    // Record sizes: the root's folder record (a 12-byte key and 70 bytes), then
    // its thread (54 bytes with the key).
    EXPECT_EQ(catalog.RecordOffset(4, 1) - catalog.RecordOffset(4, 0), 12 + 70);
    // A thread's key has an empty name: 7 bytes padded to 8, followed by 46 bytes of thread
    // record.
    EXPECT_EQ(catalog.RecordOffset(4, 2) - catalog.RecordOffset(4, 1), 54);
    const unsigned char readMe[] = "\006ReadMe";
    long start = 0;
    Int64 length;
    ASSERT_EQ(catalog.GetDataForkInfo(2, readMe, &start, &length), noErr);
    EXPECT_EQ(length, Int64(100));
    const unsigned char docs[] = "\004DOCS"; // case is ignored
    UInt8 key[40];
    CCatalogFileHFSStd::MakeKey(2, docs, key);
    // The result points at the record data behind the key, so the offsets below count from the
    // record type.
    UInt8* folder = catalog.FindData(key);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder[0], CCatalogFileHFSStd::kFolderRecord);
    EXPECT_EQ(ReadBE16(folder + 4), 0);   // valence
    EXPECT_EQ(ReadBE32(folder + 6), 17u); // folder ID
}

TEST(CatalogBTree, HFSKeysAndThreadsSortFirst) {
    FakeDir root(u"Disc", 2, 1);
    root.AddFile(std::u16string(31, u'x'), 16);
    root.AddFile(std::u16string(30, u'y'), 17);
    // A file thread is optional in HFS; this is the one file here that asks for it.
    root.AddFile(u"b", 18).fileThread = true;
    root.AddFile(u"A", 19);
    CCatalogFileHFSStd catalog;
    CLeafNodeListHFSStd list(&catalog);
    root.AddRecords(list);
    list.Sort();

    // The root's thread is keyed by the root's own ID (2), its folder record
    // by its parent (1): that record sorts first, then the thread, then the
    // items by name, and the file thread of "b" (keyed by ID 18) last.
    tLeafNodeInfo first = list.GetItem(1), second = list.GetItem(2), third = list.GetItem(3);
    EXPECT_FALSE(first.IsThread());
    EXPECT_TRUE(second.IsThread());
    EXPECT_EQ(second.Index(), 0);
    EXPECT_EQ(third.Index(), 4); // "A" before "b"
    EXPECT_TRUE(list.GetItem(list.GetNumItems()).IsThread());

    short keyLength = 0;
    for (long i = 1; i <= list.GetNumItems(); ++i) {
        tLeafNodeInfo item = list.GetItem(i);
        short length = list.GetCatalogRecordLength(&item, &keyLength);
        if (item.IsThread()) {
            EXPECT_EQ(length, 54);
        } else if (item.Index() == 1 || item.Index() == 2) {
            // 31 and 30 characters both make key length 37: 38 bytes with the
            // length byte, then the 102-byte file record.
            EXPECT_EQ(keyLength, 38);
            EXPECT_EQ(length, 38 + 102);
            UInt8 record[512];
            short written = 0;
            list.GetCatalogRecord(&item, record, &written);
            EXPECT_EQ(written, length);
            // The stored length leaves out its own byte. Reserved byte, parent ID and name length
            // take 6 bytes, so 31 characters give 37; 30 give 36, raised to 37 so that the whole
            // key fills an even 38 bytes.
            EXPECT_EQ(record[0], 37);
        }
    }
    catalog.CreateFromLeafNodeList(&list, false);
    ExpectOrderedLeaves(catalog);
}

TEST(CatalogBTree, HFSPlusTreeWithIndexLevels) {
    FakeDir root(u"Volume", 2, 1);
    UInt32 id = 16;
    for (int f = 0; f < 30; ++f) {
        // IDs are given out in creation order: the first folder is 16, its files are 17 to 76, and
        // the second folder is 77.
        FakeDir* folder = root.AddFolder(Numbered("Folder ", f), id++);
        for (int i = 0; i < 60; ++i)
            folder->AddFile(Numbered("File with a longer name number ", i), id++, i * 1000, i % 3 ? 0 : 512);
    }
    CCatalogFileHFSExt catalog;
    CLeafNodeListHFSExt list(&catalog);
    root.AddRecords(list);
    list.Sort();
    catalog.CreateFromLeafNodeList(&list, true);

    const UInt8* header = catalog.GetBTreeHeader();
    EXPECT_EQ(catalog.NodeSize(), 4096);
    EXPECT_EQ(ReadBE16(header + CBTree::kHeaderMaxKeyLength), 516);
    EXPECT_EQ(ReadBE32(header + CBTree::kHeaderAttributes), 6u);
    // Index keys are stored at one fixed size, the value of GetKeyLen plus 1, rounded up to even:
    // 71 would give 72, and 72 would give 74.
    const long k = (list.GetKeyLen() + 1 + 1) & ~1L;
    EXPECT_EQ(catalog.GetRecordsPerIndexNode(), (4096 - 16) / (k + 6));
    EXPECT_GE(catalog.GetIndexLevels(), 1);
    // The depth counts the leaf level too, which the number of index levels leaves out.
    EXPECT_EQ(ReadBE16(header + CBTree::kHeaderDepth), catalog.GetIndexLevels() + 1);
    // The root comes straight after the header and the reserved map nodes; the leaves are level 0
    // and the root is the single node of the highest level.
    EXPECT_EQ(long(ReadBE32(header + CBTree::kHeaderRoot)), catalog.GetReservedMapNodes() + 1);
    EXPECT_EQ(catalog.GetLevelNodes(catalog.GetIndexLevels()), 1);
    ExpectOrderedLeaves(catalog);
    ExpectBitmapMatchesFreeCount(catalog);

    // Every file is found through the index, in any case.
    for (auto& folderItem : root.fItems) {
        FakeDir* folder = folderItem.folder.get();
        // Every seventh file is looked up, 9 of the 60 in each folder, which makes 270 searches
        // spread over the leaves.
        for (size_t i = 0; i < folder->fItems.size(); i += 7) {
            HFSUniStr255 name;
            unsigned long encoding;
            // Names are asked for by 1-based index, while fItems counts from 0.
            folder->GetMacName(name, long(i + 1), &encoding);
            for (int u = 0; u < name.length; ++u)
                if (name.unicode[u] >= 'a' && name.unicode[u] <= 'z') name.unicode[u] -= 32;
            long start = -1;
            Int64 length;
            ASSERT_EQ(catalog.GetDataForkInfo(folder->fID, name, &start, &length), noErr) << i;
            EXPECT_EQ(length, Int64(folder->fItems[i].dataLength));
        }
    }
    HFSUniStr255 missing = {1, {u'?'}};
    long start;
    Int64 length;
    // Folder 16 exists, so it is the name that is not found; -43 is the Mac OS error for a missing
    // file.
    EXPECT_EQ(catalog.GetDataForkInfo(16, missing, &start, &length), -43);
}

TEST(CatalogBTree, HFSPlusRecordSizesAndEncodings) {
    FakeDir root(u"V", 2, 1);
    root.AddFolder(u"Folder", 16);
    root.AddFile(u"Roman", 17).encoding = 0;
    root.AddFile(u"Symbol", 18).encoding = 140;
    root.AddFile(u"Other", 19).encoding = 152;
    root.AddFile(u"Big", 20).encoding = 200;
    CCatalogFileHFSExt catalog;
    CLeafNodeListHFSExt list(&catalog);
    root.AddRecords(list);
    list.Sort();
    for (long i = 1; i <= list.GetNumItems(); ++i) {
        tLeafNodeInfo item = list.GetItem(i);
        short keyLength = 0;
        short length = list.GetCatalogRecordLength(&item, &keyLength);
        HFSUniStr255 name;
        unsigned long encoding;
        item.dir->GetMacName(name, item.Index(), &encoding);
        // A thread has an 8-byte key with an empty name, then 10 bytes of fixed fields and the
        // name at two bytes a character: the root "V" needs 20 bytes, "Folder" 30.
        if (item.IsThread())
            EXPECT_EQ(length, 18 + 2 * name.length);
        else
            EXPECT_EQ(length - keyLength, item.dir->IsDirectory(item.Index()) ? 88 : 248);
    }
    catalog.CreateFromLeafNodeList(&list, true);
    // Encodings 140 and 152 are too large for a 64-bit map and have the bits 49 and 48 set aside
    // for them. 200 has no bit of its own and falls back to bit 0, so the four files set three
    // bits.
    EXPECT_EQ(catalog.GetEncodingsBitmap(), (UInt64(1) << 0) | (UInt64(1) << 49) | (UInt64(1) << 48));
    EXPECT_EQ(CCatalogFileHFSExt::EncodingBit(140), 49);
    EXPECT_EQ(CCatalogFileHFSExt::EncodingBit(152), 48);
    EXPECT_EQ(CCatalogFileHFSExt::EncodingBit(200), 0);
    EXPECT_EQ(CCatalogFileHFSExt::EncodingBit(35), 35);
}

TEST(CatalogBTree, ForksPlacedResourceFirst) {
    FakeDir root(u"V", 2, 1);
    root.AddFile(u"both", 16, 5000, 100);
    root.AddFile(u"empty", 17, 0, 0);
    for (bool plus : {false, true}) {
        SCOPED_TRACE(plus);
        long start = 10;
        if (plus) {
            CCatalogFileHFSExt catalog;
            CLeafNodeListHFSExt list(&catalog);
            root.AddRecords(list);
            list.Sort();
            catalog.CreateFromLeafNodeList(&list, true);
            HFSUniStr255 both = {4, {u'b', u'o', u't', u'h'}}, empty = {5, {u'e', u'm', u'p', u't', u'y'}};
            // start is read and moved on by the call. With 4096-byte blocks the 100-byte resource
            // fork takes block 10 and the 5000 data bytes take 11 and 12, which leaves 13.
            ASSERT_EQ(catalog.SetFileStart(2, both, &start, 4096), noErr);
            EXPECT_EQ(start, 10 + 1 + 2);
            ASSERT_EQ(catalog.SetFileStart(2, empty, &start, 4096), noErr);
            EXPECT_EQ(start, 13); // empty forks take no blocks
            long forkStart;
            long resourceLength;
            Int64 dataLength;
            catalog.GetResForkInfo(2, both, &forkStart, &resourceLength);
            EXPECT_EQ(forkStart, 10);
            EXPECT_EQ(resourceLength, 100);
            catalog.GetDataForkInfo(2, both, &forkStart, &dataLength);
            EXPECT_EQ(forkStart, 11);
            HFSUniStr255 none = {2, {u'n', u'o'}};
            EXPECT_EQ(catalog.SetFileStart(2, none, &start, 4096), -43);
        } else {
            CCatalogFileHFSStd catalog;
            CLeafNodeListHFSStd list(&catalog);
            root.AddRecords(list);
            list.Sort();
            catalog.CreateFromLeafNodeList(&list, false);
            const unsigned char both[] = "\004both";
            // In blocks of 12288 bytes each fork fits in one, so the next free block is 12 and not
            // 13.
            ASSERT_EQ(catalog.SetFileStart(2, both, &start, 12288), noErr);
            EXPECT_EQ(start, 12);
            UInt8 key[40];
            CCatalogFileHFSStd::MakeKey(2, both, key);
            UInt8* record = catalog.FindData(key);
            // An HFS extent is two 16-bit numbers, the first block and the count of blocks.
            EXPECT_EQ(ReadBE16(record + CCatalogFileHFSStd::kFileResExtents), 10);
            EXPECT_EQ(ReadBE16(record + CCatalogFileHFSStd::kFileResExtents + 2), 1);
            // The physical length covers whole blocks, so the 100 bytes of the fork are recorded
            // as 12288.
            EXPECT_EQ(ReadBE32(record + CCatalogFileHFSStd::kFileResPhysical), 12288u);
            EXPECT_EQ(ReadBE16(record + CCatalogFileHFSStd::kFileDataExtents), 11);
            EXPECT_EQ(ReadBE32(record + CCatalogFileHFSStd::kFileDataPhysical), 12288u);
            EXPECT_EQ(ReadBE16(record + CCatalogFileHFSStd::kFileClumpSize), 12288);
        }
    }
}

TEST(CatalogBTree, MapNodesFollowTheSize) {
    CCatalogFileHFSStd catalog;
    // 512-byte nodes: the header's map covers 2048 nodes, a map node 3936.
    catalog.CreateNew(2, 512, 37, 0);
    EXPECT_EQ(catalog.CalculateNumMapNodes(100), 0);
    EXPECT_EQ(catalog.CalculateNumMapNodes(2048), 0);
    EXPECT_EQ(catalog.CalculateNumMapNodes(2049), 1);
    // The argument leaves out the map nodes that are to be added. 2048 + 3935 nodes and one map
    // node fill the 2048 + 3936 bits exactly; one node more needs a second map node, as the next
    // line shows.
    EXPECT_EQ(catalog.CalculateNumMapNodes(2048 + 3935), 1);
    EXPECT_EQ(catalog.CalculateNumMapNodes(2048 + 3936), 2); // the map node itself needs a bit

    FakeDir root(u"V", 2, 1);
    root.AddFile(u"f", 16);
    CLeafNodeListHFSStd list(&catalog);
    root.AddRecords(list);
    list.Sort();
    catalog.CreateFromLeafNodeList(&list, false);
    long usedBefore =
        catalog.GetNumNodes() - long(ReadBE32(catalog.GetBTreeHeader() + CBTree::kHeaderFreeNodes));
    // 3000 nodes are more than the 2048 bits in the header can cover, so one map node comes into
    // use. It is node 1, the first of the reserved ones, and the header links to it.
    catalog.SetCatalogFileSize(3000 * 512);
    EXPECT_EQ(catalog.GetNumNodes(), 3000);
    EXPECT_EQ(ReadBE32(catalog.GetNodePtr(0) + CBTree::kNodeForward), 1u);
    EXPECT_TRUE(catalog.NodeIsUsed(1));
    EXPECT_FALSE(catalog.NodeIsUsed(2999));
    // Just the header and one leaf were in use before; with the map node that makes three, so 2997
    // nodes stay free.
    EXPECT_EQ(long(ReadBE32(catalog.GetBTreeHeader() + CBTree::kHeaderFreeNodes)), 3000 - usedBefore - 1);
    ExpectBitmapMatchesFreeCount(catalog);
    ExpectOrderedLeaves(catalog);
}

TEST(CatalogBTree, RoundedToAllocationBlocks) {
    FakeDir root(u"V", 2, 1);
    root.AddFile(u"f", 16);
    CCatalogFileHFSExt catalog;
    CLeafNodeListHFSExt list(&catalog);
    root.AddRecords(list);
    list.Sort();
    catalog.CreateFromLeafNodeList(&list, true);
    long free = long(ReadBE32(catalog.GetBTreeHeader() + CBTree::kHeaderFreeNodes));
    EXPECT_EQ(catalog.GetNumNodes(), 25);
    // An allocation block holds three nodes here, so 25 nodes are rounded up to 27.
    catalog.AdjustAllocationBlocksize(3 * 4096);
    EXPECT_EQ(catalog.GetNumNodes(), 27);
    EXPECT_EQ(catalog.GetSize(), 27 * 4096);
    EXPECT_EQ(catalog.GetNodesHeld(), 25); // the added nodes are zeros on disc
    // The added nodes count as free at once, although no memory is held for them.
    EXPECT_EQ(long(ReadBE32(catalog.GetBTreeHeader() + CBTree::kHeaderFreeNodes)), free + 2);
}

TEST(CatalogBTree, TakesNoInsertions) {
    FakeDir root(u"V", 2, 1);
    root.AddFile(u"f", 16);
    CCatalogFileHFSStd catalog;
    CLeafNodeListHFSStd list(&catalog);
    root.AddRecords(list);
    list.Sort();
    catalog.CreateFromLeafNodeList(&list, false);
    UInt8 key[40];
    const unsigned char present[] = "\001F", absent[] = "\001g";
    CCatalogFileHFSStd::MakeKey(2, present, key);
    // "F" matches the existing "f", since case is ignored, and the duplicate is reported as -48. A
    // key that is not there gets the general refusal, -50, so the search comes before the refusal.
    EXPECT_EQ(catalog.InsertData(key, nullptr, 0), -48);
    CCatalogFileHFSStd::MakeKey(2, absent, key);
    EXPECT_EQ(catalog.InsertData(key, nullptr, 0), -50);
}

// A tree of several index levels (at 512-byte nodes) with forks of all sizes,
// some files with threads, for comparing catalogs built two ways.
void AddManyFiles(FakeDir& root) {
    UInt32 id = 16;
    for (int f = 0; f < 12; ++f) {
        FakeDir* folder = root.AddFolder(Numbered("Folder ", f), id++);
        for (int i = 0; i < 90; ++i) {
            FakeDir::Item& file = folder->AddFile(Numbered("File ", i), id++, SInt64(i) * 3001, i % 4 ? 0 : 700 * i);
            // Resource forks, threads and encodings recur every 4, 5 and 7 files, so they meet in
            // many combinations: file 20 has a resource fork and a thread, file 28 a resource fork
            // and encoding 140. File 0 has two empty forks.
            file.fileThread = i % 5 == 0;
            file.encoding = i % 7 == 0 ? 140 : 0;
        }
    }
}

// The forks placed in an order other than the catalog's: the layout's.
// "File 3" of each folder is placed twice (it lies where it was placed
// last) and "File 8" never.
template <typename Place> void PlaceAll(FakeDir& root, Place place) {
    // place gets 1-based indexes, so 9 is "File 8" and 4 is "File 3". It has to move start on by
    // itself, as nothing here does.
    long start = 7;
    for (auto folder = root.fItems.rbegin(); folder != root.fItems.rend(); ++folder)
        for (long i = long(folder->folder->fItems.size()); i >= 1; --i)
            if (i != 9) place(*folder->folder, i, &start);
    for (auto& folder : root.fItems)
        place(*folder.folder, 4, &start);
}

TEST(CatalogBTree, LeavesMadeOnWriteMatchHeldLeaves) {
    for (bool plus : {false, true}) {
        SCOPED_TRACE(plus);
        FakeDir root(u"Volume", 2, 1);
        AddManyFiles(root);
        const long blockSize = plus ? 4096 : 12288;
        std::unique_ptr<CCatalogFile> held, made;
        std::unique_ptr<CLeafNodeList> heldList, madeList;
        if (plus) {
            held = std::make_unique<CCatalogFileHFSExt>();
            made = std::make_unique<CCatalogFileHFSExt>();
            heldList = std::make_unique<CLeafNodeListHFSExt>(static_cast<CCatalogFileHFSExt*>(held.get()));
            madeList = std::make_unique<CLeafNodeListHFSExt>(static_cast<CCatalogFileHFSExt*>(made.get()));
        } else {
            held = std::make_unique<CCatalogFileHFSStd>();
            made = std::make_unique<CCatalogFileHFSStd>();
            heldList = std::make_unique<CLeafNodeListHFSStd>(held.get());
            madeList = std::make_unique<CLeafNodeListHFSStd>(made.get());
        }
        for (CLeafNodeList* list : {heldList.get(), madeList.get()}) {
            root.AddRecords(*list);
            list->Sort();
        }
        held->CreateFromLeafNodeList(heldList.get(), plus);
        // The catalog takes over the list, because it makes the leaves from it later. The list
        // refers to the folders by pointer and index, so root has to stay alive and unchanged
        // until the last leaf is made.
        made->CreateForWriting(std::move(madeList), plus);

        PlaceAll(root, [&](FakeDir& folder, long index, long* start) {
            OSErr err;
            if (plus) {
                HFSUniStr255 name;
                folder.GetMacName(name, index, nullptr);
                // This catalog finds the record by name, writes the extents into the held leaf and
                // moves start on.
                err = held->SetFileStart(long(folder.fID), name, start, blockSize);
            } else {
                Str255 name;
                CCatalogFileHFSStd::GetShortMacName(&folder, name, index);
                err = held->SetFileStart(long(folder.fID), name, start, blockSize);
            }
            ASSERT_EQ(err, noErr);
        });
        PlaceAll(root, [&](FakeDir& folder, long index, long* start) {
            // Here the position is just noted under the catalog ID, and the lambda has to move
            // start on. The fork lengths are rounded up to blocks: with 4096-byte blocks, file 4
            // has 12004 and 2800 bytes and takes 3 + 1 blocks. Both passes thus give a file the
            // same position.
            made->NoteFileStart(folder.GetCatalogID(index), *start, blockSize);
            const FakeDir::Item& file = folder.fItems[size_t(index - 1)];
            *start += (file.dataLength + blockSize - 1) / blockSize + (file.resourceLength + blockSize - 1) / blockSize;
        });
        for (CCatalogFile* catalog : {held.get(), made.get()}) {
            // Both catalogs grow after the forks are placed, so the comparison also covers the
            // changed header, map and free count.
            catalog->SetCatalogFileSize(catalog->GetCatalogFileSize() + 2 * blockSize);
            catalog->AdjustAllocationBlocksize(blockSize);
        }

        // Makes sure there are index nodes to compare; the small HFS nodes need at least two
        // levels of them.
        ASSERT_GE(made->GetIndexLevels(), plus ? 1 : 2);
        ASSERT_EQ(made->GetNumNodes(), held->GetNumNodes());
        const long firstLeaf = made->GetLevelFirstNode(0), leaves = made->GetLevelNodes(0);
        ASSERT_EQ(firstLeaf, held->GetLevelFirstNode(0));
        ASSERT_EQ(leaves, held->GetLevelNodes(0));
        // The leaves come last in the file, so the number of the first leaf equals the count of
        // header, map and index nodes before it.
        EXPECT_EQ(made->GetNodesHeld(), firstLeaf); // the leaves are not held
        EXPECT_FALSE(made->HoldsLeaves());
        const size_t nodeSize = made->NodeSize();
        for (long n = 0; n < firstLeaf; ++n)
            EXPECT_EQ(std::memcmp(made->GetNodePtr(n), held->GetNodePtr(n), nodeSize), 0) << "node " << n;
        std::vector<UInt8> leaf(nodeSize);
        for (long n = 0; n < leaves; ++n) {
            // Leaves are asked for by their position in the leaf level, from 0, while the held
            // copy is found by its node number.
            made->MakeLeafNode(n, leaf.data());
            EXPECT_EQ(std::memcmp(leaf.data(), held->GetNodePtr(firstLeaf + n), nodeSize), 0) << "leaf " << n;
        }
        if (plus) {
            EXPECT_EQ(static_cast<CCatalogFileHFSExt*>(made.get())->GetEncodingsBitmap(),
                      static_cast<CCatalogFileHFSExt*>(held.get())->GetEncodingsBitmap());
            // Two empty bitmaps would be equal too; bit 49 has to be set because some files use
            // encoding 140.
            EXPECT_NE(static_cast<CCatalogFileHFSExt*>(made.get())->GetEncodingsBitmap() & (UInt64(1) << 49), 0u);
        }
    }
}

// A tree whose items moved after its catalog was built: its leaves cannot
// be made as the index has them.
TEST(CatalogBTree, LeavesOfAChangedTreeAreRefused) {
    FakeDir root(u"Volume", 2, 1);
    AddManyFiles(root);
    CCatalogFileHFSExt catalog;
    auto list = std::make_unique<CLeafNodeListHFSExt>(&catalog);
    root.AddRecords(*list);
    list->Sort();
    catalog.CreateForWriting(std::move(list), true);
    // Before the change, each leaf has to be made without an exception, so that the later refusals
    // can be put down to the change.
    std::vector<UInt8> leaf(catalog.NodeSize());
    for (long n = 0; n < catalog.GetLevelNodes(0); ++n)
        catalog.MakeLeafNode(n, leaf.data());

    // The list names an item by folder and index. Once "Folder 5" is reversed, index 1 there gives
    // "File 89" instead of "File 0", and the leaves no longer agree with the keys in the index.
    std::vector<FakeDir::Item>& files = root.fItems[5].folder->fItems;
    std::reverse(files.begin(), files.end());
    long refused = 0;
    for (long n = 0; n < catalog.GetLevelNodes(0); ++n) {
        try {
            catalog.MakeLeafNode(n, leaf.data());
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), CBTree::kBadTreeErr);
            ++refused;
        }
    }
    // Just the leaves with records of that folder are affected, so the number of refusals is left
    // open.
    EXPECT_GT(refused, 0);
}

TEST(HFSPlusNames, MacNamesDecomposeAndExtentsFill) {
    ASSERT_TRUE(InitHFSPlusNameTransformer());
    const unsigned char name[] = "\004Caf\x8E"; // é in Mac Roman
    HFSUniStr255 uni;
    // Starts at a value other than the expected 0, to show that the call sets it.
    unsigned long encoding = 99;
    UniStrCopy(name, uni, encoding);
    EXPECT_EQ(encoding, 0u);
    // Four Mac Roman characters become five units, since HFS Plus stores the accented letter as a
    // plain e followed by a combining accent.
    ASSERT_EQ(uni.length, 5);
    EXPECT_EQ(uni.unicode[3], u'e');
    EXPECT_EQ(uni.unicode[4], 0x0301);
    HFSUniStr255 upper = {5, {u'C', u'A', u'F', u'E', 0x0301}};
    EXPECT_EQ(UniStrCmp(uni, upper), 0);

    UInt8 fork[80];
    // Start block 7, 3 blocks of 4096 bytes: the fork record holds the length 12288, the clump
    // size, the block total and then the first extent. The buffer is not cleared beforehand, so
    // the 0 at offset 24 has to come from the call; it marks the second extent as unused.
    HFSPlusMakeExtent(7, 3, 4096, fork);
    EXPECT_EQ(ReadBE64(fork), 3u * 4096);
    EXPECT_EQ(ReadBE32(fork + 8), 4096u);
    EXPECT_EQ(ReadBE32(fork + 12), 3u);
    EXPECT_EQ(ReadBE32(fork + 16), 7u);
    EXPECT_EQ(ReadBE32(fork + 20), 3u);
    EXPECT_EQ(ReadBE32(fork + 24), 0u);
}

} // namespace
