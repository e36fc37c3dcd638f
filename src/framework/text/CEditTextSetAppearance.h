// For one call into the text engine: the port's colours set for the pane's
// text (black on the port's background), and put back after.
#pragma once

#include "carbon/drawing/QuickDraw.h"

class CEditText;

class CEditTextSetAppearance {
public:
    explicit CEditTextSetAppearance(CEditText* text);
    ~CEditTextSetAppearance();
    CEditTextSetAppearance(const CEditTextSetAppearance&) = delete;
    CEditTextSetAppearance& operator=(const CEditTextSetAppearance&) = delete;

private:
    RGBColor fForeColor{};
};
