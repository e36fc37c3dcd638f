// The about box: the program's name and version in a dialog of its own. The
// application keeps at most one; choosing About again brings it forward, and
// closing it lets the next About make a new one.
#pragma once

#include "src/framework/dialogs/CDLOGDirector.h"

class CRiduDORURApp;
class CStaticTextControl;
struct ControlFontStyleRec;

class CKavorAboutBox : public CDLOGDirector {
public:
    static constexpr short kDialogID = 10001;
    // Items of the dialog: the name, the version ("^0" for it), the rest.
    static constexpr long kNameItem = 1;
    static constexpr long kVersionItem = 2;
    static constexpr long kNoticeItem = 3;

    explicit CKavorAboutBox(CRiduDORURApp* application) : fApplication(application) {}

    // A new box owned by the application, its texts filled in, in front.
    static CKavorAboutBox* MakeAboutBox(CRiduDORURApp* application);

    // The font and size of the control's text, and its justification unless
    // that is 0.
    void SetTextFontSize(CStaticTextControl* control, short font, short size, short justification);
    // The application forgets the box once it is gone.
    bool Close(bool quitting) override;

private:
    void IKavorAboutBox();
    CStaticTextControl* Item(long id) const;

    CRiduDORURApp* fApplication;
};
