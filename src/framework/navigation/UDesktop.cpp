/*
 * Forwards to gDesktop if there is one; the cursor is set even without it.
 */
#include "src/framework/navigation/UDesktop.h"

#include "carbon/drawing/Cursors.h"
#include "src/framework/windows/CDesktop.h"

void UDesktop::Deactivate() {
    if (gDesktop) gDesktop->Deactivate();
    InitCursor();
}

void UDesktop::Activate() {
    if (gDesktop) gDesktop->Activate();
}
