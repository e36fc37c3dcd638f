/*
 * Lays out a complete catalog B-tree in one pass from a sorted list of leaf records. Counting or
 * planning the leaves fixes the size of each index level; the nodes are then placed as header, map
 * nodes, index levels from the root down, leaves and spare nodes. Leaves are either filled in
 * memory at once or planned by item number and made one by one in MakeLeafNode. Index levels are
 * built upward from the leaves, and the bitmap and header are finished last. Planned leaves need
 * the list to stay unchanged until they are made.
 */
#include "src/builders/hfs/COptimizedBTree.h"

#include "base/Endian.h"
#include "src/builders/hfs/CLeafNodeList.h"
#include "src/foundation/core/Fail.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Room for records in an empty node: the descriptor and the free-space offset.
long RecordRoom(UInt16 nodeSize) {
    // The descriptor takes 14 bytes and the offset of the free space 2.
    return long(nodeSize) - 16;
}

} // namespace

COptimizedBTree::COptimizedBTree() = default;

// Fills nodes in list order, charging a record its length plus 2 bytes for its offset. With
// 512-byte nodes the room is 496, so four 100-byte records take 408 and a fifth opens a new node.
// AppendRecordAt applies the same limit, which keeps this count in line with the nodes filled
// later. An empty list still gets one leaf.
long COptimizedBTree::CalcNumLeafNodes(CLeafNodeList* list) {
    long room = RecordRoom(fNodeSize), nodes = 1;
    for (long i = 1; i <= list->GetNumItems(); ++i) {
        tLeafNodeInfo item = list->GetItem(i);
        long length = list->GetCatalogRecordLength(&item, nullptr);
        if (room < length + 2) {
            ++nodes;
            room = RecordRoom(fNodeSize);
        }
        room -= length + 2;
    }
    return nodes;
}

// The same count as CalcNumLeafNodes, keeping where each leaf begins.
long COptimizedBTree::PlanLeafNodes(CLeafNodeList* list) {
    fLeafFirstItem.assign(1, 1);
    long room = RecordRoom(fNodeSize);
    for (long i = 1; i <= list->GetNumItems(); ++i) {
        tLeafNodeInfo item = list->GetItem(i);
        long length = list->GetCatalogRecordLength(&item, nullptr);
        // A record too large for an empty node could not be placed at all, so the plan stops here.
        if (length <= 0 || length > RecordRoom(fNodeSize) - 2) Fail(-50);
        if (room < length + 2) {
            fLeafFirstItem.push_back(UInt32(i));
            room = RecordRoom(fNodeSize);
        }
        room -= length + 2;
        // No record is built while planning, so the list is told of each item here.
        list->NoteRecord(&item);
    }
    // The closing entry lets leaf n run from its own entry up to the next. Nine 100-byte records
    // in 512-byte nodes give 1, 5, 9, 10, which is three leaves.
    fLeafFirstItem.push_back(UInt32(list->GetNumItems() + 1));
    return long(fLeafFirstItem.size()) - 1;
}

// Leaves made on write lie behind the other levels, so memory needs to reach just to the first
// leaf.
long COptimizedBTree::NodesToHold(long nodes) const {
    return fMadeFrom ? std::min(nodes, fLevelFirst[0]) : nodes;
}

// A hook that MakeLeafNode calls between building a record and storing it. An override must keep
// the key, which is compared with the previous record and the index, and cannot change the length.
void COptimizedBTree::FinishMadeRecord(const tLeafNodeInfo&, UInt8*) {}

// Returns a pointer into the node when it is in memory. Otherwise it builds the leaf's first
// record in scratch, so the key lasts until scratch is used again.
const UInt8* COptimizedBTree::FirstKeyOf(int level, long n, UInt8* scratch) {
    if (level > 0 || HoldsLeaves()) return GetRecord(fLevelFirst[level] + n, 0);
    tLeafNodeInfo item = fMadeFrom->GetItem(long(fLeafFirstItem[size_t(n)]));
    short length = 0;
    fMadeFrom->GetCatalogRecord(&item, scratch, &length);
    return scratch;
}

