/*
 * Builds the header node of an empty B-tree, searches the tree by key and keeps the bitmap of used
 * nodes. Subclasses supply node memory and key order; this code works on raw big-endian bytes
 * through GetNodePtr. A search goes down from fRoot, recording the nodes visited in fPath and a
 * matching leaf record in fLeafRecord. Bitmap access starts in the header node and follows forward
 * links through the map nodes, so CheckMapNodes must link these before nodes beyond the header's
 * map are marked.
 */
#include "src/builders/hfs/CBTree.h"

#include "base/Endian.h"
#include "src/foundation/core/Fail.h"

#include <cstring>

CBTree::CBTree() = default;
CBTree::~CBTree() = default;

void CBTree::CreateNew(long nodes, UInt16 nodeSize, UInt16 maxKeyLength, UInt32 attributes) {
    fNodeSize = nodeSize;
    fBigKeys = (attributes & kBigKeysMask) ? 1 : 0;
    AllocateNodes(nodes);
    UInt8* node = GetNodePtr(0);
    std::memset(node, 0, nodeSize);
    node[kNodeKind] = UInt8(kHeaderNode);
    WriteBE16(node + kNodeRecords, 3);
    UInt8* header = node + kNodeDescriptorSize;
    WriteBE16(header + kHeaderNodeSize, nodeSize);
    WriteBE16(header + kHeaderMaxKeyLength, maxKeyLength);
    WriteBE32(header + kHeaderTotalNodes, UInt32(nodes));
    WriteBE32(header + kHeaderFreeNodes, UInt32(nodes - 1));
    WriteBE32(header + kHeaderAttributes, attributes);
    WriteBE16(node + nodeSize - 2, kNodeDescriptorSize);
    WriteBE16(node + nodeSize - 4, kUserDataRecordOffset);
    WriteBE16(node + nodeSize - 6, kMapRecordOffset);
    // The fourth offset is that of the free space. The map record ends where this 8-byte table
    // begins, so no space is free.
    WriteBE16(node + nodeSize - 8, UInt16(nodeSize - 8));
    node[kMapRecordOffset] = 0x80; // the header node itself
    fRoot = 0;
}

OSErr CBTree::InsertData(const void* key, const char*, UInt16) {
    return FindData(key) ? -48 : -50;
}

UInt16 CBTree::RecordOffset(long node, int index) {
    return ReadBE16(GetNodePtr(node) + fNodeSize - 2 - 2 * index);
}

UInt8* CBTree::GetRecord(long node, int index) {
    return GetNodePtr(node) + RecordOffset(node, index);
}

UInt8* CBTree::GetBTreeHeader() {
    return GetNodePtr(0) + kNodeDescriptorSize;
}

long CBTree::GetNumNodes() {
    return long(ReadBE32(GetBTreeHeader() + kHeaderTotalNodes));
}

long CBTree::GetSize() {
    return long(fNodeSize) * GetNumNodes();
}

void CBTree::AddFreeNodes(long delta) {
    UInt8* header = GetBTreeHeader();
    WriteBE32(header + kHeaderFreeNodes, UInt32(long(ReadBE32(header + kHeaderFreeNodes)) + delta));
}

UInt8* CBTree::FindData(const void* key) {
    fPathDepth = 0;
    fLeafRecord = 0;
    return SearchNode(fRoot, key);
}

UInt8* CBTree::SearchNode(long node, const void* key) {
    if (node == 0) return nullptr;
    // Bounds the recursion as well as fPath: links that form a loop end in a failure at the
    // eleventh node.
    if (fPathDepth >= kMaxPathDepth) Fail(kBadTreeErr);
    fPath[fPathDepth++] = node;
    SInt8 kind = SInt8(GetNodePtr(node)[kNodeKind]);
    if (kind == kIndexNode) return SearchIndexNode(node, key);
    if (kind == kLeafNode) return SearchLeafNode(node, key);
    Fail(kBadTreeErr);
}

UInt8* CBTree::RecordData(UInt8* record) const {
    if (fBigKeys) return record + 2 + ReadBE16(record);
    // Small keys have a one-byte length, and the data begins at an even offset: key lengths 6 and
    // 7 both give 8.
    return record + ((record[0] + 2) & ~1);
}

