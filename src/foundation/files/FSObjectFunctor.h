// The callback object of a folder walk: told of each item with the catalog
// information it asks for.
#pragma once

#include "files/Files.h"

class FSObjectFunctor {
public:
    explicit FSObjectFunctor(unsigned long whichInfo) : fWhichInfo(whichInfo) {}
    virtual ~FSObjectFunctor() = default;
    // True stops the walk of the current folder.
    virtual bool ObjectFound(const FSRef& ref, const FSCatalogInfo* info) = 0;
    virtual unsigned long WhichInfo() const { return fWhichInfo; }

protected:
    unsigned long fWhichInfo;
};
