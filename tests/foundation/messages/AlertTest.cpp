// Alerts and notes: built from 'ALRT' and 'DITL', answered on the main
// thread, by the user, by keys, or by themselves when nobody can answer.
#include "MessagesTestSupport.h"

#include "carbon/events/Events.h"
#include "carbon/processes/FrontProcess.h"
#include "src/foundation/messages/AlertBuilding.h"
#include "src/foundation/messages/CMessenger.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/messages/USheets.h"

#include <thread>

#include <atomic>

namespace {

using namespace msgtest;

TCFString S(const char* text) {
    return TCFString(text, kCFStringEncodingUTF8);
}

// The count passed is one less than the buffer holds, which leaves a spare byte at its end. The
// returned std::string owns its own bytes, so it outlives the local buffer.
std::string UTF8Of(const TCFString& text) {
    char buffer[512];
    return text.UTF8(sizeof buffer - 1, buffer);
}

class AlertTest : public MessagesTest {
protected:
    // Erase (item 2) on the right, Cancel (item 1) on the left, Duplicate
    // (item 3) leftmost; the message below the title text.
    void AddEraseAlert(short id, UInt16 stages) {
        // The 'ALRT' and its 'DITL' get the same number, so a test can hand one id to
        // PresentAlert, ParseDITL or CreateStandardAlertFromALRT.
        resources.AddAlert(id, id, stages);
        // The list order matches neither layout order: the buttons' left edges run 200, 300, 20,
        // and the text at top 40 comes before the one at top 10. Code that merely kept the list
        // order would therefore fail the ordering tests.
        resources.AddBytes('DITL', id,
                           DitlBytes({{4, 90, 200, 110, 270, "Cancel"},
                                      {4, 90, 300, 110, 370, "Erase"},
                                      {4, 90, 20, 110, 110, "Duplicate"},
                                      {8 | 128, 40, 70, 80, 370, "The disc will be lost."},
                                      {8 | 128, 10, 70, 30, 370, "Erase ^0?"},
                                      {32 | 128, 10, 20, 42, 52, "", 2}}));
    }
};

// The kinds come back without the disabled bit: the texts are written as 8 | 128 and expected as
// 8. "Erase" has five letters, so DitlBytes adds a pad byte after it, and a parser that did not
// step over that byte would misread everything from item 3 on.
TEST_F(AlertTest, ParseDITLReadsEveryItemKindRectangleAndPad) {
    AddEraseAlert(500, 0);
    std::vector<tAlertItemInfo> items;
    ParseDITL(500, items);
    ASSERT_EQ(items.size(), 6u);
    struct Expected {
        short kind, number, top, left;
        const char* text;
        short icon;
    };
    const Expected expected[] = {{4, 1, 90, 200, "Cancel", 0},   {4, 2, 90, 300, "Erase", 0},
                                 {4, 3, 90, 20, "Duplicate", 0}, {8, 4, 40, 70, "The disc will be lost.", 0},
                                 {8, 5, 10, 70, "Erase ^0?", 0}, {32, 6, 10, 20, "", 2}};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].kind, expected[i].kind) << i;
        EXPECT_EQ(items[i].itemNumber, expected[i].number) << i;
        EXPECT_EQ(items[i].top, expected[i].top) << i;
        EXPECT_EQ(items[i].left, expected[i].left) << i;
        EXPECT_EQ(UTF8Of(items[i].text), expected[i].text) << i;
        EXPECT_EQ(items[i].iconID, expected[i].icon) << i;
    }
    // Item 5 sits at index 4 of the vector, so the result is a number counted from one and not an
    // index. That leaves 0 free to mean that there is no such item.
    EXPECT_EQ(FindItem(items, 5), 5);
    EXPECT_EQ(FindItem(items, 9), 0);
}

TEST_F(AlertTest, MissingOrShortResourcesRaise) {
    std::vector<tAlertItemInfo> items;
    EXPECT_THROW(ParseDITL(777, items), LException);
    // The title has 17 letters and one pad byte. Cutting 6 bytes leaves 12 of them, while the
    // length byte still says 17, so the parser has to check the length against the end of the
    // data.
    std::vector<UInt8> truncated = DitlBytes({{4, 0, 0, 20, 80, "Long enough title"}});
    truncated.erase(truncated.end() - 6, truncated.end());
    resources.AddBytes('DITL', 778, truncated);
    EXPECT_THROW(ParseDITL(778, items), LException);
    // Neither failure may leave a partly read item in the caller's list.
    EXPECT_TRUE(items.empty());
    try {
        UMessenger::PresentAlert(779, 0);
        ADD_FAILURE() << "no alert 779";
    } catch (const LException& e) {
        // This is the Resource Manager's resNotFound, carried unchanged in the exception.
        EXPECT_EQ(e.GetErrorCode(), -192);
    }
}

