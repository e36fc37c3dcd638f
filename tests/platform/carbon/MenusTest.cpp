/*
 * Runs the Menu Manager on a small set of menus without a real screen. The fixture builds 'MENU'
 * resources byte by byte, loads them with GetMenu and inserts File in the bar and Export as a
 * submenu. Tests then feed in key events or queued choices and read the answer as a menu result,
 * with the menu's id in the high word and the item in the low one. Quit and Preferences give 0
 * instead and arrive as Apple events in the program's own queue, which tests have to empty so that
 * later ones do not find them.
 */
#include "ModelFixture.h"
#include "TempResourceFile.h"

#include "appleevents/AppleEvents.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/menus/MenuBar.h"

#include <cstring>
#include <string>

namespace {

// When key is hMenuCmd the item opens a submenu, and mark holds that submenu's id instead of a
// mark character.
struct ItemSpec {
    std::string text;
    UInt8 key;
    UInt8 mark;
};

// A 'MENU' in the classic layout.
std::vector<UInt8> MenuResource(short id, UInt32 enableFlags, const std::string& title,
                                std::initializer_list<ItemSpec> items) {
    // The fixed part is 14 bytes, with the id at 0 and the enable flags at 10; the fields between
    // stay zero. Numbers are written big-endian whatever the host.
    std::vector<UInt8> bytes(14, 0);
    WriteBE16(&bytes[0], UInt16(id));
    WriteBE32(&bytes[10], enableFlags);
    std::vector<UInt8> t = TempResourceFile::Pascal(title);
    bytes.insert(bytes.end(), t.begin(), t.end());
    for (const ItemSpec& item : items) {
        std::vector<UInt8> p = TempResourceFile::Pascal(item.text);
        bytes.insert(bytes.end(), p.begin(), p.end());
        // Four bytes follow each item's text: icon, key, mark and style.
        bytes.insert(bytes.end(), {0, item.key, item.mark, 0});
    }
    // An empty item text ends the list.
    bytes.push_back(0);
    return bytes;
}

// The events the program sent itself so far, taken and dropped.
void DropQueuedAppleEvents() {
    EventRecord record{};
    // Stops at the first turn without an event; the limit of 100 keeps a program that goes on
    // sending events from hanging the test.
    for (int turn = 0; turn < 100 && WaitNextEvent(highLevelEventMask, &record, 0, nullptr); ++turn)
        if (record.what == kHighLevelEvent) AEProcessAppleEvent(&record);
}

std::string ItemText(MenuRef menu, MenuItemIndex item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

class Menus : public ModelTest {
protected:
    // File (129): New#2 with N, Open... disabled, Export -> submenu 200; Export (200): As Image with E.
    void SetUp() override {
        ModelTest::SetUp();
        // Bit 0 enables the menu and bit n item n, so clearing bit 2 disables only "Open...". The
        // resources must be added before GetMenu looks for them.
        fResources.AddBytes('MENU', 129,
                            MenuResource(129, 0xFFFFFFFF & ~(1u << 2), "File",
                                         {{"New#2", 'N', 0}, {"Open...#3", 'O', 0}, {"Export", hMenuCmd, 200}}));
        fResources.AddBytes('MENU', 200, MenuResource(200, 0xFFFFFFFF, "Export", {{"As Image", 'E', 0}}));
        fFile = GetMenu(129);
        fExport = GetMenu(200);
        ASSERT_NE(fFile, nullptr);
        ASSERT_NE(fExport, nullptr);
        // 0 puts the menu at the end of the bar, while hierMenu makes Export findable as a submenu
        // without giving it a title there.
        InsertMenu(fFile, 0);
        InsertMenu(fExport, hierMenu);
    }
    void TearDown() override {
        ReleaseMenu(fFile);
        ReleaseMenu(fExport);
        ModelTest::TearDown();
    }

    static EventRecord Key(UInt8 character, UInt8 keyCode, EventModifiers modifiers) {
        // The message holds the key code above the character: 'n' with code 0x2D gives 0x2D6E.
        return EventRecord{keyDown, UInt32(keyCode) << 8 | character, 0, Point{0, 0}, modifiers};
    }

    TempResourceFile fResources;
    MenuRef fFile = nullptr;
    MenuRef fExport = nullptr;
};

TEST_F(Menus, AResourceGivesItemsKeysMarksAndEnabledStates) {
    EXPECT_EQ(GetMenuID(fFile), 129);
    EXPECT_EQ(CountMenuItems(fFile), 3);
    EXPECT_EQ(ItemText(fFile, 1), "New#2"); // splitting at "#" is the program's business
    EXPECT_TRUE(IsMenuItemEnabled(fFile, 0));
    EXPECT_TRUE(IsMenuItemEnabled(fFile, 1));
    EXPECT_FALSE(IsMenuItemEnabled(fFile, 2));
    CharParameter key = 0, mark = 0;
    GetItemCmd(fFile, 3, &key);
    GetItemMark(fFile, 3, &mark);
    EXPECT_EQ(key, hMenuCmd);
    EXPECT_EQ(mark, 200);
    MenuID sub = 0;
    GetMenuItemHierarchicalID(fFile, 3, &sub);
    EXPECT_EQ(sub, 200);
    EXPECT_EQ(GetMenuHandle(200), fExport);
    EXPECT_EQ(GetMenu(999), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
}

TEST_F(Menus, ATruncatedResourceGivesNoMenu) {
    std::vector<UInt8> bytes = MenuResource(300, 1, "Cut", {{"Long item", 'L', 0}});
    // The whole resource is 14 + 4 + 10 + 4 + 1 = 33 bytes. Cutting 6 takes the end mark, the four
    // attribute bytes and the last letter, so the item's length byte points past the end.
    bytes.resize(bytes.size() - 6);
    fResources.AddBytes('MENU', 300, bytes);
    EXPECT_EQ(GetMenu(300), nullptr);
}

TEST_F(Menus, ItemZeroIsTheWholeMenu) {
    DisableMenuItem(fFile, 0);
    EXPECT_FALSE(IsMenuItemEnabled(fFile, 0));
    // The item keeps its own state, so enabling the menu again brings back exactly what was there.
    EXPECT_TRUE(IsMenuItemEnabled(fFile, 1));
    EXPECT_EQ(MenuKey('N'), 0u); // a disabled menu takes no keys
    EnableMenuItem(fFile, 0);
    // The lower-case key matches the item's 'N', and the chosen menu's title stays highlighted.
    EXPECT_EQ(MenuKey('n'), (129u << 16) | 1);
    EXPECT_EQ(GetMenuHilite(), 129);
}

TEST_F(Menus, MenuEventMatchesKeysModifiersAndSubmenus) {
    // Typing '+' may itself take Shift, so Shift must not count against this key, as it does
    // against the letter N.
    SetItemCmd(fExport, 1, '+');
    struct Case {
        EventRecord event;
        MenuResult result;
    };
    const Case cases[] = {
        {Key('n', 0x2D, cmdKey), (129u << 16) | 1},
        {Key('n', 0x2D, 0), 0},                         // no Command
        {Key('N', 0x2D, cmdKey | shiftKey), 0},         // the item asks no Shift
        {Key('o', 0x1F, cmdKey), 0},                    // disabled item
        {Key('+', 0x18, cmdKey | shiftKey), (200u << 16) | 1}, // in the submenu
        {Key('=', 0x18, cmdKey), 0},
        {Key('q', 0x0C, cmdKey), 0}, // the application menu's: the system answers it
    };
    for (const Case& c : cases) EXPECT_EQ(MenuEvent(&c.event), c.result) << char(c.event.message & 0xFF);
    // Command-Q above has sent a quit event, which would otherwise wait in the queue.
    DropQueuedAppleEvents();
    SetMenuItemModifiers(fFile, 1, kMenuShiftModifier);
    EventRecord shifted = Key('N', 0x2D, cmdKey | shiftKey);
    // The same event gave 0 in the table; it matches now because the item asks for Shift.
    EXPECT_EQ(MenuEvent(&shifted), (129u << 16) | 1);
}

// Quit and Preferences, by key or by a choice in the menu, reach the program
// as the standard events it sends itself, never as a menu result.
TEST_F(Menus, TheApplicationMenusItemsBecomeEventsToTheProgramItself) {
    // Older events must go first, or the loop below could take one of them for the answer to its
    // first case.
    DropQueuedAppleEvents();
    // Preferences starts out disabled and would not be sent; it is disabled again at the end.
    EnableMenuCommand(nullptr, kHICommandPreferences);
    struct Case {
        const char* what;
        bool byKey;
        char key;
        MenuItemIndex item;
        AEEventID sent;
    };
    const Case cases[] = {
        {"Command-Q", true, 'q', 0, kAEQuitApplication},
        {"Command-comma", true, ',', 0, 'pref'},
        {"Quit chosen", false, 0, 2, kAEQuitApplication},
        {"Preferences chosen", false, 0, 1, 'pref'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.byKey) {
            EventRecord key = Key(c.key, 0, cmdKey);
            EXPECT_EQ(MenuEvent(&key), 0u);
        } else {
            carbon_internal::QueueMenuChoice(kApplicationMenuID, c.item);
            EXPECT_EQ(MenuSelect(Point{1, 10}), 0u);
        }
        EventRecord record{};
        bool arrived = false;
        // The event may take several turns to arrive, so up to 100 are allowed.
        for (int turn = 0; turn < 100 && !arrived; ++turn)
            arrived = WaitNextEvent(highLevelEventMask, &record, 0, nullptr) && record.what == kHighLevelEvent;
        ASSERT_TRUE(arrived);
        AEEventID eventID = 0;
        // A high-level event carries its class in message and its id in the four bytes of where,
        // so the bits are copied out of the Point unchanged.
        std::memcpy(&eventID, &record.where, sizeof eventID);
        EXPECT_EQ(record.message, UInt32(kCoreEventClass));
        EXPECT_EQ(eventID, c.sent);
        // Processing finishes this event, so the next case waits for its own.
        AEProcessAppleEvent(&record);
    }
    DisableMenuCommand(nullptr, kHICommandPreferences);
}

TEST_F(Menus, CommandIdsAreFoundInTheApplicationMenuTheBarAndSubmenus) {
    SetMenuItemCommandID(fExport, 1, 'expi');
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    // With no menu given the search covers all menus, and 1 asks for the first match.
    ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, 'expi', 1, &menu, &item), noErr);
    EXPECT_EQ(menu, fExport);
    EXPECT_EQ(item, 1);
    EXPECT_EQ(GetIndMenuItemWithCommandID(nullptr, 'none', 1, &menu, &item), menuItemNotFoundErr);

    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kHICommandPreferences));
    EnableMenuCommand(nullptr, kHICommandPreferences);
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandPreferences));
    DisableMenuCommand(nullptr, kHICommandPreferences);
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandQuit));
}

