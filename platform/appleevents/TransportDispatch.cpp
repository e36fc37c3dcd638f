#include "appleevents/TransportDispatch.h"

#include "appleevents/AppleEvents.h"
#include "appleevents/MessageDescs.h"
#include "appleevents/MessageWriter.h"

namespace {

OSErr MakeReplyEvent(const tMessage& event, AppleEvent* reply) {
    AEAddressDesc nowhere;
    AEInitializeDesc(&nowhere);
    return AECreateAppleEvent(kCoreEventClass, kAEAnswer, &nowhere, AEReturnID(event.returnID), event.transactionID,
                              reply);
}

} // namespace

void TransportDispatch::Handle(const tMessage& event, pid_t sender, tMessage* reply) {
    AppleEvent theEvent, theReply;
    AEInitializeDesc(&theReply);
    OSErr err = MessageDescs::MakeEvent(event, sender, &theEvent);
    if (!err && reply) err = MakeReplyEvent(event, &theReply);
    if (err) {
        AEDisposeDesc(&theEvent);
        if (reply) *reply = MessageWriter::ErrorReply(event.returnID, err, "the event could not be made");
        return;
    }
    // A failure the handler did not note itself is put into the reply as
    // 'errn'. An exception cannot pass the main loop's C frames above.
    try {
        AEProcessEvent(&theEvent, &theReply);
    } catch (...) {
        SInt32 failed = errAEEventFailed;
        AEPutParamPtr(&theReply, keyErrorNumber, typeSInt32, &failed, sizeof failed);
    }
    if (reply) {
        if ((err = MessageDescs::ReplyMessage(theReply, event.returnID, *reply)) != noErr)
            *reply = MessageWriter::ErrorReply(event.returnID, err, "the reply could not be sent");
    }
    AEDisposeDesc(&theReply);
    AEDisposeDesc(&theEvent);
}
