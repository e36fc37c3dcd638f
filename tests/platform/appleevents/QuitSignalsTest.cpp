// SIGTERM and SIGINT end the program through its own event loop: each becomes
// a quit event the program sends itself, and the process lives on until the
// loop takes it.
#include "AEFixture.h"

#include "appleevents/QuitSignals.h"
#include "carbon/events/Events.h"

#include <csignal>
#include <cstring>

namespace {

class QuitSignalsTest : public AETest {
protected:
    void SetUp() override {
        AETest::SetUp();
        FlushEvents(everyEvent, 0);
        QuitSignals::Install();
    }
    void TearDown() override {
        QuitSignals::Remove();
        FlushEvents(everyEvent, 0);
        AETest::TearDown();
    }

    // Turns of the event loop until a high-level event comes; the signal is
    // noted asynchronously, so a few turns may pass empty.
    static bool NextHighLevelEvent(EventRecord* record) {
        for (int turn = 0; turn < 2000; ++turn)
            if (WaitNextEvent(highLevelEventMask, record, 1, nullptr) && record->what == kHighLevelEvent)
                return true;
        return false;
    }
};

TEST_F(QuitSignalsTest, EachSignalBecomesOneQuitEventToTheProgramItself) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ASSERT_EQ(std::raise(signal), 0);
        EventRecord record{};
        ASSERT_TRUE(NextHighLevelEvent(&record)) << "the process lives and the loop sees the signal";
        AEEventID eventID = 0;
        std::memcpy(&eventID, &record.where, sizeof eventID);
        EXPECT_EQ(record.message, UInt32(kCoreEventClass));
        EXPECT_EQ(eventID, AEEventID(kAEQuitApplication));
        EXPECT_EQ(AECountQueuedEvents(), 1);
        EXPECT_EQ(AEProcessAppleEvent(&record), errAEEventNotHandled) << "no quit handler is installed here";
        EXPECT_EQ(AECountQueuedEvents(), 0);
    }
}

TEST_F(QuitSignalsTest, InstallingTwiceStillSendsOneEventPerSignal) {
    QuitSignals::Install();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EventRecord record{};
    ASSERT_TRUE(NextHighLevelEvent(&record));
    EXPECT_EQ(AECountQueuedEvents(), 1);
    AEProcessAppleEvent(&record);
}

} // namespace
