#include "src/app/CKavorAboutBox.h"

#include "src/app/CRiduDORURApp.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/framework/windows/CWindow.h"

namespace {

// The application font, as the classic font numbers call it.
constexpr short kApplicationFont = 1;
constexpr short kSmallTextSize = 10;
constexpr WindowAttributes kBoxesRemoved = kWindowFullZoomAttribute | kWindowCollapseBoxAttribute;

} // namespace

CKavorAboutBox* CKavorAboutBox::MakeAboutBox(CRiduDORURApp* application) {
    auto* box = new CKavorAboutBox(application);
    try {
        box->IKavorAboutBox();
    } catch (...) {
        delete box;
        throw;
    }
    return box;
}

void CKavorAboutBox::IKavorAboutBox() {
    {
        StStaticTextAsControls asControls;
        IDLOGDirector(kDialogID, fApplication, false);
    }
    fWindow->ChangeWindowAttributes(0, kBoxesRemoved);
    Item(kNameItem)->SetTitle(TCFString(gAppName));
    CStaticTextControl* version = Item(kVersionItem);
    SetTextFontSize(version, kApplicationFont, kSmallTextSize, 0);
    version->SetTitle(version->GetTitle().PlugParams(TCFString(gVersion)));
    SetTextFontSize(Item(kNoticeItem), kApplicationFont, kSmallTextSize, 0);
    fWindow->Select();
}

CStaticTextControl* CKavorAboutBox::Item(long id) const {
    auto* item = dynamic_cast<CStaticTextControl*>(FindViewByID(id));
    if (!item) Fail(kNilObjectErr);
    return item;
}

void CKavorAboutBox::SetTextFontSize(CStaticTextControl* control, short font, short size, short justification) {
    ControlFontStyleRec style;
    control->GetFontStyleRec(&style);
    style.font = font;
    style.size = size;
    style.flags |= kControlUseFontMask | kControlUseSizeMask;
    if (justification != 0) {
        style.just = justification;
        style.flags |= kControlUseJustMask;
    }
    control->SetFontStyleRec(style);
}

// Should the close be refused, the box stays, and so does the application's
// knowledge of it.
bool CKavorAboutBox::Close(bool quitting) {
    CRiduDORURApp* application = fApplication;
    CKavorAboutBox* was = application->GetAboutBox();
    if (was == this) application->SetAboutBox(nullptr);
    bool closed = CDLOGDirector::Close(quitting);
    if (!closed && was == this) application->SetAboutBox(this);
    return closed;
}
