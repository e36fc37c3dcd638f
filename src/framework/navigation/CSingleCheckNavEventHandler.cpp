/*
 * Copies the caller's boolean into the check box when the dialog starts and back when it ends,
 * finding the box by its 'DITL' number both times.
 */
#include "src/framework/navigation/CSingleCheckNavEventHandler.h"

#include "carbon/controls/Controls.h"
#include "carbon/dialogs/Dialogs.h"

namespace {
constexpr UInt16 kCheckBoxItem = 1;
}

CSingleCheckNavEventHandler::CSingleCheckNavEventHandler(const TCFString& title, bool* checked)
    : CNavEventHandler(kCheckBoxAreaID, -1, -1), fTitle(title), fChecked(checked) {}

void CSingleCheckNavEventHandler::StartSelf(NavCBRec* cb) {
    ControlRef box = GetCustomNavControl(cb, kCheckBoxItem);
    if (!box) return;
    SetControlTitleWithCFString(box, fTitle.StringRef());
    // A null boolean shows the box unchecked.
    SetControlValue(box, fChecked && *fChecked ? 1 : 0);
}

void CSingleCheckNavEventHandler::TerminateSelf(NavCBRec* cb) {
    ControlRef box = GetCustomNavControl(cb, kCheckBoxItem);
    // The state is written back however the dialog ended, cancelling included.
    if (box && fChecked) *fChecked = GetControlValue(box) != 0;
}
