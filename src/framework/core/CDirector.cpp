#include "src/framework/core/CDirector.h"

#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/scripting/CAppleEvent.h"

CWindow* CDirector::cTaskWindow = nullptr;

namespace {

// A shown sheet stands for its parent: the parent's director keeps the
// keyboard away from its own panes while the sheet is up.
bool HasSheetAttached(CWindow* window) {
    WindowRef macWindow = window->GetMacWindow();
    if (!macWindow) return false;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        WindowRef parent = nullptr;
        if (GetSheetWindowParent(w, &parent) == noErr && parent == macWindow && IsWindowVisible(w)) return true;
    }
    return false;
}

} // namespace

// --- Construction

CDirector::CDirector(CDirectorOwner* owner) : CDirectorOwner(nullptr), fGopher(this) {
    if (owner) IDirector(owner);
}

void CDirector::IDirector(CDirectorOwner* owner) {
    IDirectorOwner(owner);
    if (owner) owner->AddDirector(this);
}

// The owner may close itself when it loses its last director, so the gopher
// goes up while the owner is still there, and nothing here touches the owner
// after it was told.
CDirector::~CDirector() {
    DisposeSubDirectors();
    if (OwnsWindow(fWindow)) {
        CWindow* window = fWindow;
        fWindow = nullptr;
        delete window;
    }
    HandGopherUp();
    NotifyClean(nullptr);
    if (CDirectorOwner* owner = GetOwner()) owner->RemoveDirector(this);
}

// Sub-directors (sheets, palettes) may still reach into this director's
// window, so they go before it does.
void CDirector::DisposeSubDirectors() {
    fGoing = true;
    CPtrArray_CDirector* directors = fDirectors;
    fDirectors = nullptr;
    if (directors) directors->DisposeAll();
}

void CDirector::HandGopherUp() {
    if (gGopher != this || !fSupervisor) return;
    fSupervisor->BecomeGopher(true);
    if (gGopher == this) gGopher = fSupervisor;
}

CDirectorOwner* CDirector::GetOwner() const {
    return dynamic_cast<CDirectorOwner*>(fSupervisor);
}

// --- The window

bool CDirector::OwnsWindow(CWindow* window) const {
    return window && window->GetSupervisor() == this;
}

CView* CDirector::FindViewByID(long id) const {
    return fWindow ? fWindow->FindViewByID(id) : nullptr;
}

void CDirector::ChangeName(const TCFString& name) {
    if (!fWindow) return;
    WindowRef macWindow = GetWindowFromPort(GetWindowPort(fWindow->GetMacWindow()));
    OSStatus status = SetWindowTitleWithCFString(macWindow, name.StringRef());
    if (status != noErr) LException::Throw(status);
}

// --- Scripting

void CDirector::DoCloseEvent(CAppleEvent* event, AEDesc*) {
    event->FailMoreRequiredParams();
    CloseWind(fWindow);
}

void CDirector::CloneWindow(CWindow* window, CAppleEvent* event, AEDesc* reply) {
    if (auto* director = dynamic_cast<CDirector*>(fSupervisor)) director->CloneWindow(window, event, reply);
}

void CDirector::ActivateWind(CWindow*) {
    Activate();
}

void CDirector::DeactivateWind(CWindow*) {
    Deactivate();
}

// --- Activation

void CDirector::Activate() {
    if (!fActive) {
        fActive = true;
        if (fWindow && !fWindow->IsFloating() && !HasSheetAttached(fWindow)) {
            if (!fGopher->BecomeGopher(true)) return;
            gSleepTime = 0;
        }
    }
    if (CDirectorOwner* owner = GetOwner()) owner->ActivateDirector(this);
}

void CDirector::Deactivate() {
    if (fActive) {
        fActive = false;
        if (gGopher == this && fSupervisor && !fSupervisor->BecomeGopher(true)) return;
    }
    if (CDirectorOwner* owner = GetOwner()) owner->DeactivateDirector(this);
}

void CDirector::ActivateDirector(CDirector* director) {
    CDirectorOwner::ActivateDirector(director);
    if (CDirectorOwner* owner = GetOwner()) owner->ActivateDirector(this);
}

