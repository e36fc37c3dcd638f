/*
 * Checks how WaitNextEvent shares its time between queued events, timers, main context sources,
 * the mouse region and wake-ups from other threads. Most tests run on the fixture's virtual clock,
 * where waiting moves TickCount() at once, so they can compare exact ticks. A test sets up its
 * sources, calls the wait and then looks at the event, the result and the time that passed. The
 * two tests with a worker thread switch to the real clock, because there the wait must be ended
 * from outside.
 */
#include "ModelFixture.h"

#include "carbon/events/CarbonEvents.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/drawing/QuickDraw.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace {

// The largest signed 32-bit value; at 60 ticks a second it is more than a year, so a test that
// relies on it hangs if nothing ends the wait.
constexpr UInt32 kForever = 0x7FFFFFFF;

// The tests that compare TickCount() with fixed numbers need the fixture's clock to start at 0.
class EventLoop : public ModelTest {};

TEST_F(EventLoop, QueuedEventsComeFirstWithoutWaiting) {
    PostEvent(keyDown, 0x0C71);
    UInt32 before = TickCount();
    EventRecord e{};
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 600, nullptr));
    EXPECT_EQ(e.what, keyDown);
    EXPECT_EQ(e.message, 0x0C71u);
    // The wait was allowed 600 ticks, so an unchanged count shows that it returned without using
    // them.
    EXPECT_EQ(TickCount(), before);
}

TEST_F(EventLoop, AnEmptyWaitEndsWithANullEventAfterItsTicks) {
    UInt32 before = TickCount();
    EventRecord e{};
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 600, nullptr));
    EXPECT_EQ(e.what, nullEvent);
    EXPECT_EQ(TickCount() - before, 600u);
}

TEST_F(EventLoop, EventsOutsideTheMaskWaitInTheQueue) {
    PostEvent(mouseDown, 0);
    EventRecord e{};
    // The mouse-down is queued but outside the mask, so the wait runs out. The second wait finds
    // it, which shows it was neither dropped nor handed over.
    EXPECT_FALSE(WaitNextEvent(keyDownMask, &e, 10, nullptr));
    EXPECT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
}

// What a timer leaves behind: the tick of each firing. A limit of 0 lets the timer run on without
// removing itself.
struct Fired {
    std::vector<UInt32> ticks;
    EventLoopTimerRef removeAfter = nullptr;
    size_t limit = 0;
};

// The tick is noted before the limit is compared, so a limit of 3 leaves exactly three entries.
// The timer is removed from inside its own callback.
void RecordTick(EventLoopTimerRef timer, void* data) {
    auto* fired = static_cast<Fired*>(data);
    fired->ticks.push_back(TickCount());
    if (fired->limit && fired->ticks.size() == fired->limit) RemoveEventLoopTimer(timer);
}

TEST_F(EventLoop, TimersFireWhileTheLoopWaitsOnTheVirtualClock) {
    Fired fired;
    fired.limit = 3;
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 1.0, 0.5, NewEventLoopTimerUPP(RecordTick), &fired, &timer),
              noErr);
    EventRecord e{};
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 600, nullptr));
    // Due at 1, 1.5 and 2 seconds; the third removed itself.
    EXPECT_EQ(fired.ticks, (std::vector<UInt32>{60, 90, 120}));
    EXPECT_EQ(TickCount(), 600u);
}

TEST_F(EventLoop, AStoppedTimerWaitsForANewTime) {
    Fired fired;
    EventLoopTimerRef timer = nullptr;
    // Due after 0.1 seconds, that is at tick 6, unless the next line puts it off before any wait
    // has run.
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0, RecordTick, &fired, &timer), noErr);
    ASSERT_EQ(SetEventLoopTimerNextFireTime(timer, kEventDurationForever), noErr);
    EventRecord e{};
    WaitNextEvent(everyEvent, &e, 60, nullptr);
    EXPECT_TRUE(fired.ticks.empty());
    // The new time counts from now: tick 60 plus 2 seconds of 60 ticks gives 180. The interval is
    // 0, so it fires just once in the long wait.
    ASSERT_EQ(SetEventLoopTimerNextFireTime(timer, 2.0), noErr);
    WaitNextEvent(everyEvent, &e, 600, nullptr);
    EXPECT_EQ(fired.ticks, (std::vector<UInt32>{180}));
    EXPECT_EQ(RemoveEventLoopTimer(timer), noErr);
    // A timer already removed is refused with an error.
    EXPECT_EQ(RemoveEventLoopTimer(timer), paramErr);
}

