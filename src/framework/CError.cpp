/*
 * Beeps twice, lets the application object clean up if there is one, then ends the process.
 */
#include "src/framework/CError.h"

#include "carbon/processes/Processes.h"
#include "carbon/processes/Sound.h"
#include "src/framework/CApplication.h"

void CError::MissingResources() {
    SysBeep(1);
    SysBeep(1);
    if (gApplication) gApplication->Exit();
    ExitToShell();
}
