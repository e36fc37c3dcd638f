// Sheets: alerts shown on a parent window, run until one of their buttons is
// chosen, with letter keys that click the buttons.
#pragma once

#include "base/MacTypes.h"
#include "carbon/windows/WindowRefs.h"
#include "src/foundation/messages/AlertBuilding.h"

#include <vector>

// key[i] is the key of button position i (1..3): the first character of its
// title, a lower-case letter as its capital; 0 for none.
struct tKeyMapping {
    UInt8 key[4] = {0, 0, 0, 0};
};

// The key mapping of a sheet alert whose buttons stand in the given order;
// the default and the cancel item get no key.
tKeyMapping CreateKeyMapping(const std::vector<tAlertItemInfo>& buttons, short defaultItem, short cancelItem);

class USheets {
public:
    // True on the platform this build stands for, as UCarbon::RunningOnX.
    static bool UsingSheets();
    // Shows the sheet on parent and runs until a button is chosen; answers 1
    // for the default (OK) command, 2 for the other, 3 for the cancel
    // command. The sheet is disposed of. Platform errors are raised.
    static short RunModalSheetWindow(WindowRef sheet, const tKeyMapping* mapping, WindowRef parent);
};