TEST_F(AlertTest, ButtonsStandRightmostFirstAndTextsTopmostFirst) {
    AddEraseAlert(501, 0x0008);
    UMessenger::ParamText(S("Backup"), TCFString(), TCFString(), TCFString());
    std::vector<tAlertItemInfo> buttons;
    // The buttons come back sorted by left edge from the right: Erase at 300, Cancel at 200,
    // Duplicate at 20. The dialog's default and cancel items are positions in that order and not
    // 'DITL' numbers, so Erase, item 2 of the list, is expected as default 1.
    DialogRef alert = CreateStandardAlertFromALRT(501, 1, buttons, nullptr);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].itemNumber, 2);
    EXPECT_EQ(buttons[1].itemNumber, 1);
    EXPECT_EQ(buttons[2].itemNumber, 3);
    EXPECT_EQ(GetDialogDefaultItem(alert), 1);
    EXPECT_EQ(GetDialogCancelItem(alert), 2);
    // The caller owns the dialog and has to dispose of it; PresentAlert, used below, hands none
    // out.
    DisposeDialog(alert);

    // The answer must be queued before the call, because the user is asked while PresentAlert
    // runs, and with an empty queue this user would decline.
    user.Queue(1);
    UMessenger::PresentAlert(501, 1);
    ASSERT_EQ(user.seen.size(), 1u);
    EXPECT_EQ(user.seen[0].alertID, 501);
    // The title at top 10 comes before the message at top 40, though it is the later item, and ^0
    // has become the first ParamText argument.
    EXPECT_EQ(user.seen[0].texts, (std::vector<std::string>{"Erase Backup?", "The disc will be lost."}));
    EXPECT_EQ(user.seen[0].ButtonTitle(1), "Erase");
    EXPECT_EQ(user.seen[0].ButtonTitle(2), "Cancel");
    EXPECT_EQ(user.seen[0].ButtonTitle(3), "Duplicate");
}

// The answer is always the 'DITL' item number of the button chosen.
TEST_F(AlertTest, AnswersAreItemNumbersWhateverTheDefault) {
    AddEraseAlert(502, 0x0008);
    AddEraseAlert(503, 0);
    // Here position is what the user presses, counted from the right, and item is what
    // PresentAlert must return for it. For alert 502 position 2 is Cancel, which is item 1 of the
    // 'DITL'. The last two fields are the positions the user must be shown as default and cancel,
    // 0 meaning none.
    struct Case {
        short alertID, cancelItem;
        SInt16 position;
        short item;
        SInt16 defaultPosition, cancelPosition;
    };
    const Case cases[] = {
        {502, 1, 1, 2, 1, 2}, // OK on the right is the default
        {502, 1, 2, 1, 1, 2}, // Cancel
        {502, 1, 3, 3, 1, 2}, // the other button
        {503, 1, 1, 2, 2, 0}, // without bit 3 item 1 is the default, wherever it stands
        {502, 2, 2, 1, 1, 0}, // a cancel item equal to the default: no cancel button
    };
    for (const Case& c : cases) {
        // Clearing the log lets each round expect exactly one request and read it at index 0.
        user.seen.clear();
        user.Queue(c.position);
        EXPECT_EQ(UMessenger::PresentAlert(c.alertID, c.cancelItem), c.item)
            << c.alertID << "/" << c.position;
        ASSERT_EQ(user.seen.size(), 1u);
        EXPECT_EQ(user.seen[0].defaultItem, c.defaultPosition) << c.alertID << "/" << c.cancelItem;
        EXPECT_EQ(user.seen[0].cancelItem, c.cancelPosition) << c.alertID << "/" << c.cancelItem;
    }
}

TEST_F(AlertTest, AWorkerGetsItsAnswerAfterTheAlertRanOnTheMainThread) {
    AddEraseAlert(504, 0x0008);
    user.Queue(1);
    // No button has the number -1, so the wait below ends only when the worker has stored a real
    // answer.
    std::atomic<short> answer{-1};
    std::atomic<bool> onMain{false};
    // Notes whether the answer was given on the main thread. The flag is atomic because it is
    // shared through a pointer and read by the test.
    struct Watcher : InteractionObserver {
        std::atomic<bool>* onMain;
        void AlertAnswered(const AlertRequest&, SInt16) override { *onMain = LXThreadInMainThread(); }
    } watcher;
    watcher.onMain = &onMain;
    SetInteractionObserver(&watcher);
    SInt32 id = threadtest::StartThread([&] { answer = UMessenger::PresentAlert(504, 1); });
    // The main thread has to keep yielding here: the alert runs on it while the worker waits for
    // the result.
    EXPECT_TRUE(YieldUntil([&] { return answer != -1; }));
    // The observer is a local object, so it is taken out before the test ends.
    SetInteractionObserver(nullptr);
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(onMain);
    // The worker's lambda refers to locals of this test, so the thread must have ended before they
    // go.
    EXPECT_TRUE(YieldUntil([&] { return threadtest::Ended(id); }));
}

