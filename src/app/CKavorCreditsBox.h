// The hidden about box: the program's credits, scrolling slowly in a dialog
// of their own (dialog 998, its text 'TEXT' 998 with the runs of 'styl'
// 998). The application opens it instead of the about box when About is
// chosen with the Option key held. A click or a key ends it, as does its
// close box; choosing it again while it is up brings it forward.
#pragma once

#include "src/framework/dialogs/CDLOGDirector.h"

class CCreditsText;
class CRiduDORURApp;

class CKavorCreditsBox : public CDLOGDirector {
public:
    static constexpr short kDialogID = 998;
    static constexpr long kTextItem = 1;

    explicit CKavorCreditsBox(CRiduDORURApp* application) : fApplication(application) {}

    // Shows the credits, or brings them forward; a failure on the way beeps
    // and leaves nothing behind.
    static void ShowSecretAboutBox(CRiduDORURApp* application);

    bool Close(bool quitting) override;
    CCreditsText* GetCreditsText() const { return fText; }

private:
    void ICreditsBox();
    void LoadCredits();

    CRiduDORURApp* fApplication;
    CCreditsText* fText = nullptr;
};
