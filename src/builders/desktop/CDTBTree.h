// The reader of a desktop database, the Finder's B-tree of 512-byte nodes in
// the HFS layout. Subclasses say where the nodes come from: a node is asked
// for with a buffer taken from NewNodeBuffer and given back through
// DisposeNodeBuffer.
//
// The file is outside input: every node number is checked against the nodes
// there are, and a node's record count and offsets against the node before
// a record is used; a damaged tree raises -26200.
#pragma once

#include "base/MacTypes.h"
#include "src/builders/desktop/tDTNode.h"

class cNodeLocker;

class CDTBTree {
public:
    static constexpr long kNodeSize = 512;
    // Node bitmap: the header's map record holds the first 2048 bits, the
    // first map node the next 3936.
    static constexpr long kHeaderMapBits = 2048;
    static constexpr long kMapNodeBits = 3936;
    // Counts that do not add up.
    static constexpr OSErr kInconsistentErr = -3;

    CDTBTree() = default;
    virtual ~CDTBTree();
    CDTBTree(const CDTBTree&) = delete;
    CDTBTree& operator=(const CDTBTree&) = delete;

    // The base has no nodes: it gives no buffer and no node.
    virtual void* NewNodeBuffer() { return nullptr; }
    virtual tDTNode* LoadNode(void* buffer, long node);
    virtual void DisposeNodeBuffer(void*) {}
    // The number of whole nodes there are; node numbers at or above it are
    // refused.
    virtual long GetNumNodes() const { return 0; }

    // Binds the permanent locker of the header node and reads the root node
    // number; -26200 when the header node is not one.
    void TreeInit();
    void TreeFinish();

    // The byte array holding bit (a node number), with bit made relative to
    // it; null when the bitmap does not reach that far.
    UInt8* GetBitmap(long& bit);
    // Nodes the bitmap does not cover count as used, so that nothing of them
    // is taken for free space.
    bool NodeIsUsed(long node);

    // The header record of node 0 and its fields.
    const UInt8* HeaderRecord();
    UInt32 GetRootNode() const { return fRootNode; }
    UInt32 GetFirstLeafNode();
    UInt32 GetTotalNodes();

    // ---- node accessors, each checking what it reads
    static SInt8 NodeKind(const tDTNode* node) { return SInt8(node->bytes[8]); }
    static UInt32 ForwardLink(const tDTNode* node);
    // The record count, -26200 when the offset table would not fit.
    static short NumRecords(const tDTNode* node);
    // The offset of record index (0 to count; count gives the free space),
    // -26200 unless the offsets up to it ascend inside the node's records
    // area.
    static long RecordOffset(const tDTNode* node, short index);
    static long RecordSize(const tDTNode* node, short index);
    static const UInt8* Record(const tDTNode* node, short index) { return node->bytes + RecordOffset(node, index); }

protected:
    UInt32 fReserved = 0;
    UInt32 fRootNode = 0;
    cNodeLocker* fHeader = nullptr;
};
