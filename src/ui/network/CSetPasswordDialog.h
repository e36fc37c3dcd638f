// Asks for the network service's password twice, masked, so that a slip of
// the keys cannot lock every client out; OK is on exactly while both fields
// agree. Runs as a sheet of the window that asked and deletes itself when it
// ends.
#pragma once

#include "src/hiview/events/LListener.h"
#include "src/hiview/nib/CNibDialogDirector.h"
#include "src/hiview/views/CHIView.h"

class CSetPasswordDialogTarget;
class CWindow;

class CSetPasswordDialog : public CNibDialogDirector, public LListener {
public:
    // Returns at once; the target hears the password when the user confirms.
    static CSetPasswordDialog* ShowSetPasswordDialog(const TCFString& initialText, const TCFString& prompt,
                                                     CSetPasswordDialogTarget& target, void* data,
                                                     CWindow* parent);

    bool Validate() override;
    void ListenToMessage(SInt32 message, void* param) override;
    void UpdateButtonState();

private:
    CSetPasswordDialog() = default;
    void ISetPasswordDialog(const TCFString& initialText, const TCFString& prompt, CSetPasswordDialogTarget& target,
                            void* data, CWindow* parent);

    void* fData = nullptr;
    CSetPasswordDialogTarget* fTarget = nullptr;
    CHIView fPassword;
    CHIView fVerification;
    CHIView fOK;
};
