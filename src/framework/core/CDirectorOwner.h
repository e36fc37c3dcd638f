// A bureaucrat that keeps a list of directors and tells them of activation,
// suspend, resume, close and quit. The application and every director are
// owners, so the directors form a tree under the application.
#pragma once

#include "src/foundation/collections/TPtrArray.h"
#include "src/framework/core/CBureaucrat.h"

#include <vector>

class CDirector;
using CPtrArray_CDirector = TOwningPtrArray<CDirector>;

class CDirectorOwner : public CBureaucrat {
public:
    explicit CDirectorOwner(CBureaucrat* owner = nullptr);
    // Deletes the directors still in the list.
    ~CDirectorOwner() override;

    void IDirectorOwner(CBureaucrat* owner) { IBureaucrat(owner); }

    virtual void AddDirector(CDirector* director);
    // The list goes when its last director does.
    virtual void RemoveDirector(CDirector* director);
    // Brings the director to the front of the list; the owner is active.
    virtual void ActivateDirector(CDirector* director);
    virtual void DeactivateDirector(CDirector* director);
    virtual void Suspend();
    virtual void Resume();
    virtual bool IsActive() const { return fActive; }
    virtual void PokeActive(bool active) { fActive = active; }
    // Close(true).
    virtual bool Quit();
    // Closes the directors front first; false at the first that refuses.
    // One that agrees but stays in the list is asked once.
    virtual bool Close(bool quitting);

    // Null while the owner has no director; the front is the one activated last.
    CPtrArray_CDirector* GetDirectors() const { return fDirectors; }
    long CountDirectors() const;

protected:
    CPtrArray_CDirector* fDirectors = nullptr;
    bool fActive = false;

private:
    CDirector* FirstDirectorNotIn(const std::vector<CDirector*>& skipped) const;
};
