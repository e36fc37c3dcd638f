// Adds up a folder tree: the data and resource forks of its files, and how
// many files and folders it holds.
#pragma once

#include "src/foundation/files/FSObjectFunctor.h"
#include "src/foundation/core/Int64.h"

class DirectorySizeFunctor : public FSObjectFunctor {
public:
    DirectorySizeFunctor()
        : FSObjectFunctor(kFSCatInfoNodeFlags | kFSCatInfoDataSizes | kFSCatInfoRsrcSizes) {}
    // A folder is walked at once, depth first; never stops the walk.
    bool ObjectFound(const FSRef& ref, const FSCatalogInfo* info) override;

    Int64 fTotalBytes = 0;
    unsigned long fFileCount = 0;
    unsigned long fFolderCount = 0;
};