void COptimizedBTree::MakeLeafNode(long n, UInt8* out) {
    const long firstLeaf = fLevelFirst[0], leaves = fLevelNodes[0];
    if (HoldsLeaves() || n < 0 || n >= leaves) Fail(kBadTreeErr);
    PrepareNodeAt(out, kLeafNode, 1, n ? firstLeaf + n - 1 : 0, n + 1 < leaves ? firstLeaf + n + 1 : 0);
    std::vector<UInt8> record(fNodeSize);
    const UInt8* previous = nullptr;
    for (UInt32 i = fLeafFirstItem[size_t(n)]; i < fLeafFirstItem[size_t(n) + 1]; ++i) {
        tLeafNodeInfo item = fMadeFrom->GetItem(long(i));
        short length = 0;
        fMadeFrom->GetCatalogRecord(&item, record.data(), &length);
        FinishMadeRecord(item, record.data());
        // The tree's items were reordered or changed since the tree was
        // built: its index no longer finds the records.
        if (previous && CompareKey(previous, record.data()) > 0) Fail(kBadTreeErr);
        // Reads the free offset before appending, since the record will land there. previous must
        // point into the node because record is overwritten on the next round.
        const UInt16 at = ReadBE16(out + fNodeSize - 2 - 2 * ReadBE16(out + kNodeRecords));
        if (length <= 0 || !AppendRecordAt(out, record.data(), length)) Fail(kBadTreeErr);
        previous = out + at;
    }
    if (fLevels > 0) {
        // Finds the index entry for this leaf: with 11 records per index node, leaf 25 is record 3
        // of the third node. A different or absent first key means the list no longer matches the
        // index.
        const UInt8* indexKey = GetRecord(fLevelFirst[1] + n / fRecordsPerIndexNode, int(n % fRecordsPerIndexNode));
        if (!previous || CompareKey(indexKey, out + kNodeDescriptorSize) != 0) Fail(kBadTreeErr);
    }
}

void COptimizedBTree::PrepareNode(long node, SInt8 kind, UInt8 height, long back, long forward) {
    PrepareNodeAt(GetNodePtr(node), kind, height, back, forward);
}

void COptimizedBTree::PrepareNodeAt(UInt8* p, SInt8 kind, UInt8 height, long back, long forward) {
    std::memset(p, 0, fNodeSize);
    WriteBE32(p + kNodeForward, UInt32(forward));
    WriteBE32(p + kNodeBackward, UInt32(back));
    p[kNodeKind] = UInt8(kind);
    p[kNodeHeight] = height;
    // The last two bytes hold the offset of the first record, which in an empty node is also the
    // start of the free space.
    WriteBE16(p + fNodeSize - 2, kNodeDescriptorSize);
}

bool COptimizedBTree::AppendRecord(long node, const UInt8* record, long length) {
    return AppendRecordAt(GetNodePtr(node), record, length);
}

// Records grow from the front and their offsets from the back, with the last offset marking the
// free space. In a 512-byte node with four 100-byte records, the free space starts at 414 and the
// table would start at 500, so a fifth record ends at 514 and is refused. A refusal leaves the
// node as it was.
bool COptimizedBTree::AppendRecordAt(UInt8* p, const UInt8* record, long length) {
    UInt16 records = ReadBE16(p + kNodeRecords);
    UInt16 freeOffset = ReadBE16(p + fNodeSize - 2 - 2 * records);
    long tableStart = fNodeSize - 2 * (records + 2); // after one more offset
    if (freeOffset + length > tableStart) return false;
    std::memcpy(p + freeOffset, record, size_t(length));
    ++records;
    WriteBE16(p + kNodeRecords, records);
    WriteBE16(p + fNodeSize - 2 - 2 * records, UInt16(freeOffset + length));
    return true;
}

long COptimizedBTree::FillLeafNodes(CLeafNodeList* list, long firstLeaf) {
    std::vector<UInt8> record(fNodeSize);
    long node = firstLeaf;
    for (long i = 1; i <= list->GetNumItems(); ++i) {
        tLeafNodeInfo item = list->GetItem(i);
        short length = 0;
        list->GetCatalogRecord(&item, record.data(), &length);
        if (length <= 0 || length > RecordRoom(fNodeSize) - 2) Fail(-50);
        if (!AppendRecord(node, record.data(), length)) {
            // The length check above ensures that the record fits an empty node, so the second
            // attempt needs no check.
            ++node;
            AppendRecord(node, record.data(), length);
        }
    }
    return node - firstLeaf + 1;
}

