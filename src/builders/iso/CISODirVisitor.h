// Walks the directories of an ISO tree. The default visit of a directory
// visits each of its entries in table order.
#pragma once

struct tISONode;
class CISODir;

class CISODirVisitor {
public:
    virtual ~CISODirVisitor() = default;
    virtual void Visit(CISODir& dir);
    virtual void Visit(CISODir& dir, long index, tISONode& node);
};
