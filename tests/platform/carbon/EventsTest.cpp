/*
 * Checks the classic event queue and the keyboard state behind it: posting, peeking, taking,
 * flushing, and the modifiers that posted events pick up from the keys held down. The queue and
 * the keys belong to the whole process, so the queue tests clear both before and after. Further
 * tests cover the translation of key codes to characters, the script manager's answers and the
 * double-click time, which need no such clearing. The threaded test posts from several workers
 * while the main thread reads.
 */
#include "carbon/events/Events.h"
#include "carbon/processes/ScriptManager.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class EventQueue : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // A stop mask of 0 matches no event, so the flush empties the whole queue. Keys left down
    // would add modifiers to the events of the next test.
    static void Reset() {
        FlushEvents(everyEvent, 0);
        KeyboardReleaseAllKeys();
    }

    // Takes the matching events off the queue and gives their messages, oldest first. Events
    // outside the mask stay.
    static std::vector<UInt32> Drain(EventMask mask) {
        std::vector<UInt32> messages;
        EventRecord e;
        while (GetNextEvent(mask, &e))
            messages.push_back(e.message);
        return messages;
    }
};

// The character is in the low byte and the key code in the one above: the period key, 0x2F, with
// '.', 0x2E, gives 0x2F2E.
UInt32 KeyMessage(UInt8 keyCode, UInt8 character) {
    return UInt32(keyCode) << 8 | character;
}

} // namespace

TEST_F(EventQueue, GetNextEventTakesTheFirstEventOfTheMask) {
    PostEvent(mouseDown, 1);
    PostEvent(keyDown, 2);
    PostEvent(mouseDown, 3);
    EventRecord e;
    // EventAvail() only looks, so the GetNextEvent() that follows finds the same event and takes
    // it.
    ASSERT_TRUE(EventAvail(keyDownMask, &e));
    EXPECT_EQ(e.message, 2u);
    ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
    EXPECT_EQ(e.what, keyDown);
    EXPECT_FALSE(GetNextEvent(keyDownMask, &e));
    // Even when nothing matches, the record is written, as a null event.
    EXPECT_EQ(e.what, nullEvent);
    EXPECT_EQ(Drain(everyEvent), (std::vector<UInt32>{1, 3}));
}

TEST_F(EventQueue, FlushEventsStopsAtTheFirstEventOfTheStopMask) {
    PostEvent(keyDown, 1);
    PostEvent(mouseDown, 2);
    PostEvent(keyDown, 3);
    PostEvent(updateEvt, 4);
    PostEvent(keyDown, 5);
    // Key-downs 1 and 3 go, the mouse-down is passed over, and the update event ends the flush, so
    // key-down 5 behind it survives.
    FlushEvents(keyDownMask, updateMask);
    EXPECT_EQ(Drain(everyEvent), (std::vector<UInt32>{2, 4, 5}));
}

TEST_F(EventQueue, AFullQueueDropsItsOldestEvents) {
    for (UInt32 i = 0; i < 70; ++i)
        PostEvent(keyDown, i);
    std::vector<UInt32> messages = Drain(everyEvent);
    // The queue holds 64 events: of the 70 posted, the oldest six, 0 to 5, are pushed out, which
    // leaves 6 to 69.
    ASSERT_EQ(messages.size(), 64u);
    EXPECT_EQ(messages.front(), 6u);
    EXPECT_EQ(messages.back(), 69u);
}

TEST_F(EventQueue, PostedEventsCarryTheModifiersOfTheKeysHeld) {
    KeyboardSetKeyDown(kVK_Command, true);
    KeyboardSetKeyDown(kVK_Shift, true);
    PostEvent(keyDown, KeyMessage(kVK_ANSI_A, 'a'));
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.modifiers & (cmdKey | shiftKey | optionKey), cmdKey | shiftKey);
    EXPECT_TRUE(e.modifiers & btnState); // the button is up
}

