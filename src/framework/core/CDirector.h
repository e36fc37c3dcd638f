// The bureaucrat that supervises one window and the panes in it. Dialogs and
// documents are directors; a director may own sub-directors (the sheets and
// dialogs it opens), and its owner is its supervisor.
#pragma once

#include "src/framework/core/CDirectorOwner.h"

class CView;
class CWindow;
class CAppleEvent;
struct AEDesc;

class CDirector : public CDirectorOwner {
public:
    explicit CDirector(CDirectorOwner* owner = nullptr);
    // Deletes the window it owns, drops the application's undoable task and
    // leaves its owner's list.
    ~CDirector() override;

    void IDirector(CDirectorOwner* owner);

    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    void Notify(CTask* task) override;
    void NotifyClean(CTask* task) override;
    bool IsTaskWindowInFront() override;
    void SetChanged(bool changed) override;
    bool GetChanged() override;
    void ToggleChanged() override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void RemoveDirector(CDirector* director) override;
    void ActivateDirector(CDirector* director) override;
    void DeactivateDirector(CDirector* director) override;
    void Suspend() override;
    void Resume() override;
    // Deletes the director once its sub-directors closed; false when one
    // refused, or when a close is already under way.
    bool Close(bool quitting) override;

    virtual void Activate();
    virtual void Deactivate();
    virtual void CloseWind(CWindow* window);
    virtual void ActivateWind(CWindow* window);
    virtual void DeactivateWind(CWindow* window);
    virtual bool OwnsWindow(CWindow* window) const;
    virtual CWindow* GetWindow() const { return fWindow; }
    virtual CView* FindViewByID(long id) const;
    virtual void ChangeName(const TCFString& name);
    // A script closes the director's window: no further required parameter
    // may be left, then CloseWind.
    virtual void DoCloseEvent(CAppleEvent* event, AEDesc* reply);
    // A script clones one of the director's windows. Directors pass it up;
    // below the application it ends without effect: no framework director
    // knows how to duplicate a window.
    virtual void CloneWindow(CWindow* window, CAppleEvent* event, AEDesc* reply);

    // The bureaucrat made the gopher when the director is activated.
    CBureaucrat* GetGopher() const { return fGopher; }
    void SetGopher(CBureaucrat* gopher) { fGopher = gopher; }
    void SetWindow(CWindow* window) { fWindow = window; }
    // Whether the director comes back active when the program resumes.
    void PokeSuspendedActive(bool suspended) { fSuspendedActive = suspended; }

    // The window of the director that last registered an undoable task.
    static CWindow* cTaskWindow;

protected:
    CWindow* fWindow = nullptr;
    CBureaucrat* fGopher;
    bool fSuspendedActive = false;
    bool fClosing = false;
    bool fChanged = false;
    bool fPreviousChanged = false;

private:
    // The owner: the supervisor as the director was added to it.
    CDirectorOwner* GetOwner() const;
    // Sub-directors go before the window they may reach into.
    void DisposeSubDirectors();
    // A director that goes while it is the gopher hands the place up first.
    void HandGopherUp();

    // Set once the destructor runs: losing the last sub-director then closes nothing.
    bool fGoing = false;
};
