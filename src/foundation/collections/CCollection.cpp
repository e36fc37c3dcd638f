/*
 * Holds the count containers share; emptiness asks the virtual GetNumItems, so an override that
 * counts differently decides both.
 */
#include "src/foundation/collections/CCollection.h"

CCollection::CCollection(const CCollection& other) : CCollaborator(other), fNumItems(other.fNumItems) {}

CCollection* CCollection::Copy() {
    return new CCollection(*this);
}

long CCollection::GetNumItems() const {
    return fNumItems;
}

bool CCollection::IsEmpty() const {
    return GetNumItems() == 0;
}