TEST_F(EventQueue, UserCancelIsCommandPeriodOrEscapeAndStaysQueued) {
    // The last field is the expected answer. A repeated Escape cancels too, while releasing it
    // does not.
    struct Case {
        const char* name;
        UInt8 keyCode;
        UInt8 character;
        bool command;
        EventKind what;
        bool cancel;
    };
    const Case cases[] = {
        {"Command-period", kVK_ANSI_Period, '.', true, keyDown, true},
        {"Escape", kVK_Escape, 27, false, keyDown, true},
        {"repeating Escape", kVK_Escape, 27, false, autoKey, true},
        {"period", kVK_ANSI_Period, '.', false, keyDown, false},
        {"Command-comma", kVK_ANSI_Comma, ',', true, keyDown, false},
        {"Escape released", kVK_Escape, 27, false, keyUp, false},
    };
    for (const Case& c : cases) {
        // Command is down only while the event is posted. That Command-period still cancels shows
        // that the modifiers are kept with the event and not read from the keyboard later.
        KeyboardSetKeyDown(kVK_Command, c.command);
        PostEvent(c.what, KeyMessage(c.keyCode, c.character));
        KeyboardSetKeyDown(kVK_Command, false);
        EXPECT_EQ(bool(CheckEventQueueForUserCancel()), c.cancel) << c.name;
        EventRecord e;
        // The check only looks through the queue, so the event must still be there. It is then
        // flushed to leave the next case alone with its own event.
        EXPECT_TRUE(EventAvail(everyEvent, &e)) << c.name;
        FlushEvents(everyEvent, 0);
    }
}

TEST_F(EventQueue, KeyMapHasOneBitPerKey) {
    KeyboardSetKeyDown(kVK_ANSI_S, true); // 0x01: byte 0, bit 1
    KeyboardSetKeyDown(kVK_ANSI_M, true); // 0x2E: byte 5, bit 6
    KeyMap keys;
    GetKeys(keys);
    // Read as bytes, because the place of a key is defined by byte and bit: code / 8 is the byte
    // and code % 8 the bit, so 0x2E, or 46, is byte 5, bit 6.
    const auto* bytes = reinterpret_cast<const UInt8*>(keys);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[5], 0x40);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        EXPECT_EQ(bytes[i], 0) << i;

    KeyboardSetKeyDown(kVK_ANSI_S, false);
    // The map has 16 bytes for codes 0 to 127; 200 would fall into byte 25, so it has to be
    // ignored.
    KeyboardSetKeyDown(200, true); // no such key
    GetKeys(keys);
    // The pointer still looks into the same map, so it sees what the second GetKeys() wrote.
    EXPECT_EQ(bytes[0], 0);
}

TEST_F(EventQueue, ModifiersFollowTheModifierKeys) {
    struct Case {
        UInt16 key;
        UInt32 modifier;
    };
    const Case cases[] = {
        {kVK_Command, cmdKey},     {kVK_Shift, shiftKey},          {kVK_RightShift, shiftKey},
        {kVK_CapsLock, alphaLock}, {kVK_Option, optionKey},        {kVK_RightOption, optionKey},
        {kVK_Control, controlKey}, {kVK_RightControl, controlKey}, {kVK_ANSI_S, 0},
    };
    // Each key is released before the next one, so the answer is that of one key alone. Left and
    // right keys give the same bit, and an ordinary key gives none.
    for (const Case& c : cases) {
        KeyboardSetKeyDown(c.key, true);
        EXPECT_EQ(GetCurrentKeyModifiers(), c.modifier) << c.key;
        KeyboardSetKeyDown(c.key, false);
    }
}

