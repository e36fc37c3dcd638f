// Adds up a folder tree like its base, optionally leaving out the files
// named ".DS_Store", which a comparison may be told to ignore.
#pragma once

#include "src/foundation/files/DirectorySizeFunctor.h"

class DirectorySizeFunctor1 : public DirectorySizeFunctor {
public:
    explicit DirectorySizeFunctor1(bool ignoreDSStore) : fIgnoreDSStore(ignoreDSStore) {}
    bool ObjectFound(const FSRef& ref, const FSCatalogInfo* info) override;

private:
    bool fIgnoreDSStore;
};
