// The order in which a rebuilt volume writes its files: one item per file
// (its folder and index) or per run of empty allocation blocks (no folder,
// the count in place of the index), each with its order key.
#pragma once

#include "src/builders/CBBArray.h"

class CHFSDir;

struct tHFSLayoutItem {
    CHFSDir* folder; // null for a run of empty allocation blocks
    long index;      // the file's index, or the run's block count
    long position;   // the order key
};

class CHFSLayout : public CBBArray {
public:
    static constexpr short kBlockSize = 10;

    CHFSLayout() : CBBArray(sizeof(tHFSLayoutItem), kBlockSize) {}

    // Appends the file; a position of 0 becomes its number in the list.
    void AddNode(CHFSDir* folder, long index, long position);
    tHFSLayoutItem GetItem(long index) const;
    // By ascending position, files of equal position in the order added.
    void SortByPosition();
};
