/*
 * Checks the questions asked about the keyboard, the event queue and single events, and the waits
 * measured in ticks. Tests hold simulated keys and post events, then ask both the UEvents methods
 * and the plain functions of the same name, which can differ. Held keys and queued events are
 * shared by the whole process, so the fixture clears them around each test. The waits are measured
 * against a real steady clock, even where TickCount runs on a virtual one.
 */
#include "src/foundation/core/LException.h"
#include "src/foundation/system/UEvents.h"

#include "base/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

namespace {

// Starts and ends every test with an empty queue and no key held.
class UEventsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // The stop mask of 0 lets the flush run through the whole queue. Running this after a test as
    // well keeps held keys from reaching other suites.
    static void Reset() {
        FlushEvents(everyEvent, 0);
        KeyboardReleaseAllKeys();
    }
};

// The key code sits in bits 8 to 15 of the message and the character in the low byte: the period
// key 0x2F with '.' 0x2E gives 0x2F2E.
EventRecord KeyEvent(EventKind what, UInt8 keyCode, UInt8 character, EventModifiers modifiers) {
    return EventRecord{what, UInt32(keyCode) << 8 | character, 0, Point{0, 0}, modifiers};
}

// PostEvent takes no modifiers, so Command is held just while the event is posted. The queued
// event keeps it after the key is released.
void PostKey(UInt8 keyCode, UInt8 character, bool command) {
    KeyboardSetKeyDown(kVK_Command, command);
    PostEvent(keyDown, UInt32(keyCode) << 8 | character);
    KeyboardSetKeyDown(kVK_Command, false);
}

// Takes a plain function pointer, so only lambdas without captures fit. The steady clock is
// unaffected by SetCurrentClock.
double SecondsTaken(void (*body)()) {
    auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The caller owns the returned event and must release it. With null modifiers the parameter is
// left out altogether, which is not the same as setting it to 0.
EventRef NewEventWithModifiers(const UInt32* modifiers) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, kEventAttributeNone, &event);
    if (modifiers)
        SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof *modifiers, modifiers);
    return event;
}

} // namespace

// The character decides, not the key: '.' from the keypad key 0x41 counts, while the period key
// giving '>' does not. Caps Lock does no harm, and repeats count like first presses.
TEST_F(UEventsTest, IsCancelEventOnlyForCommandPeriod) {
    struct Case {
        const char* name;
        EventRecord event;
        bool cancel;
    };
    const Case cases[] = {
        {"Command-period", KeyEvent(keyDown, kVK_ANSI_Period, '.', cmdKey), true},
        {"Command-period repeating", KeyEvent(autoKey, kVK_ANSI_Period, '.', cmdKey), true},
        {"Command-keypad-period", KeyEvent(keyDown, 0x41, '.', cmdKey), true},
        {"Command-period with Caps Lock", KeyEvent(keyDown, kVK_ANSI_Period, '.', cmdKey | alphaLock), true},
        {"Command-comma", KeyEvent(keyDown, kVK_ANSI_Comma, ',', cmdKey), false},
        {"period without Command", KeyEvent(keyDown, kVK_ANSI_Period, '.', 0), false},
        {"Command-Shift-period is '>'", KeyEvent(keyDown, kVK_ANSI_Period, '>', cmdKey | shiftKey), false},
        {"key up", KeyEvent(keyUp, kVK_ANSI_Period, '.', cmdKey), false},
        {"mouse down", EventRecord{mouseDown, 0, 0, Point{0, 0}, cmdKey}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bool(UEvents::IsCancelEvent(&c.event)), c.cancel) << c.name;
        EXPECT_EQ(bool(IsCancelEvent(&c.event)), c.cancel) << c.name;
    }
    EXPECT_FALSE(UEvents::IsCancelEvent(nullptr));
}

TEST_F(UEventsTest, AbortInQueueFlushesKeyDownsOnlyWhenAsked) {
    PostEvent(mouseDown, 0);
    PostKey(kVK_ANSI_Period, '.', true);
    EXPECT_TRUE(UEvents::AbortInQueueNoFlush());
    // Asked twice to show that the first call left the queue as it was.
    EXPECT_TRUE(UEvents::AbortInQueueNoFlush());

    EXPECT_TRUE(UEvents::AbortInQueue());
    EXPECT_FALSE(UEvents::AbortInQueueNoFlush());
    EventRecord e;
    EXPECT_TRUE(EventAvail(mDownMask, &e)); // other events stay

    // Escape aborts without Command. The second AbortInQueue finds nothing, because the first one
    // flushed the key down.
    PostKey(kVK_Escape, 27, false);
    EXPECT_TRUE(AbortInQueue());
    EXPECT_FALSE(AbortInQueue());

    // A period without Command is no abort, and a negative answer leaves the key down in the
    // queue.
    PostKey(kVK_ANSI_Period, '.', false);
    EXPECT_FALSE(UEvents::AbortInQueue());
    EXPECT_TRUE(EventAvail(keyDownMask, &e));
}

TEST_F(UEventsTest, KeysHeldAtStartAreDownUntilReleased) {
    // What the launcher does for --server: S and M held.
    KeyboardSetKeyDown(kVK_ANSI_S, true);
    KeyboardSetKeyDown(kVK_ANSI_M, true);
    EXPECT_TRUE(UEvents::KeyIsDown(kVK_ANSI_S));
    EXPECT_TRUE(UEvents::KeyIsDown(kVK_ANSI_M));
    EXPECT_TRUE(KeyIsDown(kVK_ANSI_M));
    EXPECT_FALSE(UEvents::KeyIsDown(kVK_ANSI_D));
    EXPECT_FALSE(UEvents::ShiftKeyIsDown());

    KeyboardReleaseAllKeys();
    EXPECT_FALSE(UEvents::KeyIsDown(kVK_ANSI_S));
}

