// A B-tree of fixed-size nodes in the HFS and HFS Plus layout: nodes by
// number, the header node and its node bitmap, and key search. Subclasses keep
// the nodes and order the keys.
//
// Node layout: a 14-byte descriptor (forward link, backward link, kind,
// height, record count), the records packed from byte 14, and from the node's
// end backwards the table of record offsets followed by the offset of the free
// space. All numbers are big-endian.
#pragma once

#include "base/MacTypes.h"

struct tLeafNodeInfo;

class CBTree {
public:
    // Node kinds.
    static constexpr SInt8 kLeafNode = -1, kIndexNode = 0, kHeaderNode = 1, kMapNode = 2;
    // Descriptor fields.
    static constexpr int kNodeForward = 0, kNodeBackward = 4, kNodeKind = 8, kNodeHeight = 9,
                         kNodeRecords = 10;
    static constexpr int kNodeDescriptorSize = 14;
    // Header record fields (the record starts at byte 14 of node 0).
    static constexpr int kHeaderDepth = 0, kHeaderRoot = 2, kHeaderLeafRecords = 6, kHeaderFirstLeaf = 10,
                         kHeaderLastLeaf = 14, kHeaderNodeSize = 18, kHeaderMaxKeyLength = 20,
                         kHeaderTotalNodes = 22, kHeaderFreeNodes = 26, kHeaderClumpSize = 32,
                         kHeaderTreeType = 36, kHeaderKeyCompareType = 37, kHeaderAttributes = 38;
    // Attribute bits.
    static constexpr UInt32 kBigKeysMask = 2, kVariableIndexKeysMask = 4;
    // The header node's user-data and map records.
    static constexpr int kUserDataRecordOffset = 120, kMapRecordOffset = 248;
    static constexpr int kMaxPathDepth = 10;
    // The tree is not as it was built.
    static constexpr OSErr kBadTreeErr = -26200;

    CBTree();
    virtual ~CBTree();
    CBTree(const CBTree&) = delete;
    CBTree& operator=(const CBTree&) = delete;

    // Allocates nodes nodes and writes the header node of an empty tree.
    virtual void CreateNew(long nodes, UInt16 nodeSize, UInt16 maxKeyLength, UInt32 attributes);
    // The tree is built whole and takes no insertions: -48 when the key is
    // there already, else -50.
    virtual OSErr InsertData(const void* key, const char* data, UInt16 length);

    // Order of two leaf records' names (negative, 0, positive).
    virtual int CompareName(tLeafNodeInfo* a, tLeafNodeInfo* b) = 0;
    virtual UInt8* GetNodePtr(long node) = 0;
    virtual void AllocateNodes(long nodes) = 0;
    // Order of two keys as stored (negative, 0, positive).
    virtual int CompareKey(const void* a, const void* b) = 0;

    UInt16 RecordOffset(long node, int index);
    UInt8* GetRecord(long node, int index);

    UInt8* GetBTreeHeader();
    long GetNumNodes();
    UInt16 NodeSize() const { return fNodeSize; }
    long GetSize();

    // The record's data (just after its key), or null when the key is absent.
    UInt8* FindData(const void* key);

    // Map nodes needed beyond the header's map record to cover nodes nodes,
    // counting the map nodes themselves.
    long CalculateNumMapNodes(long nodes) const;
    // Links and marks the map nodes that the current total needs; each must be
    // a map node already in place.
    void CheckMapNodes();

    // The map record that holds node's bit; node becomes the bit's index there.
    UInt8* GetBitmap(long& node);
    void SetNodeIsUsed(long node, bool used);
    bool NodeIsUsed(long node);

protected:
    // Node bits the header's map record holds.
    long HeaderMapBits() const { return (fNodeSize - 256) * 8; }
    // Node bits a map node holds.
    long MapNodeBits() const { return (fNodeSize - 20) * 8; }
    void AddFreeNodes(long delta);

    UInt8* SearchNode(long node, const void* key);
    UInt8* SearchIndexNode(long node, const void* key);
    UInt8* SearchLeafNode(long node, const void* key);
    int FirstRecordAbove(long node, int records, const void* key, bool orEqual);
    // The data of a record: after its key and the key's length field.
    UInt8* RecordData(UInt8* record) const;

    long fPath[kMaxPathDepth] = {};
    UInt16 fPathDepth = 0;
    UInt16 fLeafRecord = 0;
    long fRoot = 0;
    UInt16 fNodeSize = 0;
    UInt8 fBigKeys = 0;
};
