// High-level events wait outside the queue, with whoever holds them; the
// event calls ask that source only when the queue has nothing of the mask and
// the mask takes high-level events.
#include "ModelFixture.h"

namespace {

struct Pending {
    int waiting = 0;
    int asked = 0;
};
Pending* gPending = nullptr;

bool Source(EventRecord* event, bool remove) {
    ++gPending->asked;
    if (gPending->waiting == 0) return false;
    event->message = 'ZAv3';
    if (remove) --gPending->waiting;
    return true;
}

class HighLevelEvents : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        gPending = &fPending;
        carbon_internal::SetHighLevelEventSource(Source);
    }
    void TearDown() override {
        carbon_internal::SetHighLevelEventSource(nullptr);
        gPending = nullptr;
        ModelTest::TearDown();
    }
    Pending fPending;
};

TEST_F(HighLevelEvents, ComeAfterTheQueueAndOnlyForTheirMask) {
    fPending.waiting = 1;
    PostEvent(keyDown, 'a');
    EventRecord event;
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    EXPECT_EQ(event.what, keyDown);
    EXPECT_EQ(fPending.asked, 0);

    EXPECT_FALSE(GetNextEvent(everyEvent & ~highLevelEventMask, &event));
    EXPECT_EQ(fPending.asked, 0);

    // A look leaves the event where it waits; a take removes it.
    ASSERT_TRUE(EventAvail(highLevelEventMask, &event));
    EXPECT_EQ(event.what, kHighLevelEvent);
    EXPECT_EQ(fPending.waiting, 1);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
    EXPECT_EQ(event.what, kHighLevelEvent);
    EXPECT_EQ(event.message, UInt32('ZAv3'));
    EXPECT_EQ(fPending.waiting, 0);
    EXPECT_FALSE(GetNextEvent(everyEvent, &event));
    EXPECT_EQ(event.what, nullEvent);
}

TEST_F(HighLevelEvents, AKind23RecordInTheQueueFollowsTheHighLevelMask) {
    carbon_internal::SetHighLevelEventSource(nullptr);
    carbon_internal::PostEventRecord(EventRecord{kHighLevelEvent, 'aevt', 0, Point{0, 0}, 0});
    EventRecord event;
    EXPECT_FALSE(GetNextEvent(everyEvent & ~highLevelEventMask, &event));
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &event));
    EXPECT_EQ(event.message, UInt32('aevt'));
}

} // namespace