TEST_F(Menus, TheHelpMenuStaysLastInTheBar) {
    MenuRef help = nullptr;
    MenuItemIndex first = 0;
    ASSERT_EQ(HMGetHelpMenu(&help, &first), noErr);
    EXPECT_EQ(GetMenuID(help), -16490);
    EXPECT_EQ(first, 1);
    MenuRef edit = nullptr;
    CreateNewMenu(130, 0, &edit);
    InsertMenu(edit, 0);
    InsertMenu(edit, 0); // already there
    AppendMenuItemTextWithCFString(help, CFSTR("Topics"), 0, 0, nullptr);
    HeadlessPresenter::ChooseMenuItem(kHMHelpMenuID, 1);
    // As an unsigned word -16490 is 65536 - 16490 = 49046. Without the inner cast the sign bits
    // would be shifted along with it.
    EXPECT_EQ(MenuSelect(Point{10, 10}), (UInt32(UInt16(-16490)) << 16) | 1);
    DeleteMenu(130);
    EXPECT_EQ(GetMenuHandle(130), nullptr);
    // DeleteMenu only takes the menu out of the list; the reference from CreateNewMenu is still
    // the test's to release.
    ReleaseMenu(edit);
}

TEST_F(Menus, MenuSelectAnswersTheQueuedChoiceOfAnEnabledItem) {
    HeadlessPresenter::ChooseMenuItem(129, 1);
    HeadlessPresenter::ChooseMenuItem(129, 2); // disabled
    EventRecord e{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    WindowRef none = nullptr;
    EXPECT_EQ(FindWindow(e.where, &none), inMenuBar);
    // Each call uses up one queued choice: the first gives item 1, the second meets the disabled
    // item and gives 0, and the third finds nothing left.
    EXPECT_EQ(MenuSelect(e.where), (129u << 16) | 1);
    EXPECT_EQ(MenuSelect(e.where), 0u);
    EXPECT_EQ(MenuSelect(e.where), 0u);
}

TEST_F(Menus, DrawMenuBarIsCounted) {
    // Only the difference is checked, since drawing done before this point may already have been
    // counted.
    UInt32 before = HeadlessPresenter::MenuBarDrawCount();
    DrawMenuBar();
    DrawMenuBar();
    EXPECT_EQ(HeadlessPresenter::MenuBarDrawCount() - before, 2u);
}

TEST_F(Menus, ItemsAreInsertedAndDeletedInPlace) {
    // The new item goes in after item 1, so it becomes item 2 and "Open..." moves to 3 until the
    // deletion brings it back.
    InsertMenuItemTextWithCFString(fFile, CFSTR("-"), 1, kMenuItemAttrSeparator, 0);
    EXPECT_EQ(CountMenuItems(fFile), 4);
    EXPECT_EQ(ItemText(fFile, 2), "-");
    EXPECT_FALSE(IsMenuItemEnabled(fFile, 2));
    DeleteMenuItem(fFile, 2);
    EXPECT_EQ(ItemText(fFile, 2), "Open...#3");
    CheckMenuItem(fFile, 1, true);
    CharParameter mark = 0;
    GetItemMark(fFile, 1, &mark);
    EXPECT_EQ(mark, checkMark);
}

} // namespace
