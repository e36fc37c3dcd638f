// The order in which a rebuilt volume writes its files: one item per file
// (its folder and index) or per run of empty allocation blocks (no folder,
// the count in place of the index), each with its order key.
#pragma once

#include "src/builders/CBBArray.h"

class CCatalogFile;
class CHFSDir;
class CHFSRootDir;
class CProgressIndicator;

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
    // Every file of the tree, in order of position.
    void CreateLayout(CHFSRootDir* root, long count, CProgressIndicator* progress);
    // Places each file's forks in the catalog, one after the other from
    // allocation block start; answers the first block after the last fork.
    // A failure of the catalog (-43 for a file it lacks) is thrown.
    long ApplyLayout(CCatalogFile* catalog, long start, long blockSize);
};
