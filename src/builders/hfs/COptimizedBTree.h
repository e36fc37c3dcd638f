// A B-tree built in one pass, bottom-up, from a sorted list of leaf records:
// the leaves are filled in order, then each index level is made from the
// first keys of the level below, and the whole tree is sized up front (levels,
// 20 spare nodes, map nodes), so it never splits a node or grows while filled.
//
// Node order: the header, the map nodes reserved for growth, the index levels
// from the root down, the leaves, then the spare nodes.
//
// The leaves of a big catalog take most of its size; a tree may leave them
// out of memory and make each one again from the list when it is written
// (MakeLeafNode): then only the nodes before the leaves are held.
#pragma once

#include "src/builders/hfs/CBTree.h"

#include <vector>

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

    enum class Leaves { kHeld, kMadeOnWrite };
    // With kMadeOnWrite the list must stay as it is, and alive, for as long
    // as leaves are made from it.
    void CreateFromLeafNodeList(CLeafNodeList* list, bool isHFSPlus, Leaves leaves = Leaves::kHeld);

    long CalcNumLeafNodes(CLeafNodeList* list);
    // Writes the records into consecutive nodes from firstLeaf; the number of
    // nodes used.
    long FillLeafNodes(CLeafNodeList* list, long firstLeaf);

    long GetIndexLevels() const { return fLevels; }
    long GetRecordsPerIndexNode() const { return fRecordsPerIndexNode; }
    long GetLevelNodes(int level) const { return fLevelNodes[level]; }
    long GetLevelFirstNode(int level) const { return fLevelFirst[level]; }
    long GetReservedMapNodes() const { return fReservedMapNodes; }

    bool HoldsLeaves() const { return fMadeFrom == nullptr; }
    // Makes leaf n (0: the first) of a tree whose leaves are not held into
    // out, one node's bytes, as it would have been held. The records must
    // come out in the order and the places the tree was built with, else
    // kBadTreeErr.
    void MakeLeafNode(long n, UInt8* out);

protected:
    // The nodes of a tree of nodes nodes that are held in memory: all, or
    // those before the leaves.
    long NodesToHold(long nodes) const;
    // Gives a record made for a leaf not held its last touches (where the
    // forks lie) before it goes into its node.
    virtual void FinishMadeRecord(const tLeafNodeInfo& item, UInt8* record);

    void PrepareNode(long node, SInt8 kind, UInt8 height, long back, long forward);
    void PrepareNodeAt(UInt8* node, SInt8 kind, UInt8 height, long back, long forward);
    // Appends a record at the node's free space; false when it does not fit.
    bool AppendRecord(long node, const UInt8* record, long length);
    bool AppendRecordAt(UInt8* node, const UInt8* record, long length);
    void MakeIndexLevel(int level, UInt16 maxKeyLength, bool variableKeys);
    void CreateBitmap();
    void UpdateHeaderNode();
    // The first key of node n of the level, made into scratch when the node
    // is a leaf not held.
    const UInt8* FirstKeyOf(int level, long n, UInt8* scratch);
    // Finds where each leaf begins in the list, and lets the list note what
    // its records note in the tree; the number of leaves.
    long PlanLeafNodes(CLeafNodeList* list);

    long fTotalNodes = 0;
    UInt16 fLevels = 0;
    long fLevelNodes[kMaxLevels] = {};
    long fLevelFirst[kMaxLevels] = {};
    long fRecordsPerIndexNode = 0;
    long fReservedMapNodes = 0;

private:
    CLeafNodeList* fMadeFrom = nullptr;
    // The list index of each leaf's first record, and one past the last.
    std::vector<UInt32> fLeafFirstItem;
};
