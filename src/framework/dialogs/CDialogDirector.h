// The director of one dialog window. It runs the dialog modelessly
// (BeginDialog returns at once) or modally (DoModalDialog nests the event
// loop, with the menu bar off, until the dialog ends). The dialog ends when
// a command records an end command: OK (100) after the fields are found
// valid, Cancel (101) without asking them, which also hides the window, and
// in a modal run the close box (4). An auto-disposing director deletes
// itself once the command that ended it is done.
//
// Events of class 'ZAv3' sent to the dialog window reach HandleUserEventSelf
// once GetUserEventHandler has installed the handler: those of kind '????'
// and of the kinds the director names when it installs it.
#pragma once

#include "src/framework/core/CDirector.h"

#include <initializer_list>

class CDialog;

class CDialogDirector : public CDirector {
public:
    // The class of the director's own Carbon events.
    static constexpr UInt32 kUserEventClass = 'ZAv3';

    CDialogDirector() = default;
    // A director that goes while its modal run disabled the menus gives them
    // back; its handler leaves the window.
    ~CDialogDirector() override;

    // The director part; the subclass then makes the dialog window.
    void IDialogDirector(CDirectorOwner* owner);

    // Runs the dialog modally and returns the command that ended it. A
    // changeable dialog ended by anything but Cancel keeps the changed flag
    // its commands set; otherwise the flag is put back as it was. Failures
    // while the dialog runs are shown, and the dialog goes on.
    virtual long DoModalDialog(long defaultCommand);
    virtual long DoChangeableModalDialog(long defaultCommand, bool changeable);
    // Whether the dialog may end: its window's Validate.
    virtual bool Validate();
    // Shows the dialog modelessly and returns at once.
    virtual void BeginDialog(long defaultCommand);
    // Records the end command; false, and the dialog goes on, when
    // validation refused.
    virtual bool EndDialog(long command, bool validate);
    virtual void SetAutoDisposeDialog(bool dispose) { fAutoDispose = dispose; }
    virtual bool GetAutoDisposeDialog() const { return fAutoDispose; }
    // Every menu and Quit disabled, the earlier state kept for EnableTheMenus.
    virtual void DisableTheMenus();
    virtual void EnableTheMenus();
    // The director's own events; none handled here.
    virtual OSStatus HandleUserEventSelf(EventHandlerCallRef callRef, EventRef event);

    // OK and Cancel end the dialog; others go up the chain. The director is
    // gone afterwards when that ended an auto-disposing dialog.
    void DoCommand(long command) override;
    // 'ok  ' and 'not!' are OK and Cancel.
    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;
    // The window comes to the front first, so that a refusing field is seen;
    // a modal run then ends with 4, a modeless dialog closes as any director.
    bool Close(bool quitting) override;

    // Installs the handler of the director's events on the window once;
    // raises 'nilP' without a system window. An event target matches kinds
    // exactly, so a director names the kinds it listens to besides '????'.
    EventHandlerRef GetUserEventHandler(std::initializer_list<UInt32> kinds = {});
    // HandleUserEventSelf; what it throws is an event not handled.
    OSStatus HandleCarbonUserEvent(EventHandlerCallRef callRef, EventRef event);

    long GetEndCommand() const { return fEndCommand; }
    bool IsInModalLoop() const { return fInModalLoop; }
    CDialog* GetDialog() const;

protected:
    long fEndCommand = 0;
    long fSavedMenuState = 0;
    bool fMenusDisabled = false;
    bool fInModalLoop = false;
    bool fDisposePending = false;
    bool fAutoDispose = false;
    EventHandlerRef fUserEventHandler = nullptr;

private:
    friend class StDeletionWatch;

    // What a modal run or a command needs to know of a director deleted
    // under it.
    struct tDeletionWatch {
        bool deleted = false;
        long endCommand = 0;
        tDeletionWatch* outer = nullptr;
    };

    void HandleCommand(long command);
    // Shows the window as a modal run or a modeless start does.
    void ShowDialogWindow(bool modal);
    void TakeKeysFromParent();
    // The first pane that can take the focus, else the window, becomes the
    // director's gopher.
    void ChooseFirstGopher();
    void RunModalLoop(const tDeletionWatch& watch);
    static OSStatus UserEventProc(EventHandlerCallRef callRef, EventRef event, void* director);

    // The innermost of the watches of the commands and runs under way; the
    // destructor tells them all.
    tDeletionWatch* fWatch = nullptr;
};
