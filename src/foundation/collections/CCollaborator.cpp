#include "src/foundation/collections/CCollaborator.h"

#include "src/foundation/collections/CPtrArray_CCollaborator.h"
#include "src/foundation/collections/CVoidPtrArrayIterator.h"

namespace {
// Links are few: the lists grow three at a time.
constexpr short kLinkBlockSize = 3;
} // namespace

CCollaborator::CCollaborator() = default;

CCollaborator::CCollaborator(const CCollaborator&) {}

// The walks go through registered iterators, so a neighbour that changes our
// lists from inside its own unhooking cannot make us skip or revisit anyone.
CCollaborator::~CCollaborator() {
    if (fDependents) {
        CVoidPtrArrayIterator walk(fDependents, 0);
        void* item;
        while (walk.Next(&item))
            static_cast<CCollaborator*>(item)->RemoveProvider(this);
        delete fDependents;
        fDependents = nullptr;
    }
    if (fProviders) {
        CVoidPtrArrayIterator walk(fProviders, 0);
        void* item;
        while (walk.Next(&item))
            static_cast<CCollaborator*>(item)->RemoveDependent(this);
        delete fProviders;
        fProviders = nullptr;
    }
}

CCollaborator* CCollaborator::Copy() {
    return new CCollaborator(*this);
}

void CCollaborator::DependUpon(CCollaborator* provider) {
    if (fProviders && fProviders->Includes(provider)) return;
    AddProvider(provider);
    provider->AddDependent(this);
}

void CCollaborator::CancelDependency(CCollaborator* provider) {
    RemoveProvider(provider);
    provider->RemoveDependent(this);
}

// A dependent may cancel its own or another's dependency from inside
// ProviderChanged: the iterator follows the list, and when the last dependent
// leaves and the list goes away the iterator is detached and the walk ends.
void CCollaborator::BroadcastChange(ChangeReason reason, void* info) {
    if (!fDependents) return;
    long zero = 0;
    if (!info) info = &zero;
    CVoidPtrArrayIterator walk(fDependents, 0);
    void* item;
    while (walk.Next(&item))
        static_cast<CCollaborator*>(item)->ProviderChanged(this, reason, info);
}

void CCollaborator::ProviderChanged(CCollaborator*, ChangeReason, void*) {}

void CCollaborator::AddDependent(CCollaborator* dependent) {
    AddTo(fDependents, dependent);
}

void CCollaborator::RemoveDependent(CCollaborator* dependent) {
    RemoveFrom(fDependents, dependent);
}

void CCollaborator::AddProvider(CCollaborator* provider) {
    AddTo(fProviders, provider);
}

void CCollaborator::RemoveProvider(CCollaborator* provider) {
    RemoveFrom(fProviders, provider);
}

void CCollaborator::AddTo(CPtrArray_CCollaborator*& list, CCollaborator* item) {
    if (list) {
        list->Add(item);
        return;
    }
    auto* created = new CPtrArray_CCollaborator(kLinkBlockSize);
    try {
        created->Add(item);
    } catch (...) {
        delete created;
        throw;
    }
    list = created;
}

// A collaborator without links holds no lists at all.
void CCollaborator::RemoveFrom(CPtrArray_CCollaborator*& list, CCollaborator* item) {
    if (!list) return;
    list->Remove(item);
    if (list->IsEmpty()) {
        CPtrArray_CCollaborator* empty = list;
        list = nullptr;
        delete empty;
    }
}
