/*
 * Installs one static policy object, whose address stays valid after the call.
 */
#include "carbon/dialogs/DesktopPolicy.h"

void DesktopPolicy::Install() {
    static DesktopPolicy sDesktop;
    SetInteractionPolicy(&sDesktop);
}
