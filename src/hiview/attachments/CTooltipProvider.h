// Supplies a view's help tag when it is asked for: it may change the texts
// and the hot rectangle (window coordinates) it is given.
#pragma once

#include "src/foundation/text/TCFString.h"

class CTooltipProvider {
public:
    virtual ~CTooltipProvider() = default;
    virtual void ProvideTooltips(void* data, TCFString& shortText, TCFString& longText, Point localMouse,
                                 Rect& hotRect) = 0;
};
