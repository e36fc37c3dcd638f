// The root of the dependency mechanism. A collaborator knows the objects it
// depends on (its providers) and the objects that depend on it (its
// dependents). A change is broadcast to every dependent as a four-character
// reason and a pointer to reason-specific information; deleting either side
// unhooks both, so no link ever dangles.
//
// Information pointers never arrive null: a broadcaster that passes none
// sends a pointer to a zero. Index notices ('ARR0', 'ARR1', 'ARR4', 'RUN0',
// 'RUN1') point at a long; 'ARR2' points at two longs, from and to.
//
// Collaborators carry no locking: one thread at a time uses a collaborator
// and everything linked to it.
#pragma once

template <class T> class TPtrArray;
class CCollaborator;
using CPtrArray_CCollaborator = TPtrArray<CCollaborator>;

using ChangeReason = long;

class CCollaborator {
public:
    CCollaborator();
    // A copy starts without links.
    CCollaborator(const CCollaborator& other);
    CCollaborator& operator=(const CCollaborator&) = delete;
    virtual ~CCollaborator();

    virtual CCollaborator* Copy();
    // Does nothing when the provider is already one of ours.
    virtual void DependUpon(CCollaborator* provider);
    virtual void CancelDependency(CCollaborator* provider);
    virtual void BroadcastChange(ChangeReason reason, void* info);
    // The reaction of a dependent to a provider's change; nothing here.
    virtual void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info);
    // These four keep one side of a link; they do not test for duplicates.
    virtual void AddDependent(CCollaborator* dependent);
    virtual void RemoveDependent(CCollaborator* dependent);
    virtual void AddProvider(CCollaborator* provider);
    virtual void RemoveProvider(CCollaborator* provider);

    // The lists, null while empty; the collaborator does not own their items.
    CPtrArray_CCollaborator* GetProviders() const { return fProviders; }
    CPtrArray_CCollaborator* GetDependents() const { return fDependents; }

private:
    static void AddTo(CPtrArray_CCollaborator*& list, CCollaborator* item);
    static void RemoveFrom(CPtrArray_CCollaborator*& list, CCollaborator* item);

    CPtrArray_CCollaborator* fProviders = nullptr;
    CPtrArray_CCollaborator* fDependents = nullptr;
};
