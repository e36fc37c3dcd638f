/*
 * Acts as a scope guard: construction saves the port's foreground colour and sets black,
 * destruction restores it.
 */
#include "src/framework/text/CEditTextSetAppearance.h"

CEditTextSetAppearance::CEditTextSetAppearance(CEditText* /*text*/) {
    GetForeColor(&fForeColor);
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
}

CEditTextSetAppearance::~CEditTextSetAppearance() { RGBForeColor(&fForeColor); }
