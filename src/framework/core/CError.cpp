/*
 * Sends alerts out through the messenger and, when resources are missing, ends the process,
 * calling Exit first only if an application exists.
 */
#include "src/framework/core/CError.h"

#include "carbon/processes/Processes.h"
#include "carbon/processes/Sound.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/core/CApplication.h"

void CError::MissingResources() {
    SysBeep(1);
    SysBeep(1);
    if (gApplication) gApplication->Exit();
    ExitToShell();
}

void CError::PostAlert(short listID, short item) {
    UMessenger::PostMessage(listID, item);
}
