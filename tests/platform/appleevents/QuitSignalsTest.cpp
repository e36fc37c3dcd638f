// SIGTERM and SIGINT end the program through its own event loop: each becomes
// a quit event the program sends itself, and the process lives on until the
// loop takes it.
#include "AEFixture.h"

#include "appleevents/QuitSignals.h"
#include "carbon/events/Events.h"

#include <csignal>
#include <cstring>
#include <vector>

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

std::vector<int> sHandled;

void NoteSignal(int signal) { sHandled.push_back(signal); }

// A program that must end whatever it does takes the signal itself, on the
// main thread, at the loop's turn; no quit event is queued that a busy
// program could refuse.
TEST_F(QuitSignalsTest, WithAHandlerTheSignalReachesItAtTheLoopsTurnInsteadOfAQuitEvent) {
    sHandled.clear();
    QuitSignals::SetHandler(NoteSignal);
    EXPECT_FALSE(QuitSignals::Ending());
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(sHandled.empty()) << "nothing runs in the signal handler itself";
    EventRecord record{};
    for (int turn = 0; turn < 2000 && sHandled.empty(); ++turn)
        WaitNextEvent(everyEvent, &record, 1, nullptr);
    EXPECT_TRUE(QuitSignals::Ending());
    QuitSignals::SetHandler(nullptr);
    EXPECT_FALSE(QuitSignals::Ending());
    EXPECT_EQ(sHandled, std::vector<int>{SIGTERM});
    EXPECT_EQ(AECountQueuedEvents(), 0);
}

} // namespace
