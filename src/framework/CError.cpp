#include "src/framework/CError.h"

#include "carbon/Processes.h"
#include "carbon/Sound.h"
#include "src/framework/CApplication.h"

void CError::MissingResources() {
    SysBeep(1);
    SysBeep(1);
    if (gApplication) gApplication->Exit();
    ExitToShell();
}
