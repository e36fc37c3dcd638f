// Objects sending events about themselves to the program: recorded only, or
// queued and handled when the event loop takes them.
#include "tests/framework/ObjectModelFixture.h"

#include "carbon/events/Events.h"

namespace objectmodel {
namespace {

class ScriptingSend : public ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        FlushEvents(everyEvent, 0);
    }
    void TearDown() override {
        FlushEvents(everyEvent, 0);
        ObjectModelTest::TearDown();
    }
    // Hands every queued self-sent event to the Apple Event Manager, as the
    // switchboard does; answers the statuses.
    static std::vector<OSErr> ProcessQueued() {
        std::vector<OSErr> statuses;
        EventRecord event;
        while (GetNextEvent(highLevelEventMask, &event)) statuses.push_back(AEProcessAppleEvent(&event));
        return statuses;
    }
};

TEST_F(ScriptingSend, ARecordingSendIsNotCarriedOut) {
    fApp.Item(2)->SendEventToThis(kAECoreSuite, kAEGetData, true, kAEDontExecute);
    AESendRecord sent = AEGetLastSendRecord();
    EXPECT_EQ(sent.sendMode, kAEDontExecute | kAEAlwaysInteract | kAENoReply);
    EXPECT_TRUE(sent.dontExecute);
    EXPECT_EQ(AECountQueuedEvents(), 0);
    EXPECT_TRUE(ProcessQueued().empty());
}

TEST_F(ScriptingSend, AnEventToItselfNamesTheObject) {
    AppleEvent event;
    fApp.Item(4)->MakeEventToThis(kAECoreSuite, kAEGetData, true, &event);
    AEDesc direct, token;
    ASSERT_EQ(AEGetParamDesc(&event, keyDirectObject, typeWildCard, &direct), noErr);
    EXPECT_EQ(direct.descriptorType, typeObjectSpecifier);
    CAppleEventObject::Resolve(&direct, &token);
    EXPECT_EQ(CAppleEventObject::TokenToPtr(&token), fApp.Item(4));
    AEDisposeDesc(&token);
    AEDisposeDesc(&direct);
    AEDisposeDesc(&event);
}

TEST_F(ScriptingSend, ASetPropertyEventSetsItWhenHandled) {
    SInt32 value = 77;
    fApp.Item(3)->SendSetPropertyToThis(kValueProperty, typeSInt32, &value, sizeof value, 0);
    EXPECT_EQ(AEGetLastSendRecord().sendMode, kAEAlwaysInteract | kAENoReply);
    // The property made to describe the event is gone already.
    EXPECT_EQ(LiveObjectsOf(cProperty), 0);
    EXPECT_EQ(fApp.Item(3)->value, 0);
    EXPECT_EQ(ProcessQueued(), std::vector<OSErr>{noErr});
    EXPECT_EQ(fApp.Item(3)->value, 77);
    EXPECT_EQ(LiveObjectsOf(cProperty), 0);
}

TEST_F(ScriptingSend, ACreateElementEventGoesToTheBeginningOfTheObject) {
    fApp.Item(5)->SendCreateElementToThis(kNoteClass);
    EXPECT_EQ(ProcessQueued(), std::vector<OSErr>{noErr});
    EXPECT_EQ(fApp.Item(5)->createdClass, kNoteClass);
    EXPECT_EQ(fApp.Item(5)->createdAt, kAEBeginning);
    // The application's own has no location and reaches the application.
    fApp.SendCreateElementToThis(kItemClass);
    EXPECT_EQ(ProcessQueued(), std::vector<OSErr>{errAEEventNotHandled});
    EXPECT_EQ(fApp.handled, std::vector<AEEventID>{kAECreateElement});
}

} // namespace
} // namespace objectmodel
