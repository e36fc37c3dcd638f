// Handlers are found by class and id with wildcards; a handler's failure
// reaches the reply as 'errn'; the event being handled is the current one.
#include "AEFixture.h"

#include "carbon/dialogs/InteractionPolicy.h"

namespace {

using Dispatch = AETest;

// What the Recording handler noticed. The current event is a borrowed descriptor that shares its
// handle with the event being handled, so it is not disposed of here.
struct Seen {
    std::vector<SRefCon> refCons;
    AppleEvent current{typeNull, nullptr};
};
// Handlers are plain functions, so they reach the test's local Seen through this pointer. It must
// be set before Recording can run.
Seen* gSeen = nullptr;

OSErr Recording(const AppleEvent* event, AppleEvent*, SRefCon refCon) {
    gSeen->refCons.push_back(refCon);
    AEGetTheCurrentEvent(&gSeen->current);
    // Equal handles show that the current event is the very event passed in and not a duplicate.
    EXPECT_EQ(gSeen->current.dataHandle, event->dataHandle);
    return noErr;
}

// Leaves the error number to the manager, so a number found in the reply came from the returned
// status. Only a refCon of 2 adds a text.
OSErr Failing(const AppleEvent*, AppleEvent* reply, SRefCon refCon) {
    if (refCon == 2) AEPutParamPtr(reply, keyErrorString, typeChar, "bad", 3);
    return errAENoSuchObject;
}

OSErr Throwing(const AppleEvent*, AppleEvent*, SRefCon) { throw 1; }

AppleEvent Event(AEEventClass eventClass, AEEventID eventID) {
    AppleEvent event;
    EXPECT_EQ(AECreateAppleEvent(eventClass, eventID, nullptr, 1, 0, &event), noErr);
    return event;
}

// An ordinary event stands in for the reply, so a test can hand it to AEProcessEvent and read it
// afterwards.
AppleEvent Reply() { return Event(kCoreEventClass, kAEAnswer); }

TEST_F(Dispatch, TheMostSpecificHandlerAnswers) {
    Seen seen;
    gSeen = &seen;
    ASSERT_EQ(AEInstallEventHandler('core', 'getd', Recording, 1, false), noErr);
    ASSERT_EQ(AEInstallEventHandler('core', typeWildCard, Recording, 2, false), noErr);
    ASSERT_EQ(AEInstallEventHandler(typeWildCard, 'getd', Recording, 3, false), noErr);
    ASSERT_EQ(AEInstallEventHandler(typeWildCard, typeWildCard, Recording, 4, false), noErr);
    // The four handlers answer one event each. The first event fits all of them and the exact one
    // wins; 'setd' is left to the wildcard id, 'misc' with 'getd' to the wildcard class, and the
    // last matches only the double wildcard. The refCons therefore come out as 1, 2, 3, 4.
    const std::pair<AEEventClass, AEEventID> events[] = {
        {'core', 'getd'}, {'core', 'setd'}, {'misc', 'getd'}, {'misc', 'copy'}};
    for (auto [eventClass, eventID] : events) {
        AppleEvent event = Event(eventClass, eventID);
        EXPECT_EQ(AEProcessEvent(&event, nullptr), noErr);
        AEDisposeDesc(&event);
    }
    EXPECT_EQ(seen.refCons, (std::vector<SRefCon>{1, 2, 3, 4}));

    // Installing again replaces; removing needs the same handler.
    ASSERT_EQ(AEInstallEventHandler('core', 'getd', Recording, 9, false), noErr);
    AEEventHandlerUPP handler = nullptr;
    SRefCon refCon = 0;
    ASSERT_EQ(AEGetEventHandler('core', 'getd', &handler, &refCon, false), noErr);
    EXPECT_EQ(handler, &Recording);
    EXPECT_EQ(refCon, 9);
    EXPECT_EQ(AERemoveEventHandler('core', 'getd', Failing, false), errAEHandlerNotFound);
    EXPECT_EQ(AERemoveEventHandler('core', 'getd', Recording, false), noErr);
    // The wildcard handlers are still installed and would fit this event, so looking a handler up
    // needs the exact pair, unlike dispatch.
    EXPECT_EQ(AEGetEventHandler('core', 'getd', &handler, &refCon, false), errAEHandlerNotFound);

    // Outside handling there is no current event.
    AppleEvent current;
    EXPECT_EQ(AEGetTheCurrentEvent(&current), errAEDescNotFound);
    EXPECT_EQ(current.descriptorType, DescType(typeNull));
    // The Seen it points to ends with this test.
    gSeen = nullptr;
}

TEST_F(Dispatch, FailuresGoIntoTheReply) {
    struct Case {
        const char* name;
        AEEventHandlerUPP handler;
        SRefCon refCon;
        OSErr status;
        bool hasText;
    };
    const Case cases[] = {{"no handler", nullptr, 0, errAEEventNotHandled, false},
                          {"failing handler", Failing, 1, errAENoSuchObject, false},
                          {"failing handler with its text", Failing, 2, errAENoSuchObject, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so each row clears the handlers itself; otherwise
        // an earlier row's handler could answer.
        AEResetManagerForTesting();
        if (c.handler) AEInstallEventHandler('core', 'delo', c.handler, c.refCon, false);
        AppleEvent event = Event('core', 'delo');
        AppleEvent reply = Reply();
        EXPECT_EQ(AEProcessEvent(&event, &reply), c.status);
        SInt32 number = 0;
        Size size = 0;
        ASSERT_EQ(AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &number, 4, &size), noErr);
        EXPECT_EQ(number, c.status);
        char text[8] = {};
        // Reading the text must succeed exactly when the handler wrote one, so the manager may not
        // make up a text of its own.
        EXPECT_EQ(AEGetParamPtr(&reply, keyErrorString, typeChar, nullptr, text, 8, &size) == noErr, c.hasText);
        // Without a reply the status is all there is.
        EXPECT_EQ(AEProcessEvent(&event, nullptr), c.status);
        AEDisposeDesc(&event);
        AEDisposeDesc(&reply);
    }
}

TEST_F(Dispatch, AThrowingHandlerLeavesNoCurrentEventBehind) {
    AEInstallEventHandler('core', 'getd', Throwing, 0, false);
    AppleEvent event = Event('core', 'getd');
    // The manager lets the exception pass through to the caller and does not turn it into a
    // status.
    EXPECT_ANY_THROW(AEProcessEvent(&event, nullptr));
    AppleEvent current;
    // The current event has to be cleared even when the handler is left by an exception.
    EXPECT_EQ(AEGetTheCurrentEvent(&current), errAEDescNotFound);
    AEDisposeDesc(&event);
    AppleEvent notAnEvent = Long(1);
    EXPECT_EQ(AEProcessEvent(&notAnEvent, nullptr), errAENotAppleEvent);
    AEDisposeDesc(&notAnEvent);
}

class Willing : public RefusingPolicy {
public:
    bool AllowInteraction() override { return true; }
};

TEST_F(Dispatch, InteractionLevelAndThePolicy) {
    // Starts outside the valid levels, so the check below proves that the call wrote to it.
    AEInteractAllowed level = -1;
    ASSERT_EQ(AEGetInteractionAllowed(&level), noErr);
    EXPECT_EQ(level, kAEInteractWithLocal);
    ASSERT_EQ(AESetInteractionAllowed(kAEInteractWithAll), noErr);
    ASSERT_EQ(AEGetInteractionAllowed(&level), noErr);
    EXPECT_EQ(level, kAEInteractWithAll);
    // Levels end at kAEInteractWithAll, which is 2, so 3 is the first one refused.
    EXPECT_EQ(AESetInteractionAllowed(3), paramErr);

    // Headless, whether the user may be asked is the policy's to say.
    EXPECT_EQ(AEInteractWithUser(kAEDefaultTimeout, nullptr, nullptr), errAENoUserInteraction);
    Willing willing;
    SetInteractionPolicy(&willing);
    EXPECT_EQ(AEInteractWithUser(kAEDefaultTimeout, nullptr, nullptr), noErr);
    // The policy is a local object handed over by address, so it is taken out again before it goes
    // out of scope.
    SetInteractionPolicy(nullptr);
}

} // namespace
