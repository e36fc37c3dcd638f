// Events sent to this program: handled at once when the sender waits for the
// reply, otherwise queued and delivered by the event loop as kind-23 events;
// events to other programs go to the transport.
#include "AEFixture.h"

#include "carbon/events/Events.h"
#include "carbon/processes/FrontProcess.h"

#include <cstring>
#include <unistd.h>

namespace {

// What the handler saw last, and how often it ran. The -1 values show that an attribute has not
// been read yet.
struct Handled {
    int count = 0;
    SInt32 interaction = -1;
    SInt16 source = -1;
    AEEventID lastID = 0;
};
// Points to the running test's record and is cleared in TearDown; the handler writes through it
// without a check, so events may be handled only in between.
Handled* gHandled = nullptr;

// Handles both the test events and the answers to them. It notes the attributes, puts 42 into the
// reply if there is one, and reports an error for the id 'fail', so that one handler covers
// success and failure.
OSErr Answering(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    ++gHandled->count;
    Size size = 0;
    AEGetAttributePtr(event, keyInteractLevelAttr, typeSInt32, nullptr, &gHandled->interaction, 4, &size);
    AEGetAttributePtr(event, keyEventSourceAttr, typeSInt16, nullptr, &gHandled->source, 2, &size);
    AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &gHandled->lastID, 4, &size);
    SInt32 answer = 42;
    // An event sent without a reply can arrive with a null reply descriptor, which takes no
    // parameters.
    if (reply && reply->descriptorType != typeNull) AEPutParamPtr(reply, keyDirectObject, typeSInt32, &answer, 4);
    return gHandled->lastID == 'fail' ? OSErr(errAENoSuchObject) : OSErr(noErr);
}

class Sending : public AETest {
protected:
    void SetUp() override {
        AETest::SetUp();
        // Drops events left over from earlier tests, so the first one a test takes from the queue
        // is its own.
        FlushEvents(everyEvent, 0);
        gHandled = &fHandled;
        AEInstallEventHandler('ZAv3', typeWildCard, Answering, 0, false);
        // A queued reply comes back under the core class, which the 'ZAv3' entry does not cover,
        // so it needs an entry of its own.
        AEInstallEventHandler(kCoreEventClass, kAEAnswer, Answering, 0, false);
    }
    void TearDown() override {
        gHandled = nullptr;
        AETest::TearDown();
    }

    // Addresses the event by the symbolic current process number and gives it an automatic return
    // id. The caller disposes of the event.
    static AppleEvent ToSelf(AEEventID eventID) {
        ProcessSerialNumber self{0, kCurrentProcess};
        AEAddressDesc address;
        EXPECT_EQ(AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &address), noErr);
        AppleEvent event;
        EXPECT_EQ(AECreateAppleEvent('ZAv3', eventID, &address, kAutoGenerateReturnID, 0, &event), noErr);
        AEDisposeDesc(&address);
        return event;
    }

    Handled fHandled;
};

// A high-level event record carries the event class in its message and the event id in the four
// bytes of its mouse position, which are copied out here unchanged.
AEEventID EventIDOf(const EventRecord& record) {
    AEEventID eventID = 0;
    std::memcpy(&eventID, &record.where, sizeof eventID);
    return eventID;
}

TEST_F(Sending, ANoReplyEventWaitsForTheEventLoop) {
    AppleEvent event = ToSelf('Dcng');
    AppleEvent reply;
    ASSERT_EQ(AESend(&event, &reply, kAENoReply | kAECanInteract, kAENormalPriority, kAEDefaultTimeout, nullptr,
                     nullptr),
              noErr);
    // The sender's event is gone before the loop delivers anything, so the queue must hold its own
    // copy.
    AEDisposeDesc(&event);
    EXPECT_EQ(reply.descriptorType, DescType(typeNull));
    EXPECT_EQ(fHandled.count, 0);
    EXPECT_EQ(AECountQueuedEvents(), 1);

    // A mask without high-level events does not see it.
    EventRecord record;
    // The event must still be waiting after this call, or the next one would have nothing to find.
    EXPECT_FALSE(GetNextEvent(everyEvent & ~highLevelEventMask, &record));
    ASSERT_TRUE(WaitNextEvent(everyEvent, &record, 0, nullptr));
    EXPECT_EQ(record.what, kHighLevelEvent);
    EXPECT_EQ(record.message, UInt32('ZAv3'));
    EXPECT_EQ(EventIDOf(record), AEEventID('Dcng'));
    // Handed out once, even before it is handled.
    EventRecord again;
    EXPECT_FALSE(GetNextEvent(everyEvent, &again));

    EXPECT_EQ(AEProcessAppleEvent(&record), noErr);
    EXPECT_EQ(fHandled.count, 1);
    EXPECT_EQ(fHandled.interaction, kAECanInteract);
    EXPECT_EQ(fHandled.source, kAESameProcess);
    // Taking the record from the loop does not remove the event from the queue; processing it
    // does. A second attempt with the same record therefore finds no event.
    EXPECT_EQ(AECountQueuedEvents(), 0);
    EXPECT_EQ(AEProcessAppleEvent(&record), errAENotAppleEvent);
    // A record of another kind is refused by its kind alone.
    record.what = keyDown;
    EXPECT_EQ(AEProcessAppleEvent(&record), errAENotAppleEvent);
}