// Returning G_SOURCE_REMOVE makes the source run once. Otherwise it would post again on later
// passes, through a pointer to a local of a finished test.
gboolean PostFromSource(gpointer data) {
    PostEvent(diskEvt, *static_cast<UInt32*>(data));
    return G_SOURCE_REMOVE;
}

// Device and socket sources attach to the default main context; what they
// post ends the wait at once.
TEST_F(EventLoop, SourcesOfTheMainContextRunDuringTheWait) {
    UInt32 message = 42;
    g_idle_add(PostFromSource, &message);
    EventRecord e{};
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 600, nullptr));
    EXPECT_EQ(e.what, diskEvt);
    EXPECT_EQ(e.message, 42u);
    EXPECT_EQ(TickCount(), 0u);
}

TEST_F(EventLoop, AWaitOfNoTicksStillGivesTimersAndSourcesTheirPass) {
    Fired fired;
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0, 0, RecordTick, &fired, &timer), noErr);
    UInt32 message = 43;
    g_idle_add(PostFromSource, &message);
    // The timer runs before the idle source, which has the lower priority.
    EventRecord e{};
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(fired.ticks.size(), 1u);
    // The timer's data is a local variable, so it is removed although it has fired.
    RemoveEventLoopTimer(timer);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.message, 43u);
    EXPECT_EQ(TickCount(), 0u);
}

TEST_F(EventLoop, TheMouseOutsideTheRegionIsAMouseMovedEvent) {
    RgnHandle region = NewRgn();
    SetRectRgn(region, 100, 100, 200, 200);
    carbon_internal::SetMousePosition(Point{150, 150});
    EventRecord e{};
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 1, region));

    // Point takes the vertical value first: 250 is horizontal and lies beyond the region's right
    // edge at 200.
    carbon_internal::SetMousePosition(Point{150, 250});
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 1, region));
    EXPECT_EQ(e.what, osEvt);
    // The high byte of the message tells which kind of osEvt this is.
    EXPECT_EQ(e.message >> 24, UInt32(mouseMovedMessage));
    // Queued events still come first; an empty region asks for nothing.
    PostEvent(keyDown, 0x20);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 1, region));
    EXPECT_EQ(e.what, keyDown);
    SetEmptyRgn(region);
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 1, region));
    DisposeRgn(region);
}

// On the real clock: a worker's event ends a wait that would last for ever.
TEST_F(EventLoop, AWorkersPostEndsAnEndlessWait) {
    SetCurrentClock(nullptr);
    std::atomic<bool> waiting{false};
    std::thread worker([&] {
        while (!waiting.load()) std::this_thread::yield();
        PostEvent(diskEvt, 7);
    });
    waiting.store(true);
    EventRecord e{};
    bool got = WaitNextEvent(everyEvent, &e, kForever, nullptr);
    // Joined before any assertion: a failed ASSERT returns at once, and destroying a thread that
    // can still be joined ends the program.
    worker.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(e.what, diskEvt);
    EXPECT_EQ(e.message, 7u);
}

TEST_F(EventLoop, WakeUpProcessEndsAnEndlessWaitWithANullEvent) {
    SetCurrentClock(nullptr);
    std::atomic<bool> waiting{false};
    std::thread worker([&] {
        while (!waiting.load()) std::this_thread::yield();
        ProcessSerialNumber self{0, kCurrentProcess};
        WakeUpProcess(&self);
    });
    // The worker may wake the process before the wait has begun, so the wake-up must be remembered
    // until then, or the wait would not end.
    waiting.store(true);
    EventRecord e{};
    bool got = WaitNextEvent(everyEvent, &e, kForever, nullptr);
    worker.join();
    EXPECT_FALSE(got);
    EXPECT_EQ(e.what, nullEvent);
    ProcessSerialNumber other{0, 1};
    EXPECT_EQ(WakeUpProcess(&other), -600);
}

TEST_F(EventLoop, AnInvalidatedMenuBarIsDrawnOnceByTheNextWait) {
    // Only the difference counts. Two invalidations lead to one drawing, and the second wait finds
    // nothing left to draw.
    UInt32 before = MenuBarDrawCount();
    InvalMenuBar();
    InvalMenuBar();
    EventRecord e{};
    WaitNextEvent(everyEvent, &e, 0, nullptr);
    WaitNextEvent(everyEvent, &e, 0, nullptr);
    EXPECT_EQ(MenuBarDrawCount() - before, 1u);
}

} // namespace