// Each node of the level holds one record per node of the level below: that
// node's first key and its number.
void COptimizedBTree::MakeIndexLevel(int level, UInt16 maxKeyLength, bool variableKeys) {
    const long first = fLevelFirst[level], count = fLevelNodes[level];
    for (long n = 0; n < count; ++n)
        PrepareNode(first + n, kIndexNode, UInt8(level + 1), n ? first + n - 1 : 0,
                    n + 1 < count ? first + n + 1 : 0);

    std::vector<UInt8> record(fNodeSize), scratch(fNodeSize);
    long node = first, inNode = 0;
    for (long n = 0; n < fLevelNodes[level - 1]; ++n) {
        const long child = fLevelFirst[level - 1] + n;
        // The level below must be complete before its first keys are read, so levels are built
        // from 1 upward.
        const UInt8* key = FirstKeyOf(level - 1, n, scratch.data());
        long keyBytes;
        if (variableKeys) {
            keyBytes = 2 + ReadBE16(key);
            std::memcpy(record.data(), key, size_t(keyBytes));
        } else {
            // Fixed-length keys: the child's first key padded out to the
            // maximum, with the maximum as its length.
            keyBytes = (maxKeyLength + 2) & ~1;
            // The copy may take in bytes beyond a short key, which the memset below clears. With a
            // maximum of 37, a key of length 11 keeps its first 12 bytes and the other 26 of the
            // 38 become zero.
            std::memcpy(record.data(), key, size_t(keyBytes));
            record[0] = UInt8(maxKeyLength);
            std::memset(record.data() + 1 + key[0], 0, size_t(std::max<long>(0, keyBytes - 1 - key[0])));
        }
        WriteBE32(record.data() + keyBytes, UInt32(child));
        if (inNode == fRecordsPerIndexNode) {
            ++node;
            inNode = 0;
        }
        if (node >= first + count || !AppendRecord(node, record.data(), keyBytes + 4)) Fail(kBadTreeErr);
        ++inNode;
    }
}

void COptimizedBTree::CreateFromLeafNodeList(CLeafNodeList* list, bool isHFSPlus, Leaves leaves) {
    // NodesToHold and FirstKeyOf go by fMadeFrom, so a list from an earlier build is dropped
    // before the new layout is worked out.
    fMadeFrom = nullptr;
    fLeafFirstItem.clear();
    const UInt16 maxKeyLength = isHFSPlus ? kHFSPlusMaxKeyLength : UInt16(list->GetKeyLen());
    if (isHFSPlus)
        CreateNew(2, kHFSPlusNodeSize, maxKeyLength, kBigKeysMask | kVariableIndexKeysMask);
    else
        CreateNew(2, kHFSNodeSize, maxKeyLength, 0);

    const long leafNodes = leaves == Leaves::kHeld ? CalcNumLeafNodes(list) : PlanLeafNodes(list);
    const long k = (list->GetKeyLen() + 1 + 1) & ~1L;
    // An index record is the longest key, 4 bytes of child number and 2 of offset. A key length of
    // 37 gives k = 38, and 496 / 44 = 11 records per 512-byte node. Variable keys are no longer
    // than this, so the planned number fits.
    fRecordsPerIndexNode = RecordRoom(fNodeSize) / (k + 6);

    fLevels = 0;
    fLevelNodes[0] = leafNodes;
    long total = 1 + leafNodes;
    while (fLevelNodes[fLevels] > 1) {
        if (fLevels + 1 >= kMaxLevels) Fail(kBadTreeErr);
        // Rounds up: at 11 records per node, 25 leaves need 3 index nodes, and those need 1 root,
        // which ends the loop.
        fLevelNodes[fLevels + 1] = (fLevelNodes[fLevels] + fRecordsPerIndexNode - 1) / fRecordsPerIndexNode;
        ++fLevels;
        total += fLevelNodes[fLevels];
    }
    total += kSpareNodes;
    // The map nodes are counted before they join the total themselves; the spare ones cover the
    // growth they cause.
    fReservedMapNodes = CalculateNumMapNodes(total) + kSpareMapNodes;
    total += fReservedMapNodes;
    fTotalNodes = total;

    long next = fReservedMapNodes + 1;
    // Places the root right behind the map nodes and the leaves last, as UpdateHeaderNode and
    // NodesToHold expect.
    for (int level = fLevels; level >= 0; --level) {
        fLevelFirst[level] = next;
        next += fLevelNodes[level];
    }

    if (leaves == Leaves::kMadeOnWrite) fMadeFrom = list;
    Resize(total);
    WriteBE32(GetBTreeHeader() + kHeaderTotalNodes, UInt32(total));

    const long firstLeaf = fLevelFirst[0];
    WriteBE32(GetBTreeHeader() + kHeaderFirstLeaf, UInt32(firstLeaf));
    WriteBE32(GetBTreeHeader() + kHeaderLastLeaf, UInt32(firstLeaf + leafNodes - 1));
    if (HoldsLeaves()) {
        for (long n = 0; n < leafNodes; ++n)
            PrepareNode(firstLeaf + n, kLeafNode, 1, n ? firstLeaf + n - 1 : 0,
                        n + 1 < leafNodes ? firstLeaf + n + 1 : 0);
        ReadTreeIntoMemory();
        long filled;
        try {
            filled = FillLeafNodes(list, firstLeaf);
        } catch (...) {
            ReleaseTree();
            throw;
        }
        ReleaseTree();
        // Differs when the records written did not have the lengths counted earlier, in which case
        // the sibling links would be wrong.
        if (filled != leafNodes) Fail(-50);
    }

    for (int level = 1; level <= fLevels; ++level)
        MakeIndexLevel(level, maxKeyLength, isHFSPlus);

    CreateBitmap();
    UpdateHeaderNode();
    WriteBE32(GetBTreeHeader() + kHeaderLeafRecords, UInt32(list->GetNumItems()));
}

