// Messages and alerts: notes made of a string-list item, alerts described by
// 'ALRT' and 'DITL' resources, and the four parameters ^0..^3 their texts
// share. Any thread may call; the alert itself always runs on the main
// thread while the caller waits.
#pragma once

#include "base/MacTypes.h"
#include "carbon/windows/WindowRefs.h"
#include "src/foundation/text/TCFString.h"

class CMessenger;

class UMessenger {
public:
    // The default messenger; builds CMessenger(128, 128) when there is none.
    static CMessenger* DefaultMessenger();

    // Shows item index of 'STR#' listID, ^0..^3 filled in, with an OK button;
    // returns once it was dismissed. Result 0.
    static short PostMessage(short listID, short index);
    // Shows alert alertID and answers the 'DITL' item number of the button
    // chosen.
    static short PresentAlert(short alertID, short cancelItem);
    // The alert as a sheet of parent (the front window when null): 1 for the
    // default button, 2 for the other, 3 for the cancel button.
    static short PresentSheetAlert(short alertID, short cancelItem, WindowRef parent);
    // Whether the user can be asked now; on the calling thread.
    static bool RequestInteraction(unsigned char bringToFront, long timeout);
    static bool UsingSheets();

    // Each non-empty argument replaces its parameter's text; an empty one
    // leaves the text set before.
    static void ParamText(const TCFString& p0, const TCFString& p1, const TCFString& p2, const TCFString& p3);
    // The text of ^i, i in 0..3.
    static TCFString Param(long i);

private:
    friend class CMessenger;
    static CMessenger* cMessenger;
    static TCFString cParamText[4];
};
