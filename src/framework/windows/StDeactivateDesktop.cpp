/*
 * Only a guard that finds the desktop active deactivates it and, at the end of its scope,
 * activates it again.
 */
#include "src/framework/windows/StDeactivateDesktop.h"

#include "src/framework/windows/CDesktop.h"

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