// The child of the last record whose key is not greater than the search key;
// the first child when the search key is smaller than all. A node's records
// are in key order, so both searches halve.
UInt8* CBTree::SearchIndexNode(long node, const void* key) {
    UInt16 records = ReadBE16(GetNodePtr(node) + kNodeRecords);
    if (records == 0) Fail(kBadTreeErr);
    int above = FirstRecordAbove(node, records, key, false);
    // With keys 10, 20, 30 a search for 25 finds 30 above and takes the child of 20. A search for
    // 5 takes the first child.
    int chosen = above > 0 ? above - 1 : 0;
    return SearchNode(long(ReadBE32(RecordData(GetRecord(node, chosen)))), key);
}

UInt8* CBTree::SearchLeafNode(long node, const void* key) {
    UInt16 records = ReadBE16(GetNodePtr(node) + kNodeRecords);
    int i = FirstRecordAbove(node, records, key, true);
    if (i == records) return nullptr;
    UInt8* record = GetRecord(node, i);
    // The record found may have a greater key, so equality is still to be tested.
    if (CompareKey(record, key) != 0) return nullptr;
    fLeafRecord = UInt16(i);
    return RecordData(record);
}

// The first record whose key is greater than the search key (orEqual: not
// less than it); records when there is none.
int CBTree::FirstRecordAbove(long node, int records, const void* key, bool orEqual) {
    // Records before low are ruled out, and those from high on qualify. For keys 10, 20, 30 and a
    // search for 20, the result is 1 with orEqual and 2 without.
    int low = 0, high = records;
    while (low < high) {
        int middle = low + (high - low) / 2;
        int order = CompareKey(GetRecord(node, middle), key);
        if (order > 0 || (orEqual && order == 0))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

long CBTree::CalculateNumMapNodes(long nodes) const {
    const long headerBits = HeaderMapBits(), nodeBits = MapNodeBits();
    long mapNodes = 0;
    // Map nodes need bits themselves, so the count is repeated until it settles. With 512-byte
    // nodes the header covers 2048 and a map node 3936: 5984 nodes first ask for 1 map node, but
    // the 5985th bit then asks for a second.
    for (;;) {
        long uncovered = nodes + mapNodes - headerBits;
        long needed = uncovered > 0 ? (uncovered + nodeBits - 1) / nodeBits : 0;
        if (needed <= mapNodes) return mapNodes;
        mapNodes = needed;
    }
}

void CBTree::CheckMapNodes() {
    long mapNodes = CalculateNumMapNodes(GetNumNodes());
    for (long i = 0; i < mapNodes; ++i) {
        UInt8* node = GetNodePtr(i);
        // A link already present is left alone, so a second call does not lower the free count
        // again. Map nodes are expected at numbers 1, 2 and so on, straight after the header.
        if (ReadBE32(node + kNodeForward) == 0) {
            WriteBE32(node + kNodeForward, UInt32(i + 1));
            SetNodeIsUsed(i + 1, true);
            AddFreeNodes(-1);
        }
        UInt8* next = GetNodePtr(i + 1);
        if (SInt8(next[kNodeKind]) != kMapNode || ReadBE32(next + kNodeBackward) != UInt32(i))
            Fail(kBadTreeErr);
    }
}

UInt8* CBTree::GetBitmap(long& node) {
    long mapNode = 0;
    UInt8* map = GetNodePtr(0) + kMapRecordOffset;
    long bits = HeaderMapBits();
    // With 512-byte nodes, node 5000 becomes 5000 - 2048 = 2952, which lies in the first map node.
    // Each step lowers node, so even circular links cannot keep this going.
    while (node >= bits) {
        node -= bits;
        mapNode = long(ReadBE32(GetNodePtr(mapNode) + kNodeForward));
        if (mapNode == 0 || mapNode >= GetNumNodes()) Fail(kBadTreeErr);
        UInt8* next = GetNodePtr(mapNode);
        if (SInt8(next[kNodeKind]) != kMapNode) Fail(kBadTreeErr);
        map = next + kNodeDescriptorSize;
        bits = MapNodeBits();
    }
    return map;
}

void CBTree::SetNodeIsUsed(long node, bool used) {
    UInt8* map = GetBitmap(node);
    // Bits run from the high end of each byte: index 2952 is byte 369, mask 0x80. GetBitmap has
    // already changed node to that index.
    UInt8 bit = UInt8(0x80 >> (node & 7));
    if (used)
        map[node >> 3] |= bit;
    else
        map[node >> 3] &= UInt8(~bit);
}

bool CBTree::NodeIsUsed(long node) {
    UInt8* map = GetBitmap(node);
    return (map[node >> 3] & (0x80 >> (node & 7))) != 0;
}
