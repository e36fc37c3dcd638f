/*
 * Deactivates an active desktop for the guard's lifetime. fDeactivated records who did it, so a
 * nested guard leaves reactivation to the outer one.
 */
#include "src/framework/StDeactivateDesktop.h"

#include "src/framework/CDesktop.h"

StDeactivateDesktop::StDeactivateDesktop(bool updateWindows) {
    if (gDesktop && gDesktop->IsActive()) {
        gDesktop->Deactivate();
        fDeactivated = true;
        if (updateWindows) gDesktop->UpdateWindows();
    }
}

StDeactivateDesktop::~StDeactivateDesktop() {
    if (fDeactivated && gDesktop) gDesktop->Activate();
}