void CDirector::DeactivateDirector(CDirector* director) {
    CDirectorOwner::DeactivateDirector(director);
    if (CDirectorOwner* owner = GetOwner()) owner->DeactivateDirector(this);
}

// The window's deactivation clears the active flag through DeactivateWind;
// the director stays active so that Resume knows to bring it back.
void CDirector::Suspend() {
    CDirectorOwner::Suspend();
    if (fActive && OwnsWindow(fWindow) && fWindow->IsActive()) {
        fWindow->Deactivate();
        PokeActive(true);
        fSuspendedActive = true;
    }
}

// Activating the window runs Activate again, which restores the gopher.
void CDirector::Resume() {
    CDirectorOwner::Resume();
    if (fActive && OwnsWindow(fWindow) && fSuspendedActive) {
        PokeActive(false);
        fWindow->Activate();
        fSuspendedActive = false;
    }
}

// --- Following the gopher

void CDirector::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (!fActive || reason != kBecameGopher) {
        CBureaucrat::ProviderChanged(provider, reason, info);
        return;
    }
    if (dynamic_cast<CDirector*>(provider)) return;
    auto* view = dynamic_cast<CView*>(provider);
    if (view && !dynamic_cast<CWindow*>(view)) {
        // A pane of another director's window stands for that director.
        CWindow* window = view->GetWindow();
        if (OwnsWindow(window)) fGopher = view;
        return;
    }
    if (auto* bureaucrat = dynamic_cast<CBureaucrat*>(provider)) fGopher = bureaucrat;
}

// --- Commands and menus

void CDirector::DoCommand(long command) {
    if (command == kCloseCommand && fWindow)
        fWindow->UserClose();
    else
        CBureaucrat::DoCommand(command);
}

void CDirector::UpdateMenus() {
    CBureaucrat::UpdateMenus();
    if ((fWindow && !fWindow->IsSheet()) || CountDirectors() > 0) gBartender->EnableCmd(kCloseCommand);
}

// --- Closing

bool CDirector::Close(bool quitting) {
    if (fClosing) return false;
    fClosing = true;
    bool closed = false;
    try {
        closed = CDirectorOwner::Close(quitting);
    } catch (...) {
        fClosing = false;
        throw;
    }
    if (!closed) {
        fClosing = false;
        return false;
    }
    delete this;
    return true;
}

// Any other window (a sub-director's) just goes: its director is left
// without one. The task window is forgotten with it, so that a later window
// made at the same address is not taken for it.
void CDirector::CloseWind(CWindow* window) {
    if (window == fWindow) {
        Close(false);
        return;
    }
    if (window) {
        if (cTaskWindow == window) cTaskWindow = nullptr;
        delete window;
    }
    // A director already going must not close (and delete) itself again.
    if (!fWindow && !fGoing && CountDirectors() == 0) Close(false);
}

void CDirector::RemoveDirector(CDirector* director) {
    CDirectorOwner::RemoveDirector(director);
    // A director already going must not close (and delete) itself again.
    if (!fWindow && !fGoing && CountDirectors() == 0) Close(false);
}

// --- Undo and the changed flag

void CDirector::Notify(CTask* task) {
    cTaskWindow = task ? fWindow : nullptr;
    if (task) SetChanged(true);
    if (gApplication) gApplication->NotifyClean(task);
}

void CDirector::NotifyClean(CTask* task) {
    cTaskWindow = task ? fWindow : nullptr;
    if (gApplication) gApplication->NotifyClean(task);
}

bool CDirector::IsTaskWindowInFront() {
    return fWindow && gDesktop && gDesktop->GetTopWindow() == fWindow && fWindow == cTaskWindow &&
           fWindow->IsVisible();
}

void CDirector::SetChanged(bool changed) {
    fPreviousChanged = fChanged;
    fChanged = changed;
    CBureaucrat::SetChanged(changed);
}

bool CDirector::GetChanged() {
    return fChanged || CBureaucrat::GetChanged();
}

void CDirector::ToggleChanged() {
    SetChanged(fPreviousChanged);
    CBureaucrat::ToggleChanged();
}