TEST_F(Sending, EventsWaitInTheOrderSent) {
    for (AEEventID eventID : {AEEventID('Dcng'), AEEventID('Dgdl')}) {
        AppleEvent event = ToSelf(eventID);
        ASSERT_EQ(AESend(&event, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
        AEDisposeDesc(&event);
    }
    EventRecord first, second;
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &first));
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &second));
    EXPECT_EQ(EventIDOf(first), AEEventID('Dcng'));
    EXPECT_EQ(EventIDOf(second), AEEventID('Dgdl'));
    // Handled in any order, each record finds its own event.
    EXPECT_EQ(AEProcessAppleEvent(&second), noErr);
    EXPECT_EQ(fHandled.lastID, AEEventID('Dgdl'));
    EXPECT_EQ(AEProcessAppleEvent(&first), noErr);
    EXPECT_EQ(fHandled.lastID, AEEventID('Dcng'));
}

TEST_F(Sending, AWaitedForEventIsHandledAtOnceAndFillsTheReply) {
    AppleEvent event = ToSelf('stat');
    AppleEvent reply;
    // The handler runs inside this call, so the count, the noted interaction level and the reply
    // can be checked without a turn of the loop.
    ASSERT_EQ(AESend(&event, &reply, kAEWaitReply | kAENeverInteract, kAENormalPriority, kAEDefaultTimeout, nullptr,
                     nullptr),
              noErr);
    EXPECT_EQ(fHandled.count, 1);
    EXPECT_EQ(fHandled.interaction, kAENeverInteract);
    EXPECT_EQ(AECountQueuedEvents(), 0);
    SInt32 answer = 0;
    Size size = 0;
    ASSERT_EQ(AEGetParamPtr(&reply, keyDirectObject, typeSInt32, nullptr, &answer, 4, &size), noErr);
    EXPECT_EQ(answer, 42);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);

    AppleEvent failing = ToSelf('fail');
    // The handler's error arrives twice: as the result of the send and as the error number in the
    // reply, which is therefore filled, and must be disposed of, even on failure.
    EXPECT_EQ(AESend(&failing, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
              errAENoSuchObject);
    SInt32 number = 0;
    ASSERT_EQ(AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &number, 4, &size), noErr);
    EXPECT_EQ(number, errAENoSuchObject);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&failing);
}

TEST_F(Sending, AQueuedReplyComesBackAsAnAnswerEvent) {
    AppleEvent event = ToSelf('stat');
    // No reply descriptor is passed because the reply comes later, as an event. It takes two
    // rounds: the first delivers the request, and handling that queues the answer for the second.
    ASSERT_EQ(AESend(&event, nullptr, kAEQueueReply | kAEAlwaysInteract, kAENormalPriority, kAEDefaultTimeout,
                     nullptr, nullptr),
              noErr);
    AEDisposeDesc(&event);
    EventRecord record;
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &record));
    ASSERT_EQ(AEProcessAppleEvent(&record), noErr);
    EXPECT_EQ(fHandled.interaction, kAEAlwaysInteract);
    ASSERT_EQ(AECountQueuedEvents(), 1);
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &record));
    EXPECT_EQ(record.message, UInt32(kCoreEventClass));
    EXPECT_EQ(EventIDOf(record), AEEventID(kAEAnswer));
    ASSERT_EQ(AEProcessAppleEvent(&record), noErr);
    EXPECT_EQ(fHandled.lastID, AEEventID(kAEAnswer));
    // One run for the request and one for the answer, both through the same handler.
    EXPECT_EQ(fHandled.count, 2);
}

TEST_F(Sending, RecordingFlagsAreNotedAndDontExecuteRunsNothing) {
    AppleEvent event = ToSelf('stat');
    // The send reports success although no handler runs and nothing is queued; only the send
    // record shows what was asked for.
    ASSERT_EQ(AESend(&event, nullptr, kAEWaitReply | kAEDontExecute, kAENormalPriority, kAEDefaultTimeout, nullptr,
                     nullptr),
              noErr);
    EXPECT_EQ(fHandled.count, 0);
    EXPECT_EQ(AECountQueuedEvents(), 0);
    AESendRecord noted = AEGetLastSendRecord();
    EXPECT_TRUE(noted.dontExecute);
    EXPECT_FALSE(noted.dontRecord);

    // The same event is sent again, since sending does not use it up. The record now describes
    // this send alone: the flag from the previous one is gone.
    ASSERT_EQ(AESend(&event, nullptr, kAEWaitReply | kAEDontRecord, kAENormalPriority, kAEDefaultTimeout, nullptr,
                     nullptr),
              noErr);
    EXPECT_EQ(fHandled.count, 1);
    noted = AEGetLastSendRecord();
    EXPECT_TRUE(noted.dontRecord);
    EXPECT_FALSE(noted.dontExecute);
    EXPECT_EQ(noted.sendMode, kAEWaitReply | kAEDontRecord);
    AEDisposeDesc(&event);
}

