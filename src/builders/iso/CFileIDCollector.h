// Collects the catalog IDs of the files of a tree that refer to items of one
// volume.
#pragma once

#include "src/builders/iso/CISODirVisitor.h"

class CArray;

class CFileIDCollector : public CISODirVisitor {
public:
    // The array holds 32-bit catalog IDs; not owned.
    CFileIDCollector(CArray& ids, short volume) : fIDs(ids), fVolume(volume) {}
    using CISODirVisitor::Visit;
    void Visit(CISODir& dir, long index, tISONode& node) override;

private:
    CArray& fIDs;
    short fVolume;
};
