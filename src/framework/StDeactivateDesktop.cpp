#include "src/framework/StDeactivateDesktop.h"

#include "src/framework/CDesktop.h"

StDeactivateDesktop::StDeactivateDesktop(bool) {
    if (gDesktop && gDesktop->IsActive()) {
        gDesktop->Deactivate();
        fDeactivated = true;
    }
}

StDeactivateDesktop::~StDeactivateDesktop() {
    if (fDeactivated && gDesktop) gDesktop->Activate();
}