// Filled by Transport, in the way Handled is filled by the handler.
struct Transported {
    int count = 0;
    AESendMode mode = 0;
};
Transported* gTransported = nullptr;

// Takes the place of sending to another program: it notes the mode and makes an empty answer event
// as the reply. A sender may pass no reply, so the pointer is checked first.
OSErr Transport(const AppleEvent*, AppleEvent* reply, AESendMode mode, SInt32) {
    ++gTransported->count;
    gTransported->mode = mode;
    if (reply) AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, 0, 0, reply);
    return noErr;
}

TEST_F(Sending, AddressesOfThisProgramAndOfOthers) {
    // Without this the program would not be recognised by the signature used in the table below.
    AESetOwnSignature('ZAv3');
    ProcessSerialNumber current;
    ASSERT_EQ(GetCurrentProcess(&current), noErr);
    ProcessSerialNumber byNumber{0, kCurrentProcess};
    // Raising the high half by one makes sure the number differs from our own, whatever that is.
    ProcessSerialNumber other{current.highLongOfPSN + 1, 99};
    SInt32 pid = SInt32(getpid());
    SInt32 otherPid = pid + 100000;
    OSType signature = 'ZAv3', otherSignature = 'MACS';
    struct Case {
        const char* name;
        DescType type;
        const void* data;
        Size size;
        bool self;
    };
    // Each way of addressing a program appears once for this program and once for another. The
    // last case has the right data but passes only 4 bytes of the process number, and so does not
    // count as this program.
    const Case cases[] = {
        {"kCurrentProcess", typeProcessSerialNumber, &byNumber, sizeof byNumber, true},
        {"our process number", typeProcessSerialNumber, &current, sizeof current, true},
        {"another process number", typeProcessSerialNumber, &other, sizeof other, false},
        {"our pid", typeKernelProcessID, &pid, 4, true},
        {"another pid", typeKernelProcessID, &otherPid, 4, false},
        {"our signature", typeApplSignature, &signature, 4, true},
        {"another signature", typeApplSignature, &otherSignature, 4, false},
        {"a short process number", typeProcessSerialNumber, &byNumber, 4, false},
    };
    Transported transported;
    gTransported = &transported;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AEAddressDesc address;
        ASSERT_EQ(AECreateDesc(c.type, c.data, c.size, &address), noErr);
        AppleEvent event;
        ASSERT_EQ(AECreateAppleEvent('ZAv3', 'stat', &address, kAutoGenerateReturnID, 0, &event), noErr);
        AEDisposeDesc(&address);

        int before = fHandled.count;
        // Starts each case without a transport: an event to this program is handled all the same,
        // and one to another program fails with -600.
        AESetRemoteSendProc(nullptr);
        OSErr withoutTransport =
            AESend(&event, nullptr, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
        EXPECT_EQ(withoutTransport, c.self ? noErr : OSErr(-600));
        EXPECT_EQ(fHandled.count, before + (c.self ? 1 : 0));

        // Returns the procedure installed before, which is null because it was cleared just above.
        EXPECT_EQ(AESetRemoteSendProc(Transport), nullptr);
        AppleEvent reply;
        int sent = transported.count;
        ASSERT_EQ(AESend(&event, &reply, kAEWaitReply | kAECanInteract, kAENormalPriority, kAEDefaultTimeout,
                         nullptr, nullptr),
                  noErr);
        // With a transport in place, events to this program still go straight to the handler, so
        // the transport's count rises only for the others.
        EXPECT_EQ(transported.count, sent + (c.self ? 0 : 1));
        if (!c.self) {
            EXPECT_EQ(transported.mode, kAEWaitReply | kAECanInteract);
        }
        // Holds on both routes: the reply comes either from the local send or from Transport.
        EXPECT_EQ(reply.descriptorType, DescType(typeAppleEvent));
        AEDisposeDesc(&reply);
        AEDisposeDesc(&event);
    }
    // The transport is taken out before the local record it writes to goes out of scope.
    EXPECT_EQ(AESetRemoteSendProc(nullptr), &Transport);
    gTransported = nullptr;
}

TEST_F(Sending, OnlyAppleEventsAreSent) {
    AEDesc notAnEvent = Long(3);
    AppleEvent reply;
    EXPECT_EQ(AESend(&notAnEvent, &reply, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
              errAENotAppleEvent);
    // The reply is set to null even when the send is refused, so the caller has nothing to dispose
    // of.
    EXPECT_EQ(reply.descriptorType, DescType(typeNull));
    AEDisposeDesc(&notAnEvent);
}

} // namespace
