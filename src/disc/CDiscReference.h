// A disc's link to a second disc of the same document whose size counts with
// its own. The base refers to no disc.
#pragma once

class CDisc;

class CDiscReference {
public:
    CDiscReference() = default;
    CDiscReference(const CDiscReference&) = delete;
    CDiscReference& operator=(const CDiscReference&) = delete;
    virtual ~CDiscReference() = default;

    virtual CDisc* GetDisc() { return nullptr; }
};
