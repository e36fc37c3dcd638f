/*
 * Ends the application through its quit command; with no application it does nothing.
 */
#include "src/ui/writesheets/CQuitAppChore.h"

#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"

void CQuitAppChore::Perform(long*) {
    if (gApplication) gApplication->DoCommand(kQuitCommand);
}