// Marks every node but the spare ones used, and makes the reserved map nodes,
// linking those that the total needs into the chain from the header.
void COptimizedBTree::CreateBitmap() {
    UInt8* headerMap = GetNodePtr(0) + kMapRecordOffset;
    const long headerBits = HeaderMapBits(), nodeBits = MapNodeBits();
    std::memset(headerMap, 0, size_t(headerBits / 8));
    // The spare nodes are the last ones in the tree, so leaving them out of the count leaves their
    // bits clear.
    long toSet = fTotalNodes - kSpareNodes;
    long setHere = std::min(toSet, headerBits);
    for (long n = 0; n < setHere; ++n)
        headerMap[n >> 3] |= UInt8(0x80 >> (n & 7));
    toSet -= setHere;
    long covered = headerBits;

    long previous = 0;
    for (long i = 1; i <= fReservedMapNodes; ++i) {
        PrepareNode(i, kMapNode, 0, i - 1, 0);
        UInt8* node = GetNodePtr(i);
        WriteBE16(node + kNodeRecords, 1);
        // The map is one record, from the end of the descriptor to 6 bytes before the node's end;
        // this offset closes it.
        WriteBE16(node + fNodeSize - 4, UInt16(fNodeSize - 6));
        // Linking goes by the total, spare nodes included, because free nodes need a bit too.
        if (covered < fTotalNodes) {
            WriteBE32(GetNodePtr(previous) + kNodeForward, UInt32(i));
            previous = i;
            covered += nodeBits;
        }
        long bits = std::min(toSet, nodeBits);
        for (long n = 0; n < bits; ++n)
            node[kNodeDescriptorSize + (n >> 3)] |= UInt8(0x80 >> (n & 7));
        toSet -= bits;
    }
    if (toSet > 0 || fLevelFirst[fLevels] != fReservedMapNodes + 1) Fail(kBadTreeErr);
}

// Runs after CreateBitmap, which marks the reserved map nodes used; the ones not needed are freed
// again here. With 3 reserved and 2 needed, node 3 is cleared and counted with the spare nodes.
void COptimizedBTree::UpdateHeaderNode() {
    fRoot = fReservedMapNodes + 1;
    UInt8* header = GetBTreeHeader();
    // A tree with a single leaf has no index level and a depth of 1.
    WriteBE16(header + kHeaderDepth, UInt16(fLevels + 1));
    WriteBE32(header + kHeaderRoot, UInt32(fRoot));
    WriteBE32(header + kHeaderTotalNodes, UInt32(fTotalNodes));
    const long needed = CalculateNumMapNodes(fTotalNodes);
    const long unused = fReservedMapNodes - needed;
    if (unused < 0 || unused > kSpareMapNodes) Fail(kBadTreeErr);
    WriteBE32(header + kHeaderFreeNodes, UInt32(unused + kSpareNodes));
    for (long i = needed + 1; i <= fReservedMapNodes; ++i)
        SetNodeIsUsed(i, false);
}
