#include "src/builders/desktop/CDTBTree.h"

#include "base/Endian.h"
#include "src/builders/hfs/CBTree.h"
#include "src/builders/desktop/cNodeLocker.h"
#include "src/foundation/core/Fail.h"

#include <memory>

namespace {

constexpr int kHeaderRecordSize = 106;
// Record 0 of a map node: from the descriptor to the offset table of its
// two entries (the record and the free space).
constexpr long kMapNodeRecordBytes = CDTBTree::kMapNodeBits / 8;

} // namespace

CDTBTree::~CDTBTree() { delete fHeader; }

tDTNode* CDTBTree::LoadNode(void*, long) { return nullptr; }

void CDTBTree::TreeInit() {
    TreeFinish();
    // Checked before it is kept: a tree that fails here gives its buffer
    // back while the subclass is still whole.
    auto header = std::make_unique<cNodeLocker>(this, 0);
    tDTNode* node = header->GetNode();
    if (!node || NodeKind(node) != CBTree::kHeaderNode) Fail(CBTree::kBadTreeErr);
    if (NumRecords(node) < 1 || RecordSize(node, 0) < kHeaderRecordSize) Fail(CBTree::kBadTreeErr);
    fHeader = header.release();
    fRootNode = ReadBE32(HeaderRecord() + CBTree::kHeaderRoot);
}

void CDTBTree::TreeFinish() {
    delete fHeader;
    fHeader = nullptr;
}

const UInt8* CDTBTree::HeaderRecord() {
    if (!fHeader) Fail(CBTree::kBadTreeErr);
    return Record(fHeader->GetNode(), 0);
}

UInt32 CDTBTree::GetFirstLeafNode() { return ReadBE32(HeaderRecord() + CBTree::kHeaderFirstLeaf); }

UInt32 CDTBTree::GetTotalNodes() { return ReadBE32(HeaderRecord() + CBTree::kHeaderTotalNodes); }

UInt8* CDTBTree::GetBitmap(long& bit) {
    if (bit < 0 || !fHeader) return nullptr;
    tDTNode* header = fHeader->GetNode();
    if (bit < kHeaderMapBits) {
        // The map is record 2 of the header node.
        if (NumRecords(header) < 3) return nullptr;
        if (bit / 8 >= RecordSize(header, 2)) return nullptr;
        return header->bytes + RecordOffset(header, 2);
    }
    bit -= kHeaderMapBits;
    if (bit >= kMapNodeBits) return nullptr;
    long mapNode = long(ForwardLink(header));
    if (mapNode == 0) return nullptr;
    // The header's own locker is permanent; the map node comes through the
    // tree's nodes directly, which stay where they are while the tree lives.
    tDTNode* map = LoadNode(nullptr, mapNode);
    if (!map || NodeKind(map) != CBTree::kMapNode) Fail(CBTree::kBadTreeErr);
    if (NumRecords(map) < 1 || RecordSize(map, 0) < kMapNodeRecordBytes) Fail(CBTree::kBadTreeErr);
    return map->bytes + RecordOffset(map, 0);
}

bool CDTBTree::NodeIsUsed(long node) {
    long bit = node;
    UInt8* map = GetBitmap(bit);
    if (!map) return true;
    return (map[bit >> 3] & (0x80 >> (bit & 7))) != 0;
}

UInt32 CDTBTree::ForwardLink(const tDTNode* node) { return ReadBE32(node->bytes + CBTree::kNodeForward); }

short CDTBTree::NumRecords(const tDTNode* node) {
    UInt16 count = ReadBE16(node->bytes + CBTree::kNodeRecords);
    // The offsets of count records and of the free space, below the records.
    if (CBTree::kNodeDescriptorSize + 2 * (long(count) + 1) > kNodeSize) Fail(CBTree::kBadTreeErr);
    return short(count);
}

long CDTBTree::RecordOffset(const tDTNode* node, short index) {
    short count = NumRecords(node);
    if (index < 0 || index > count) Fail(CBTree::kBadTreeErr);
    const long tableStart = kNodeSize - 2 * (long(count) + 1);
    long previous = CBTree::kNodeDescriptorSize;
    for (short i = 0; i <= index; ++i) {
        long offset = ReadBE16(node->bytes + kNodeSize - 2 * (i + 1));
        if (offset < previous || offset > tableStart) Fail(CBTree::kBadTreeErr);
        previous = offset;
    }
    return previous;
}

long CDTBTree::RecordSize(const tDTNode* node, short index) {
    if (index < 0 || index >= NumRecords(node)) Fail(CBTree::kBadTreeErr);
    return RecordOffset(node, short(index + 1)) - RecordOffset(node, index);
}
