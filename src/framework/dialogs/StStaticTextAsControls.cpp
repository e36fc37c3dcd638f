/*
 * Swaps a static flag of CDLOGDialog for a scope; nested guards must end in reverse order.
 */
#include "src/framework/dialogs/StStaticTextAsControls.h"

#include "src/framework/dialogs/CDLOGDialog.h"

StStaticTextAsControls::StStaticTextAsControls(bool asControls) : fPrevious(CDLOGDialog::sStaticTextAsControls) {
    CDLOGDialog::sStaticTextAsControls = asControls;
}

StStaticTextAsControls::~StStaticTextAsControls() {
    CDLOGDialog::sStaticTextAsControls = fPrevious;
}
