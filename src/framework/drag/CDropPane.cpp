/*
 * Makes the pane its own drop area as soon as the base pane is set up, and redraws it when it is
 * activated or deactivated.
 */
#include "src/framework/drag/CDropPane.h"

void CDropPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CPane::IViewTemp(enclosure, supervisor, data);
    IPaneCatcher(this, nullptr);
}

void CDropPane::SetClickCmd(long command) {
    fClickCmd = command;
    SetWantsClicks(command != 0);
}

void CDropPane::DoClick(Point, short, long) { DoCommand(fClickCmd); }

void CDropPane::Activate() {
    Refresh();
    CPane::Activate();
}

void CDropPane::Deactivate() {
    Refresh();
    CPane::Deactivate();
}