TEST_F(UEventsTest, ModifierKeysAnswerFromTheModifiers) {
    struct Case {
        UInt16 key;
        Boolean (*isDown)(EventRef);
    };
    const Case cases[] = {
        {kVK_Command, UEvents::CommandKeyIsDown},
        {kVK_Shift, UEvents::ShiftKeyIsDown},
        {kVK_Option, UEvents::OptionKeyIsDown},
        {kVK_Control, UEvents::ControlKeyIsDown},
    };
    for (const Case& c : cases) {
        // A null event means the current state of the keyboard.
        EXPECT_FALSE(c.isDown(nullptr)) << c.key;
        EXPECT_FALSE(UEvents::KeyIsDown(short(c.key))) << c.key;
        KeyboardSetKeyDown(c.key, true);
        EXPECT_TRUE(c.isDown(nullptr)) << c.key;
        EXPECT_TRUE(UEvents::KeyIsDown(short(c.key))) << c.key;
        EXPECT_TRUE(KeyIsDown(short(c.key))) << c.key;
        KeyboardSetKeyDown(c.key, false);
    }
    // The right-hand Shift counts as Shift.
    KeyboardSetKeyDown(kVK_RightShift, true);
    EXPECT_TRUE(UEvents::KeyIsDown(kVK_Shift));
    // The plain function looks at the one key asked for, and the right-hand Shift has its own key
    // code. The UEvents version goes by the modifiers, where both sides count as one.
    EXPECT_FALSE(KeyIsDown(kVK_Shift));
}

TEST_F(UEventsTest, KeyCodesOutsideTheMapAreNeverDown) {
    // The map covers codes 0 to 127, so -1 and 128 are the nearest codes outside it; the others
    // lie far off on either side.
    for (short code : {short(-1), short(128), short(300), short(SHRT_MIN)}) {
        EXPECT_FALSE(UEvents::KeyIsDown(code)) << code;
        EXPECT_FALSE(KeyIsDown(code)) << code;
    }
}

TEST_F(UEventsTest, EventModifiersComeFromTheCarbonEvent) {
    const UInt32 commandOption = cmdKey | optionKey;
    EventRef withModifiers = NewEventWithModifiers(&commandOption);
    EventRef without = NewEventWithModifiers(nullptr);
    // Shift is held on the keyboard but missing from the event, so an answer taken from the wrong
    // source shows up.
    KeyboardSetKeyDown(kVK_Shift, true);

    EXPECT_EQ(UEvents::GetKeyModifiersFromCarbonEvent(withModifiers), commandOption);
    EXPECT_TRUE(UEvents::CommandKeyIsDown(withModifiers));
    EXPECT_TRUE(UEvents::OptionKeyIsDown(withModifiers));
    EXPECT_FALSE(UEvents::ShiftKeyIsDown(withModifiers));
    EXPECT_EQ(UEvents::GetCurrentOrEventKeyModifiers(nullptr), UInt32(shiftKey));

    // An event without the parameter reads as no modifiers; it does not fall back to the keyboard,
    // where Shift is still down.
    EXPECT_EQ(UEvents::GetKeyModifiersFromCarbonEvent(without), 0u);
    EXPECT_FALSE(UEvents::ShiftKeyIsDown(without));

    // The holder gave back what it retained.
    EXPECT_EQ(GetEventRetainCount(withModifiers), 1u);
    ReleaseEvent(withModifiers);
    ReleaseEvent(without);
}

// 216000 ticks are 60 * 60 * 60, exactly one hour, and already count as outside. The limit of 2
// seconds leaves room for a slow machine.
TEST_F(UEventsTest, WaitOutsideZeroToOneHourReturnsAtOnce) {
    const double seconds = SecondsTaken([] {
        UEvents::Wait(0);
        UEvents::Wait(-1);
        UEvents::Wait(216000);
        UEvents::Wait(LONG_MAX);
        UEvents::Wait(LONG_MIN);
    });
    EXPECT_LT(seconds, 2.0);
}

TEST_F(UEventsTest, WaitSleepsTicksAsSixtiethsOfASecond) {
    // Six ticks are 6/60 = 0.1 s; the bound is a little lower to allow for rounding.
    EXPECT_GE(SecondsTaken([] { UEvents::Wait(6); }), 0.099);
}

TEST_F(UEventsTest, WaitUntilReturnsAtOnceForAPastTick) {
    VirtualClock clock;
    SetCurrentClock(&clock);
    clock.Advance(1000LL * 1000000000LL); // tick 60000
    const double past = SecondsTaken([] {
        UEvents::WaitUntil(TickCount());
        UEvents::WaitUntil(TickCount() - 1);
        UEvents::WaitUntil(0);
    });
    // Six ticks ahead on the virtual clock must still take a tenth of a second of real time.
    const double future = SecondsTaken([] { UEvents::WaitUntil(TickCount() + 6); });
    SetCurrentClock(nullptr);
    EXPECT_LT(past, 2.0);
    EXPECT_GE(future, 0.099);
}

TEST_F(UEventsTest, WaitUntilTreatsTheTickDifferenceAsSigned) {
    VirtualClock clock;
    SetCurrentClock(&clock); // tick 0: a target of 0xFFFFFFFF lies one tick behind
    const double seconds = SecondsTaken([] { UEvents::WaitUntil(0xFFFFFFFFul); });
    // The clock is a local object, so it is uninstalled before the test can return.
    SetCurrentClock(nullptr);
    EXPECT_LT(seconds, 2.0);
}
