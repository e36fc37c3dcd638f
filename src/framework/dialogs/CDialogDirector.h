// The director of one dialog window. The dialog ends when a command records
// an end command: OK (100) after the fields are found valid, Cancel (101)
// without asking them, which also hides the window. An auto-disposing
// director deletes itself once the command that ended it is done.
#pragma once

#include "src/framework/core/CDirector.h"

class CDialog;

class CDialogDirector : public CDirector {
public:
    CDialogDirector() = default;
    ~CDialogDirector() override;

    // The director part; the subclass then makes the dialog window.
    void IDialogDirector(CDirectorOwner* owner);

    // Whether the dialog may end: its window's Validate.
    virtual bool Validate();
    // Records the end command; false, and the dialog goes on, when
    // validation refused.
    virtual bool EndDialog(long command, bool validate);
    virtual void SetAutoDisposeDialog(bool dispose) { fAutoDispose = dispose; }
    virtual bool GetAutoDisposeDialog() const { return fAutoDispose; }
    // Every menu and Quit disabled, the earlier state kept for EnableTheMenus.
    virtual void DisableTheMenus();
    virtual void EnableTheMenus();

    // OK and Cancel end the dialog; others go up the chain. The director is
    // gone afterwards when that ended an auto-disposing dialog.
    void DoCommand(long command) override;
    // The window comes to the front first, so that a refusing field is seen;
    // a valid dialog then closes as any director.
    bool Close(bool quitting) override;

    long GetEndCommand() const { return fEndCommand; }
    CDialog* GetDialog() const;

protected:
    long fEndCommand = 0;
    long fSavedMenuState = 0;
    bool fMenusDisabled = false;
    bool fInModalLoop = false;
    bool fDisposePending = false;
    bool fAutoDispose = false;

private:
    void HandleCommand(long command);
    // Set while DoCommand runs: a command passed up the chain may close and
    // delete the director before DoCommand is done with it.
    bool* fDeletedDuringCommand = nullptr;
};