TEST_F(AlertTest, AFailureOnTheMainThreadIsRaisedInTheWorker) {
    std::atomic<SInt32> code{0};
    SInt32 id = threadtest::StartThread([&] {
        // An exception leaving the thread's function would not reach the test, so the worker
        // catches it and passes on only the code. No alert 790 exists, which makes the failure
        // happen while the alert is being built.
        try {
            UMessenger::PresentAlert(790, 0);
        } catch (const LException& e) {
            code = e.GetErrorCode();
        }
    });
    EXPECT_TRUE(YieldUntil([&] { return code != 0; }));
    EXPECT_EQ(code, -192);
    EXPECT_TRUE(YieldUntil([&] { return threadtest::Ended(id); }));
}

// Keys reach the alert's filter when nobody answered it outright.
TEST_F(AlertTest, TheFilterChoosesByKey) {
    AddEraseAlert(505, 0x0008);
    // With no queued answer and no declining, AnswerAlert returns kAlertLeftToEvents, and the
    // posted key has to end the alert.
    user.declineWhenEmpty = false;
    user.allowInteraction = true;
    struct Case {
        UInt32 character;
        UInt16 modifiers;
        short cancelItem;
        short expected;
    };
    const Case cases[] = {
        {13, 0, 1, 2},       // Return: the default
        {3, 0, 1, 2},        // Enter
        {27, 0, 1, 1},       // Escape: the cancel item
        {'.', cmdKey, 1, 1}, // Command-period
        {'d', 0, 1, 3},      // a letter: the button it begins
        {'D', 0, 1, 3},
    };
    for (const Case& c : cases) {
        // Events left from an earlier round or test could answer this alert first.
        FlushEvents(everyEvent, 0);
        // Command is down only while the event is posted and up again before the alert opens, so
        // the result depends on the modifier recorded with the event.
        if (c.modifiers & cmdKey) KeyboardSetKeyDown(kVK_Command, true);
        // An event message holds the character in its low byte and the key code in the next one.
        // Only the period gets a key code here; the other cases are decided by the character
        // alone.
        PostEvent(keyDown, c.character | (c.character == '.' ? UInt32(kVK_ANSI_Period) << 8 : 0));
        KeyboardReleaseAllKeys();
        EXPECT_EQ(UMessenger::PresentAlert(505, c.cancelItem), c.expected) << c.character;
    }
}

TEST_F(AlertTest, EscapeChoosesNothingWithoutACancelButton) {
    AddEraseAlert(506, 0x0008);
    user.declineWhenEmpty = false;
    user.allowInteraction = true;
    FlushEvents(everyEvent, 0);
    // Escape finds no cancel button, since the cancel item passed below equals the default, and no
    // title begins with x. Both keys must be used up without ending the alert, so that Return can
    // choose item 2.
    PostEvent(keyDown, 27);
    PostEvent(keyDown, 'x');
    PostEvent(keyDown, 13);
    EXPECT_EQ(UMessenger::PresentAlert(506, 2), 2); // cancel item 2 is the default: Return ends it
}

// Behind other applications, with no user to ask, an alert answers itself
// with its default button after 300 ticks.
TEST_F(AlertTest, ARefusedAlertAnswersItselfAfterThreeHundredTicks) {
    AddEraseAlert(507, 0x0008);
    user.declineWhenEmpty = false;
    user.allowInteraction = false;
    // With a virtual clock the 300 ticks, five seconds at sixty a second, need not pass in real
    // time. Both TickCount readings are taken while it is installed, and it is removed before it
    // goes out of scope.
    VirtualClock clock;
    SetCurrentClock(&clock);
    SetApplicationInFront(false);
    FlushEvents(everyEvent, 0);
    UInt32 start = TickCount();
    short answer = UMessenger::PresentAlert(507, 1);
    UInt32 passed = TickCount() - start;
    SetApplicationInFront(true);
    SetCurrentClock(nullptr);
    EXPECT_EQ(answer, 2);
    EXPECT_GE(passed, 300u);
    EXPECT_LE(passed, 320u);
}

