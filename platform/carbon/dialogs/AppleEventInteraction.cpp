/*
 * Answers at once from the current interaction policy, ignoring all three arguments.
 */
#include "carbon/dialogs/AppleEventInteraction.h"

#include "carbon/dialogs/InteractionPolicy.h"

OSErr AEInteractWithUser(SInt32, NMRecPtr, AEIdleUPP) {
    return CurrentInteractionPolicy().AllowInteraction() ? noErr : errAENoUserInteraction;
}
