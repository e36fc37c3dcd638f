// The base of the framework's containers: a collaborator that counts items.
#pragma once

#include "src/foundation/collections/CCollaborator.h"

class CCollection : public CCollaborator {
public:
    CCollection() = default;
    // Same count, no links.
    CCollection(const CCollection& other);

    CCollection* Copy() override;
    virtual long GetNumItems() const;
    virtual bool IsEmpty() const;

protected:
    long fNumItems = 0;
};
