#include "carbon/AppleEventInteraction.h"

#include "carbon/InteractionPolicy.h"

OSErr AEInteractWithUser(SInt32, NMRecPtr, AEIdleUPP) {
    return CurrentInteractionPolicy().AllowInteraction() ? noErr : errAENoUserInteraction;
}
