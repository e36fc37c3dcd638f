/*
 * Builds an Apple event addressed to the calling process and passes it to AESend with kAENoReply,
 * so it waits in the queue instead of being handled inside the call; a step that fails ends the
 * send silently.
 */
#include "appleevents/SelfEvents.h"

#include "appleevents/AEDataModel.h"
#include "base/MacErrors.h"
#include "carbon/processes/FrontProcess.h"

void appleevents::SendCoreEventToSelf(AEEventID eventID, AESendMode interaction) {
    SendEventToSelf(kCoreEventClass, eventID, interaction);
}

void appleevents::SendEventToSelf(AEEventClass eventClass, AEEventID eventID, AESendMode interaction) {
    ProcessSerialNumber self{0, kCurrentProcess};
    AEAddressDesc target;
    AEInitializeDesc(&target);
    if (AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target) != noErr) return;
    AppleEvent event, reply;
    // Both start as null descriptors, so the disposals below hold even when no event was made.
    AEInitializeDesc(&event);
    AEInitializeDesc(&reply);
    if (AECreateAppleEvent(eventClass, eventID, &target, kAutoGenerateReturnID, kAnyTransactionID, &event) == noErr)
        AESend(&event, &reply, kAENoReply | interaction, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    AEDisposeDesc(&event);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&target);
}
