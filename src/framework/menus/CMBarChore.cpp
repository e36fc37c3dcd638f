/*
 * Clears any highlighted menu title, then has the menu manager draw the bar.
 */
#include "src/framework/menus/CMBarChore.h"

#include "carbon/menus/Menus.h"
#include "src/framework/menus/CBartender.h"

void CMBarChore::Perform(long* /*maxSleep*/) {
    // Highlighting is cleared even when there is no menu manager yet.
    HiliteMenu(0);
    if (!gBartender) return;
    gBartender->UpdateMenuBar();
    gBartender->RedrawDone();
}