TEST(KeyTranslate, USLayoutGivesTheCharacterOfEachModifier) {
    // Caps lock changes letters only: 'a' becomes 'A', but the period and the '1' stay. A modifier
    // key by itself gives no character, that is 0.
    struct Case {
        UInt8 key;
        UInt16 modifiers;
        UInt8 character;
    };
    const Case cases[] = {
        {kVK_ANSI_Period, 0, '.'},
        {kVK_ANSI_Period, shiftKey, '>'},
        {kVK_ANSI_Period, alphaLock, '.'},
        {kVK_ANSI_Period, optionKey, '.'},
        {kVK_ANSI_A, 0, 'a'},
        {kVK_ANSI_A, shiftKey, 'A'},
        {kVK_ANSI_A, rightShiftKey, 'A'},
        {kVK_ANSI_A, alphaLock, 'A'},
        {kVK_ANSI_A, controlKey, 0x01},
        {0x12, alphaLock, '1'},
        {0x12, shiftKey, '!'},
        {kVK_Escape, 0, 27},
        {kVK_Return, 0, 13},
        {0x41, 0, '.'},
        {kVK_Command, 0, 0},
    };
    const void* layout = GetUSKeyboardLayout();
    for (const Case& c : cases) {
        // Starts at a value other than 0 so that the check below shows the call clears it.
        UInt32 state = 7;
        // The modifiers go in the high byte and the key code in the low one: the period key, 0x2F,
        // with shift, 0x0200, gives 0x022F.
        UInt16 code = UInt16((c.modifiers & 0xFF00) | c.key);
        EXPECT_EQ(KeyTranslate(layout, code, &state), c.character) << int(c.key) << "/" << c.modifiers;
        EXPECT_EQ(state, 0u);
        // The key-up flag changes nothing: the layout has no dead keys.
        EXPECT_EQ(KeyTranslate(layout, UInt16(code | 0x80), &state), c.character);
    }
    UInt32 state = 0;
    // Without a layout there is no character, and the call must not read through the null pointer.
    EXPECT_EQ(KeyTranslate(nullptr, kVK_ANSI_A, &state), 0u);
}

TEST(ScriptManager, AnswersAsTheRomanScriptWithTheUSLayout) {
    // The variable is a number that carries the layout's address, so it is turned back into a
    // pointer to compare.
    EXPECT_EQ(reinterpret_cast<const void*>(GetScriptManagerVariable(smKCHRCache)), GetUSKeyboardLayout());
    EXPECT_EQ(GetScriptManagerVariable(smKeyScript), smRoman);
    EXPECT_EQ(GetScriptManagerVariable(smDoubleByte), 0);
    EXPECT_EQ(GetScriptVariable(GetScriptManagerVariable(smKeyScript), smScriptKeys), 0);
    EXPECT_NE(GetScriptVariable(smRoman, smScriptEnabled), 0);
    EXPECT_EQ(GetScriptVariable(1, smScriptEnabled), 0);

    CharByteTable table;
    // One entry is set beforehand to show that the call really writes the table. All zeros
    // afterwards means that no byte begins a two-byte character.
    table[7] = 1;
    EXPECT_TRUE(FillParseTable(table, smCurrentScript));
    for (char entry : table)
        EXPECT_EQ(entry, 0);
    EXPECT_FALSE(FillParseTable(table, 1));
}

TEST_F(EventQueue, WorkersPostWhileTheMainThreadReads) {
    constexpr int kThreads = 4;
    // Four times ten is 40 events, fewer than the 64 the queue holds, so none is dropped even if
    // the reader falls behind. With more, the loop below could wait for events that no longer
    // exist.
    constexpr int kEach = 10;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                PostEvent(osEvt, UInt32(t * 100 + i));
        });
    size_t received = 0;
    EventRecord e;
    while (received < size_t(kThreads * kEach)) {
        if (GetNextEvent(osMask, &e))
            ++received;
        else
            std::this_thread::yield();
        // Looks through the queue while the workers add to it, and must not take anything, or the
        // count would never be reached.
        CheckEventQueueForUserCancel();
    }
    for (std::thread& w : workers)
        w.join();
    // After the workers have ended nothing more can arrive, so a leftover would be an event posted
    // twice.
    EXPECT_FALSE(EventAvail(everyEvent, &e));
}

TEST(DoubleClickTime, IsHalfASecondInTicks) {
    // Ticks run at 60 a second, so 30 of them make half a second.
    EXPECT_EQ(GetDblTime(), 30u);
}
