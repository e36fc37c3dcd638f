// Messages and alerts: the four parameters ^0..^3 shared by every message
// text, and alerts described by 'ALRT' and 'DITL' resources.
#pragma once

#include "base/MacTypes.h"
#include "carbon/Dialogs.h"
#include "src/foundation/TCFString.h"

class UMessenger {
public:
    // Each non-empty argument replaces its parameter's text; an empty one
    // leaves the text set before.
    static void ParamText(const TCFString& p0, const TCFString& p1, const TCFString& p2, const TCFString& p3);
    // The text of ^i, i in 0..3.
    static TCFString Param(long i);

    // Shows alert alertID with the current parameters and answers the 'DITL'
    // item number of the button chosen.
    static short PresentAlert(short alertID, ModalFilterUPP filter);

private:
    static TCFString cParamText[4];
};