TEST_F(AlertTest, InFrontTheAlertWaitsForTheUser) {
    AddEraseAlert(508, 0x0008);
    user.declineWhenEmpty = false;
    VirtualClock clock;
    SetCurrentClock(&clock);
    FlushEvents(everyEvent, 0);
    std::atomic<bool> typed{false};
    // Nobody answers for a while; then Escape.
    UInt32 start = TickCount();
    // The key is posted only once the policy has been asked, so it cannot be lost to the flush
    // above or arrive before the alert exists. The counter is atomic because this thread polls it.
    std::thread typist([&] {
        while (user.asked == 0)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostEvent(keyDown, 27);
        typed = true;
    });
    short answer = UMessenger::PresentAlert(508, 1);
    typist.join();
    UInt32 passed = TickCount() - start;
    SetCurrentClock(nullptr);
    EXPECT_TRUE(typed);
    // Item 1 is Cancel, chosen by Escape. An alert that had answered itself would have returned
    // the default, item 2, so this also shows that a refusing policy does not matter in front.
    EXPECT_EQ(answer, 1);
    EXPECT_GT(passed, 0u);
}

TEST_F(AlertTest, SheetsAnswerOneTwoThree) {
    AddEraseAlert(509, 0x0008);
    struct Case {
        SInt16 position;
        short expected;
    };
    // A sheet reports a role and not an item number: 1 for the default, 2 for the other button, 3
    // for cancel. Position 3, Duplicate, therefore gives 2, and position 2, Cancel, gives 3.
    for (Case c : {Case{1, 1}, Case{3, 2}, Case{2, 3}}) {
        user.Queue(c.position);
        EXPECT_EQ(UMessenger::PresentSheetAlert(509, 1, nullptr), c.expected) << c.position;
    }
    user.declineWhenEmpty = false;
    FlushEvents(everyEvent, 0);
    PostEvent(keyDown, 'd');
    EXPECT_EQ(UMessenger::PresentSheetAlert(509, 1, nullptr), 2); // the letter of Duplicate
}

TEST_F(AlertTest, KeyMappingsSkipTheDefaultCancelAndEmptyTitles) {
    std::vector<tAlertItemInfo> buttons(3);
    const char* titles[] = {"save", "", "Quit"};
    for (short i = 0; i < 3; ++i) {
        buttons[size_t(i)].itemNumber = short(i + 1);
        buttons[size_t(i)].text = S(titles[i]);
    }
    // The second and third arguments are the default and cancel buttons counted from one, 0
    // meaning none. The key array is indexed the same way, and letters are stored as capitals, so
    // "save" gives 'S' at index 1.
    tKeyMapping mapping = CreateKeyMapping(buttons, 3, 0);
    EXPECT_EQ(mapping.key[1], 'S');
    EXPECT_EQ(mapping.key[2], 0);
    EXPECT_EQ(mapping.key[3], 0); // the default
    // Now button 2 is the default and button 1 the cancel button, so "save" loses its letter and
    // "Quit" gains one.
    mapping = CreateKeyMapping(buttons, 2, 1);
    EXPECT_EQ(mapping.key[1], 0);
    EXPECT_EQ(mapping.key[3], 'Q');
}

TEST_F(AlertTest, ParamTextKeepsWhatAnEmptyArgumentLeaves) {
    UMessenger::ParamText(S("zero"), S("one"), S("two"), S("three"));
    // An empty string means "leave as it is", so only the second parameter changes. The parameters
    // outlast the call, so a test has to set those it relies on.
    UMessenger::ParamText(TCFString(), S("uno"), TCFString(), TCFString());
    EXPECT_EQ(UTF8Of(UMessenger::Param(0)), "zero");
    EXPECT_EQ(UTF8Of(UMessenger::Param(1)), "uno");
    EXPECT_EQ(UTF8Of(UMessenger::Param(2)), "two");
    EXPECT_EQ(UTF8Of(UMessenger::Param(3)), "three");
}

TEST_F(AlertTest, NotesShowTheListItemWithTheLastParameters) {
    resources.AddStringList(600, {"First", "Copied ^2 of ^0."});
    UMessenger::ParamText(S("10"), TCFString(), S("4"), TCFString());
    UMessenger::ParamText(TCFString(), TCFString(), TCFString(), TCFString());
    // List items count from one, so 2 picks "Copied ^2 of ^0.". The call with four empty strings
    // above must not have cleared "4" and "10".
    EXPECT_EQ(UMessenger::PostMessage(600, 2), 0);
    // The list has two strings. An index past the end still shows a note, with empty text.
    EXPECT_EQ(UMessenger::PostMessage(600, 9), 0);
    ASSERT_EQ(user.seen.size(), 2u);
    EXPECT_EQ(user.seen[0].texts, (std::vector<std::string>{"Copied 4 of 10."}));
    EXPECT_EQ(user.seen[0].ButtonTitle(1), "OK");
    EXPECT_EQ(user.seen[1].texts, (std::vector<std::string>{""}));
}

} // namespace
