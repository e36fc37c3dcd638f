/*
 * Gives the default behaviour of a chain of handlers linked by fSupervisor. A request climbs one
 * link at a time until an override deals with it; at the top it is dropped, or answered with false
 * or eventNotHandledErr. BecomeGopher moves the global gGopher, asking the present holder to
 * resign and announcing the result through BroadcastChange, which climbs the same chain.
 */
#include "src/framework/core/CBureaucrat.h"

CBureaucrat* gGopher = nullptr;
long gSleepTime = 0;

CBureaucrat::CBureaucrat(CBureaucrat* supervisor) : fSupervisor(supervisor) {}

CBureaucrat::~CBureaucrat() {
    if (gGopher == this) {
        if (fSupervisor)
            fSupervisor->BecomeGopher(true);
        // Covers a supervisor that refused the place and a member with no supervisor, where
        // gGopher becomes null. Otherwise gGopher would keep pointing at a destroyed object.
        if (gGopher == this) gGopher = fSupervisor;
    }
}

void CBureaucrat::BroadcastChange(ChangeReason reason, void* info) {
    if (fSupervisor) fSupervisor->ProviderChanged(this, reason, info);
    CCollaborator::BroadcastChange(reason, info);
}

// The original provider is passed on unchanged, so a supervisor several links up still sees who
// changed.
void CBureaucrat::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (fSupervisor) fSupervisor->ProviderChanged(provider, reason, info);
}

void CBureaucrat::Notify(CTask* task) {
    if (fSupervisor) fSupervisor->Notify(task);
}

void CBureaucrat::NotifyClean(CTask* task) {
    if (fSupervisor) fSupervisor->NotifyClean(task);
}

bool CBureaucrat::IsTaskWindowInFront() {
    return fSupervisor && fSupervisor->IsTaskWindowInFront();
}

void CBureaucrat::SetChanged(bool changed) {
    if (fSupervisor) fSupervisor->SetChanged(changed);
}

bool CBureaucrat::GetChanged() {
    return fSupervisor && fSupervisor->GetChanged();
}

void CBureaucrat::ToggleChanged() {
    if (fSupervisor) fSupervisor->ToggleChanged();
}

void CBureaucrat::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    if (fSupervisor) fSupervisor->DoKeyDown(theChar, keyCode, event);
}

void CBureaucrat::DoAutoKey(char theChar, Byte keyCode, EventRecord* event) {
    if (fSupervisor) fSupervisor->DoAutoKey(theChar, keyCode, event);
}

void CBureaucrat::DoKeyUp(char theChar, Byte keyCode, EventRecord* event) {
    if (fSupervisor) fSupervisor->DoKeyUp(theChar, keyCode, event);
}

void CBureaucrat::DoCommand(long command) {
    if (fSupervisor) fSupervisor->DoCommand(command);
}

void CBureaucrat::Dawdle(long*) {}

void CBureaucrat::UpdateMenus() {
    if (fSupervisor) fSupervisor->UpdateMenus();
}

// Every change of gopher lets the next event wait end at once, so the new
// gopher is asked for its menus and idle time without delay.
bool CBureaucrat::BecomeGopher(bool becoming) {
    gSleepTime = 0;
    if (!becoming) {
        BroadcastChange(kResignedGopher, nullptr);
        return true;
    }
    if (gGopher == this) return true;
    CBureaucrat* oldGopher = gGopher;
    // Set before the old gopher is asked, so whoever hears kResignedGopher already finds the new
    // one in gGopher. A refusal puts the old pointer back, and kBecameGopher is not sent.
    gGopher = this;
    if (oldGopher && !oldGopher->BecomeGopher(false)) {
        gGopher = oldGopher;
        return false;
    }
    BroadcastChange(kBecameGopher, nullptr);
    return true;
}

OSStatus CBureaucrat::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    // At the top of the chain, eventNotHandledErr lets the Carbon Event Manager offer the event to
    // other handlers.
    return fSupervisor ? fSupervisor->ProcessHICommand(command, callRef, event) : eventNotHandledErr;
}

void CBureaucrat::FindWindowTooltipsSelf(CWindow*, Point, Rect*, TCFString&, TCFString&) {}

void CBureaucrat::FindWindowTooltips(CWindow* window, Point where, Rect* tipRect, TCFString& tip,
                                     TCFString& extendedTip) {
    if (fSupervisor) fSupervisor->FindWindowTooltips(window, where, tipRect, tip, extendedTip);
}
