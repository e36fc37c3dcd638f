// A member of the chain of command. Each member knows one supervisor; what a
// member does not handle itself goes to its supervisor, up to the application,
// which has none. One member at a time is the gopher: the first to receive
// keys and menu commands.
#pragma once

#include "base/MacTypes.h"
#include "carbon/events/CarbonEvents.h"
#include "carbon/events/Events.h"
#include "src/foundation/collections/CCollaborator.h"
#include "src/foundation/text/TCFString.h"

class CTask;
class CWindow;

class CBureaucrat : public CCollaborator {
public:
    // Change reasons of the gopher: became it, stopped being it.
    static constexpr ChangeReason kBecameGopher = 'BUR0';
    static constexpr ChangeReason kResignedGopher = 'BUR1';

    explicit CBureaucrat(CBureaucrat* supervisor = nullptr);
    // The gopher hands its place to the supervisor before it goes.
    ~CBureaucrat() override;

    void IBureaucrat(CBureaucrat* supervisor) { fSupervisor = supervisor; }
    CBureaucrat* GetSupervisor() const { return fSupervisor; }

    // Tells the supervisor first, then the own dependents.
    void BroadcastChange(ChangeReason reason, void* info) override;
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;

    virtual void Notify(CTask* task);
    virtual void NotifyClean(CTask* task);
    virtual bool IsTaskWindowInFront();
    virtual void SetChanged(bool changed);
    virtual bool GetChanged();
    virtual void ToggleChanged();
    virtual void DoKeyDown(char theChar, Byte keyCode, EventRecord* event);
    virtual void DoAutoKey(char theChar, Byte keyCode, EventRecord* event);
    virtual void DoKeyUp(char theChar, Byte keyCode, EventRecord* event);
    virtual void DoCommand(long command);
    // May lower maxSleep (ticks) to be given time sooner.
    virtual void Dawdle(long* maxSleep);
    virtual void UpdateMenus();
    // becoming: take the gopher's place, or give it up. False when the
    // present gopher would not resign.
    virtual bool BecomeGopher(bool becoming);
    virtual OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event);
    virtual void FindWindowTooltipsSelf(CWindow* window, Point where, Rect* tipRect, TCFString& tip,
                                        TCFString& extendedTip);
    virtual void FindWindowTooltips(CWindow* window, Point where, Rect* tipRect, TCFString& tip,
                                    TCFString& extendedTip);

protected:
    CBureaucrat* fSupervisor;
};

// The first receiver of keys and commands; never null while the program runs.
extern CBureaucrat* gGopher;
