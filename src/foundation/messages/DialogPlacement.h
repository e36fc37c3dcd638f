// Placement of dialogs on the main screen before they open.
#pragma once

#include "base/MacTypes.h"

// Centres the dialog template horizontally and puts its top a third of the
// way down the screen (never under the menu bar). Works for 'DLOG' and any
// template whose first eight bytes are its rectangle; 'ALRT' templates are
// placed by the Dialog Manager itself and are left alone. The template is
// changed in memory only; a missing one raises the Resource Manager's error.
void PositionDialog(ResType type, short id);
