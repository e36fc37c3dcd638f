// A B-tree built in one pass, bottom-up, from a sorted list of leaf records:
// the leaves are filled in order, then each index level is made from the
// first keys of the level below, and the whole tree is sized up front (levels,
// 20 spare nodes, map nodes), so it never splits a node or grows while filled.
//
// Node order: the header, the map nodes reserved for growth, the index levels
// from the root down, the leaves, then the spare nodes.
#pragma once

#include "src/builders/hfs/CBTree.h"

class CLeafNodeList;

class COptimizedBTree : public CBTree {
public:
    static constexpr int kMaxLevels = 10;
    static constexpr long kSpareNodes = 20;
    // Map nodes reserved beyond those the size needs, for later growth.
    static constexpr long kSpareMapNodes = 3;
    // Node sizes and maximum key lengths of the two formats.
    static constexpr UInt16 kHFSNodeSize = 512, kHFSPlusNodeSize = 4096;
    static constexpr UInt16 kHFSPlusMaxKeyLength = 516;

    COptimizedBTree();

    virtual void Resize(long nodes) = 0;
    virtual void ReadTreeIntoMemory() = 0;
    virtual void ReleaseTree() = 0;

    void CreateFromLeafNodeList(CLeafNodeList* list, bool isHFSPlus);

    long CalcNumLeafNodes(CLeafNodeList* list);
    // Writes the records into consecutive nodes from firstLeaf; the number of
    // nodes used.
    long FillLeafNodes(CLeafNodeList* list, long firstLeaf);

    long GetIndexLevels() const { return fLevels; }
    long GetRecordsPerIndexNode() const { return fRecordsPerIndexNode; }
    long GetLevelNodes(int level) const { return fLevelNodes[level]; }
    long GetLevelFirstNode(int level) const { return fLevelFirst[level]; }
    long GetReservedMapNodes() const { return fReservedMapNodes; }

protected:
    void PrepareNode(long node, SInt8 kind, UInt8 height, long back, long forward);
    // Appends a record at the node's free space; false when it does not fit.
    bool AppendRecord(long node, const UInt8* record, long length);
    void MakeIndexLevel(int level, UInt16 maxKeyLength, bool variableKeys);
    void CreateBitmap();
    void UpdateHeaderNode();

    long fTotalNodes = 0;
    UInt16 fLevels = 0;
    long fLevelNodes[kMaxLevels] = {};
    long fLevelFirst[kMaxLevels] = {};
    long fRecordsPerIndexNode = 0;
    long fReservedMapNodes = 0;
};
