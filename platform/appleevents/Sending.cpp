// Sending: events to this program are handled at once (kAEWaitReply) or wait
// in a queue that the event loop delivers as kind-23 events; events to other
// programs go to the installed transport.
#include "appleevents/AEInternal.h"
#include "appleevents/AppleEvents.h"
#include "carbon/events/EventQueue.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/processes/ProcessInformation.h"

#include <cstring>
#include <deque>
#include <new>
#include <unistd.h>

using namespace ae_internal;

namespace {

// '????': no signature, which no address matches.
constexpr OSType kNoSignature = 0x3F3F3F3F;

struct QueuedEvent {
    AppleEvent event;
    AESendMode mode;
    // WaitNextEvent handed out its kind-23 record.
    bool delivered;
};

struct SendState {
    std::deque<QueuedEvent> queue;
    OSType signature = kNoSignature;
    AERemoteSendProc remote = nullptr;
    AESendRecord last{0, false, false};
};

SendState& State() {
    static SendState state;
    return state;
}

template <typename T> bool ReadExact(const AEDesc& desc, T* value) {
    const std::vector<UInt8>* bytes = BytesOf(&desc);
    if (!bytes || bytes->size() != sizeof(T)) return false;
    std::memcpy(value, bytes->data(), sizeof(T));
    return true;
}

bool IsSelf(const AEDesc& address) {
    switch (address.descriptorType) {
    case typeProcessSerialNumber: {
        ProcessSerialNumber psn, me;
        if (!ReadExact(address, &psn)) return false;
        if (psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess) return true;
        Boolean same = false;
        return GetCurrentProcess(&me) == noErr && SameProcess(&psn, &me, &same) == noErr && same;
    }
    case typeKernelProcessID: {
        SInt32 pid = 0;
        return ReadExact(address, &pid) && pid == SInt32(getpid());
    }
    case typeApplSignature: {
        OSType signature = 0;
        return ReadExact(address, &signature) && signature == State().signature && signature != kNoSignature;
    }
    default:
        return false;
    }
}

void PackEventID(AEEventID eventID, Point* where) { std::memcpy(where, &eventID, sizeof eventID); }

AEEventID UnpackEventID(const Point& where) {
    AEEventID eventID = 0;
    std::memcpy(&eventID, &where, sizeof eventID);
    return eventID;
}

bool DeliverQueued(EventRecord* record, bool remove) {
    for (QueuedEvent& queued : State().queue) {
        if (queued.delivered) continue;
        AEEventClass eventClass = 0;
        AEEventID eventID = 0;
        Size size = 0;
        AEGetAttributePtr(&queued.event, keyEventClassAttr, typeType, nullptr, &eventClass, 4, &size);
        AEGetAttributePtr(&queued.event, keyEventIDAttr, typeType, nullptr, &eventID, 4, &size);
        record->message = eventClass;
        PackEventID(eventID, &record->where);
        if (remove) queued.delivered = true;
        return true;
    }
    return false;
}

OSErr Enqueue(const AppleEvent& event, AESendMode mode) {
    try {
        State().queue.push_back({event, mode, false});
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    carbon_internal::SetHighLevelEventSource(DeliverQueued);
    return noErr;
}

bool Matches(const QueuedEvent& queued, AEEventClass eventClass, AEEventID eventID) {
    AEEventClass c = 0;
    AEEventID i = 0;
    Size size = 0;
    AEGetAttributePtr(&queued.event, keyEventClassAttr, typeType, nullptr, &c, 4, &size);
    AEGetAttributePtr(&queued.event, keyEventIDAttr, typeType, nullptr, &i, 4, &size);
    return c == eventClass && i == eventID;
}

// The queued event a kind-23 record stands for: the first one handed out
// with that class and id, else the first waiting one with them.
bool TakeQueued(const EventRecord& record, QueuedEvent* taken) {
    std::deque<QueuedEvent>& queue = State().queue;
    AEEventID eventID = UnpackEventID(record.where);
    for (int pass = 0; pass < 2; ++pass) {
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if ((pass == 0) != it->delivered || !Matches(*it, record.message, eventID)) continue;
            *taken = *it;
            queue.erase(it);
            return true;
        }
    }
    return false;
}

// A reply of the event's return and transaction ids.
OSErr MakeReply(const AppleEvent& event, AppleEvent* reply) {
    AEReturnID returnID = 0;
    AETransactionID transactionID = 0;
    Size size = 0;
    AEGetAttributePtr(&event, keyReturnIDAttr, typeSInt16, nullptr, &returnID, sizeof returnID, &size);
    AEGetAttributePtr(&event, keyTransactionIDAttr, typeSInt32, nullptr, &transactionID, sizeof transactionID,
                      &size);
    AEDesc noAddress;
    AEInitializeDesc(&noAddress);
    return AECreateAppleEvent(kCoreEventClass, kAEAnswer, &noAddress, returnID, transactionID, reply);
}

// The copy that this program handles: marked as coming from itself, with
// the sender's interaction level and whether it waits for a reply.
OSErr PrepareLocalCopy(const AppleEvent& event, AESendMode mode, AppleEvent* copy) {
    OSErr err = AEDuplicateDesc(&event, copy);
    SInt16 source = kAESameProcess;
    Boolean wantsReply = (mode & kAEReplyModeMask) != kAENoReply;
    if (err == noErr) err = AEPutAttributePtr(copy, keyEventSourceAttr, typeSInt16, &source, sizeof source);
    if (err == noErr) err = AEPutAttributePtr(copy, keyReplyRequestedAttr, typeBoolean, &wantsReply, 1);
    if (err == noErr && (mode & kAEInteractionModeMask)) {
        SInt32 level = mode & kAEInteractionModeMask;
        err = AEPutAttributePtr(copy, keyInteractLevelAttr, typeSInt32, &level, sizeof level);
    }
    if (err != noErr) AEDisposeDesc(copy);
    return err;
}

OSErr SendToSelf(const AppleEvent& event, AppleEvent* reply, AESendMode mode) {
    AppleEvent copy;
    OSErr err = PrepareLocalCopy(event, mode, &copy);
    if (err != noErr) return err;
    if ((mode & kAEReplyModeMask) != kAEWaitReply) {
        err = Enqueue(copy, mode);
        if (err != noErr) AEDisposeDesc(&copy);
        return err;
    }
    AppleEvent localReply;
    AppleEvent* replyOut = reply ? reply : &localReply;
    err = MakeReply(copy, replyOut);
    if (err == noErr) err = AEProcessEvent(&copy, replyOut);
    if (!reply) AEDisposeDesc(&localReply);
    AEDisposeDesc(&copy);
    return err;
}

} // namespace

OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode, AESendPriority,
             SInt32 timeOutInTicks, AEIdleUPP, AEFilterUPP) {
    if (reply) AEInitializeDesc(reply);
    if (!HasKind(theAppleEvent, AEDescStorage::Kind::kEvent)) return errAENotAppleEvent;
    State().last = {sendMode, (sendMode & kAEDontRecord) != 0, (sendMode & kAEDontExecute) != 0};
    AEDesc address;
    OSErr err = AEGetAttributeDesc(theAppleEvent, keyAddressAttr, typeWildCard, &address);
    if (err != noErr) return err;
    bool self = IsSelf(address);
    AEDisposeDesc(&address);
    if (!self) {
        AERemoteSendProc remote = State().remote;
        return remote ? remote(theAppleEvent, reply, sendMode, timeOutInTicks) : OSErr(procNotFound);
    }
    // Recorded, not run.
    if (sendMode & kAEDontExecute) return noErr;
    return SendToSelf(*theAppleEvent, reply, sendMode);
}

OSErr AEProcessAppleEvent(const EventRecord* theEventRecord) {
    if (!theEventRecord || theEventRecord->what != kHighLevelEvent) return errAENotAppleEvent;
    QueuedEvent queued;
    if (!TakeQueued(*theEventRecord, &queued)) return errAENotAppleEvent;
    AESendMode replyMode = queued.mode & kAEReplyModeMask;
    AppleEvent reply;
    AEInitializeDesc(&reply);
    OSErr err = noErr;
    if (replyMode == kAEQueueReply) err = MakeReply(queued.event, &reply);
    if (err == noErr) err = AEProcessEvent(&queued.event, &reply);
    if (replyMode != kAEQueueReply || Enqueue(reply, kAENoReply) != noErr) AEDisposeDesc(&reply);
    AEDisposeDesc(&queued.event);
    return err;
}

void AESetOwnSignature(OSType signature) { State().signature = signature; }

OSType AEGetOwnSignature() { return State().signature; }

AERemoteSendProc AESetRemoteSendProc(AERemoteSendProc proc) {
    AERemoteSendProc previous = State().remote;
    State().remote = proc;
    return previous;
}

AESendRecord AEGetLastSendRecord() { return State().last; }

long AECountQueuedEvents() { return long(State().queue.size()); }

void AEResetManagerForTesting() {
    SendState& state = State();
    for (QueuedEvent& queued : state.queue) AEDisposeDesc(&queued.event);
    state = SendState{};
    ResetDispatch();
    ResetCoercionHandlers();
    ResetObjectSupport();
}
