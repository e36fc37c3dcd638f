// The menu manager over menus that rezc compiles: command numbers read out of
// item texts, lookups both ways, menus added and removed, the Aqua layout,
// saving and restoring the bar, merged redraws and the update before a menu
// opens.
#include "src/framework/menus/CBartender.h"

#include "base/MacErrors.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CBureaucrat.h"
#include "src/framework/core/CChore.h"
#include "src/framework/menus/CMBarChore.h"
#include "tests/platform/carbon/ModelFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Compiles a small menu source with rezc once for the suite and runs a CBartender over the result,
// comparing its answers with what the Menu Manager reports. Item texts such as "Open#3" carry
// command numbers, which the manager strips off and then uses to translate between commands and
// items. The resource file must be open and the application in place before Make builds a bar,
// since menus are read from the one and redraws are handed to the other as urgent chores.
// ChoreKeeper holds those chores until a test runs them. Tests and EnablingGopher share the
// globals gBartender and gGopher, which TearDown tidies up.
constexpr short kExtraCommand = 25035;
constexpr short kWideBar = 5;
constexpr short kWideFirstMenu = 100;
// Two more than the 32 menus a bar state has bits for, so menus 132 and 133 fall outside it.
constexpr int kWideMenus = 34;

// Bar 1: the menus of an application with a File menu whose end the Aqua
// layout takes away; bar 2 swaps the menus after the first; bar 5 has more
// menus than a bar state holds.
std::string MenuSource() {
    // Several entries are odd on purpose: menus 30 and 31 are each other's submenus, bar 6 lists a
    // menu 77 that has no resource, menus 4 and 10 share the key K, and "Back" carries a negative
    // number.
    std::string source = R"(
        resource 'MENU' 1 { title "App" item "About#256" }
        resource 'MENU' 2 {
            title "File"
            item "New#2" key "N"
            item "Open#3"
            item "-" disabled
            item "Write#25035"
            item "-" disabled
            item "Quit#1" key "Q"
        }
        resource 'MENU' 3 {
            title "Edit"
            item "Undo#16"
            item "Export" submenu 21
            item "Plain"
            item "Back#-7"
        }
        resource 'MENU' 21 { title "Export" item "As Image#40" item "As Folder#41" }
        resource 'MENU' 4 { title "Tools" item "Tool#60" key "K" }
        resource 'MENU' 10 { title "Later" item "Later#70" key "K" }
        resource 'MENU' 30 { title "Round" item "Back" submenu 31 }
        resource 'MENU' 31 { title "Trip" item "Forth" submenu 30 }
        resource 'MBAR' 1 { 1 2 3 }
        resource 'MBAR' 2 { 1 4 }
        resource 'MBAR' 6 { 1 77 }
    )";
    std::string wide = "resource 'MBAR' 5 {";
    // Writes the menus 100 to 133 into the source and gathers their IDs for bar 5 on the side,
    // because a resource cannot be defined inside another one. The bar is closed and appended at
    // the end.
    for (int i = 0; i < kWideMenus; ++i) {
        int id = kWideFirstMenu + i;
        source += "resource 'MENU' " + std::to_string(id) + " { title \"M\" item \"I\" }\n";
        wide += " " + std::to_string(id);
    }
    return source + wide + " }\n";
}

// Keeps the urgent chores it is given, to run them when the test says so.
class ChoreKeeper : public CApplication {
public:
    // Chores that a test never ran are still owned here and go with the application.
    ~ChoreKeeper() override { Clear(); }
    void AssignUrgentChore(CChore* chore) override { chores.push_back(chore); }
    // Performs and deletes the chores as the event loop would after an event.
    void RunChores() {
        std::vector<CChore*> due;
        // The list is emptied before the first chore runs. A chore assigned during Perform then
        // waits for the next call instead of changing the vector being walked.
        due.swap(chores);
        for (CChore* chore : due) {
            long sleep = cMaxSleepTime;
            chore->Perform(&sleep);
            delete chore;
        }
    }
    void Clear() {
        for (CChore* chore : chores)
            delete chore;
        chores.clear();
    }
    std::vector<CChore*> chores;
};

// Enables what it is told and notes what it found dimmed.
class EnablingGopher : public CBureaucrat {
public:
    // The order matters to the test of UpdateAllMenus: it first notes whether command 2 is dimmed,
    // then enables its commands and throws last, so that the commands are already enabled when the
    // failure happens.
    void UpdateMenus() override {
        ++calls;
        newWasDimmed = !ItemEnabled(2);
        for (long command : enable)
            gBartender->EnableCmd(command);
        if (fails) throw std::runtime_error("the chain failed");
    }
    // An unknown command leaves the menu null and counts as not enabled, so a false alone does not
    // prove that the item exists.
    static bool ItemEnabled(long command) {
        short menuID = 0, item = 0;
        MenuRef menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu && IsMenuItemEnabled(menu, MenuItemIndex(item));
    }
    std::vector<long> enable;
    bool fails = false;
    bool newWasDimmed = false;
    int calls = 0;
};

std::string Text(const TCFString& s) {
    char buffer[256];
    return s.UTF8(sizeof buffer - 1, buffer);
}

std::string ItemText(MenuRef menu, MenuItemIndex item) {
    CFStringRef text = nullptr;
    if (CopyMenuItemTextAsCFString(menu, item, &text) != noErr) return "<none>";
    return Text(TCFString::Adopt(text));
}

class Bartender : public ModelTest {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "kavor-bartender-XXXXXX").string();
        // mkdtemp writes the folder's final name over the X's, so it needs the string's own
        // buffer, and the path is taken from it afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        sFolder = pattern;
        // The stream is a temporary that closes at the end of this statement, so the whole source
        // is on disk before rezc reads it.
        std::ofstream(sFolder / "menus.rez", std::ios::binary) << MenuSource();
        // The single quotes keep paths with spaces in one piece for the shell.
        std::string command = std::string("'") + kavortest::BinaryDir() + "/tools/rezc/rezc' -o '" +
                              (sFolder / "menus.rsrc").string() + "' '" + (sFolder / "menus.rez").string() +
                              "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() { fs::remove_all(sFolder); }

    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((sFolder / "menus.rsrc").c_str(), 1, &fRefNum), noErr);
        fApplication = std::make_unique<ChoreKeeper>();
        // Remembered so that a test which puts its own gopher in the chain can put this one back.
        fGopher = gGopher;
    }
    void TearDown() override {
        // The manager goes first, while the application and the resource file it worked with are
        // still there.
        delete gBartender;
        gGopher = fGopher;
        fApplication.reset();
        // The number starts at -1, so nothing is closed if SetUp fails before the file is opened.
        if (fRefNum > 0) CloseResFile(fRefNum);
        ModelTest::TearDown();
    }

    // TearDown deletes just the manager that gBartender holds, so a test may call this once; a
    // second call would lose the first manager.
    CBartender& Make(short menuBar = 1, long extraCommand = 0, bool extraSeparator = false) {
        gBartender = new CBartender(menuBar, extraCommand, extraSeparator);
        return *gBartender;
    }

    static std::vector<std::string> Items(MenuRef menu) {
        std::vector<std::string> texts;
        for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i)
            texts.push_back(ItemText(menu, i));
        return texts;
    }

    // Item 0 stands for the menu as a whole.
    static bool MenuEnabled(MenuID id) { return IsMenuItemEnabled(GetMenuHandle(id), 0); }

    static inline fs::path sFolder;
    short fRefNum = -1;
    std::unique_ptr<ChoreKeeper> fApplication;
    CBureaucrat* fGopher = nullptr;
};

TEST_F(Bartender, AnItemTextGivesItsNameAndTheNumberAfterTheFirstDelimiter) {
    CBartender& bar = Make();
    struct Case {
        const char* text;
        const char* name;
        long command;
    };
    // The text is cut at the first "#" and the number ends at the next one, so "A#1#2" gives "A"
    // and 1. Without digits the command is 0, and an item may have a number but no name.
    const Case cases[] = {
        {"Name#5", "Name", 5}, {"A#1#2", "A", 1}, {"Plain", "Plain", 0},   {"-", "-", 0},
        {"Name#", "Name", 0},  {"#12", "", 12},   {"Back#-7", "Back", -7},
    };
    for (const Case& c : cases) {
        // Starts at a number that no case expects, so a result of 0 must have been written by the
        // call.
        long command = 99;
        EXPECT_EQ(Text(bar.ParseItemString(TCFString(c.text), &command)), c.name) << c.text;
        EXPECT_EQ(command, c.command) << c.text;
    }
    // The menus of the bar show the names alone.
    EXPECT_EQ(Items(bar.FindMacMenu(3)), (std::vector<std::string>{"Undo", "Export", "Plain", "Back"}));
}

TEST_F(Bartender, AChosenItemMapsToItsCommand) {
    CBartender& bar = Make();
    // An item the resource did not hold.
    AppendMenuItemTextWithCFString(bar.FindMacMenu(21), CFSTR("Added"), 0, 0, nullptr);
    struct Case {
        short menu;
        short item;
        long command;
    };
    // An item with no usable number of its own is named by its place, as the negative of menu
    // times 65536 plus item: item 3 of menu 21 gives -1376259. "Back#-7" gets -196612 for menu 3,
    // item 4, since its -7 would be mistaken for such a place. An item the resource held without a
    // number gives 0 instead.
    const Case cases[] = {
        {kHMHelpMenuID, 2, 'Hela' + 2}, // the system's help menu
        {77, 1, 0},                     // a menu the manager does not hold
        {3, 0, 0},                      // no item
        {3, 1, 16},
        {3, 3, 0}, // an item without a number
        {21, 2, 41},
        {21, 3, -(21L * 65536 + 3)}, // item 3 of a two-item menu
        {3, 4, -(3L * 65536 + 4)},   // a negative number is not the item's own
    };
    for (const Case& c : cases)
        EXPECT_EQ(bar.FindCmdNumber(c.menu, c.item), c.command) << c.menu << "/" << c.item;
}

TEST_F(Bartender, ACommandMapsBackToItsMenuAndItem) {
    CBartender& bar = Make();
    AppendMenuItemTextWithCFString(bar.FindMacMenu(21), CFSTR("Added"), 0, 0, nullptr);
    struct Case {
        long command;
        short menu;
        short item;
    };
    // A negative command is split back into menu and item, which finds the added item. An unknown
    // command and a place in a menu that is not held both give zeros.
    const Case cases[] = {
        {16, 3, 1}, {41, 21, 2}, {-(21L * 65536 + 3), 21, 3}, {999, 0, 0}, {-(77L * 65536 + 1), 0, 0}};
    for (const Case& c : cases) {
        // The values start as ones that are no valid answer, so the zeros and the null menu must
        // come from FindMenuItem.
        short menuID = -1, item = -1;
        MenuRef menu = reinterpret_cast<MenuRef>(1);
        bar.FindMenuItem(c.command, &menuID, &menu, &item);
        EXPECT_EQ(menuID, c.menu) << c.command;
        EXPECT_EQ(item, c.item) << c.command;
        EXPECT_EQ(menu, c.menu ? bar.FindMacMenu(c.menu) : nullptr) << c.command;
    }
    // Zero means that no such item or menu was found, and letter case counts.
    EXPECT_EQ(bar.FindItemText(3, TCFString("Plain")), 3);
    EXPECT_EQ(bar.FindItemText(3, TCFString("plain")), 0);
    EXPECT_EQ(bar.FindItemText(77, TCFString("Plain")), 0);
}

TEST_F(Bartender, ItemsChangeByCommand) {
    CBartender& bar = Make();
    MenuRef edit = bar.FindMacMenu(3);
    bar.DisableCmd(16);
    EXPECT_FALSE(IsMenuItemEnabled(edit, 1));
    bar.EnableCmd(16);
    EXPECT_TRUE(IsMenuItemEnabled(edit, 1));
    bar.SetCmdText(16, TCFString("Undo Typing"));
    EXPECT_EQ(Text(bar.GetCmdText(16)), "Undo Typing");
    EXPECT_TRUE(bar.GetCmdText(999).IsEmpty());

    CharParameter mark = 0;
    bar.CheckMarkCmd(16, true);
    GetItemMark(edit, 1, &mark);
    EXPECT_EQ(mark, checkMark);
    // The mark belongs to the menu: from here on CheckMarkCmd puts 0xA5 and not a check mark
    // beside items of menu 3.
    bar.SetMenuMarkChar(3, 0xA5);
    bar.CheckMarkCmd(16, true);
    GetItemMark(edit, 1, &mark);
    EXPECT_EQ(mark, 0xA5);
    bar.CheckMarkCmd(16, false);
    GetItemMark(edit, 1, &mark);
    EXPECT_EQ(mark, noMark);
    // Unknown commands change nothing.
    bar.EnableCmd(999);
    bar.CheckMarkCmd(999, true);
    bar.SetCmdText(999, TCFString("x"));
}

TEST_F(Bartender, InsertedAndRemovedItemsKeepTheCommandListInStep) {
    CBartender& bar = Make();
    // The last argument is the item to insert after. A negative one puts the item at the top, one
    // beyond the end appends it, and 1 puts "Second" right below "First".
    bar.InsertMenuCmd(50, TCFString("First"), 3, -5);
    bar.InsertMenuCmd(51, TCFString("Last"), 3, 99);
    bar.InsertMenuCmd(52, TCFString("Second"), 3, 1);
    MenuRef edit = bar.FindMacMenu(3);
    EXPECT_EQ(Items(edit),
              (std::vector<std::string>{"First", "Second", "Undo", "Export", "Plain", "Back", "Last"}));
    // "Back" is now item 6, so its command names the new place: -(3 * 65536 + 6) = -196614. The
    // two zeros are "Export" and "Plain".
    const long commands[] = {50, 52, 16, 0, 0, -(3L * 65536 + 6), 51};
    for (short item = 1; item <= 7; ++item)
        EXPECT_EQ(bar.FindCmdNumber(3, item), commands[item - 1]) << item;
    bar.RemoveMenuCmd(52);
    // The flag takes the item above whatever it is: "Back" is no separator and goes all the same.
    bar.RemoveMenuCommand(51, true); // with "Back" above it
    EXPECT_EQ(Items(edit), (std::vector<std::string>{"First", "Undo", "Export", "Plain"}));
    EXPECT_EQ(bar.FindCmdNumber(3, 2), 16);
    // The first item has nothing above it to take along.
    bar.RemoveMenuCommand(50, true);
    EXPECT_EQ(Items(edit), (std::vector<std::string>{"Undo", "Export", "Plain"}));
    EXPECT_EQ(bar.FindCmdNumber(3, 1), 16);
}

TEST_F(Bartender, TheAquaLayoutMovesPreferencesAndQuitToTheApplicationMenu) {
    MenuRef app = GetMenuHandle(kApplicationMenuID);
    MenuRef pref = nullptr;
    MenuItemIndex prefItem = 0;
    ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, 'pref', 1, &pref, &prefItem), noErr);
    ASSERT_EQ(pref, app);
    // Preferences first gets a shifted P as its key, so that the plain comma found below must have
    // been set by the layout.
    SetItemCmd(app, prefItem, 'P');
    SetMenuItemModifiers(app, prefItem, kMenuShiftModifier);

    CBartender& bar = Make(1, kExtraCommand, true);
    CharParameter key = 0;
    UInt8 modifiers = 0xFF;
    GetItemCmd(app, prefItem, &key);
    GetMenuItemModifiers(app, prefItem, &modifiers);
    EXPECT_EQ(key, ',');
    EXPECT_EQ(modifiers, kMenuNoModifiers);
    // Quit goes with the separator above it, the extra command with its own.
    EXPECT_EQ(Items(bar.FindMacMenu(2)), (std::vector<std::string>{"New", "Open"}));
    EXPECT_EQ(bar.FindCmdNumber(2, 2), 3);
    // Item 3 is gone from the command list as well, so it is answered by place and not with a
    // leftover command.
    EXPECT_EQ(bar.FindCmdNumber(2, 3), -(2L * 65536 + 3));
}

TEST_F(Bartender, WithoutAnExtraCommandOnlyQuitAndItsSeparatorGo) {
    CBartender& bar = Make(1, 0, false);
    EXPECT_EQ(Items(bar.FindMacMenu(2)), (std::vector<std::string>{"New", "Open", "-", "Write"}));
    // When it is not named as the extra command, 25035 is an item like the others and stays, here
    // as item 4.
    EXPECT_EQ(bar.FindCmdNumber(2, 4), kExtraCommand);
}

TEST_F(Bartender, TheBarIsBuiltOnceFromItsResources) {
    UInt32 draws = MenuBarDrawCount();
    CBartender& bar = Make();
    // Building draws the bar directly, without leaving a chore for later.
    EXPECT_EQ(MenuBarDrawCount(), draws + 1);
    EXPECT_TRUE(fApplication->chores.empty());
    for (MenuID id : {1, 2, 3, 21})
        EXPECT_EQ(GetMenuHandle(id), bar.FindMacMenu(id)) << id;
    // Menus 1, 2 and 3 come from the bar and 21 comes along as the submenu of "Export".
    EXPECT_EQ(bar.CountMenus(), 4);
    EXPECT_EQ(bar.GetMenuBarID(), 1);
}

TEST_F(Bartender, MissingResourcesFailWithResNotFound) {
    // No bar; a bar that lists a menu there is not.
    for (short bar : {short(9), short(6)}) {
        // IBartender is called apart from the constructor so that the failure strikes a local
        // manager, which is then destroyed normally.
        CBartender empty;
        try {
            empty.IBartender(bar);
            ADD_FAILURE() << "built bar " << bar;
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), resNotFound);
        }
    }
    // Clears away whatever the failed builds put into the bar before a complete one is made.
    ClearMenuBar();
    CBartender& bar = Make();
    try {
        bar.AddMenu(77, true, 0);
        ADD_FAILURE() << "added a missing menu";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), resNotFound);
    }
    // The failed addition leaves no entry behind: the index is -1 and the four menus of bar 1
    // remain.
    EXPECT_EQ(bar.FindMenuIndex(77), -1);
    EXPECT_EQ(bar.CountMenus(), 4);
}

TEST_F(Bartender, AMenuAddedTwiceAndRemovedOnceStays) {
    CBartender& bar = Make();
    // Each addition counts as one use, so two removals are needed. The second call, which asks for
    // no place in the bar, does not take away the place the first one gave.
    bar.AddMenu(4, true, 0);
    bar.AddMenu(4, false, 0);
    bar.RemoveMenu(4);
    EXPECT_NE(bar.FindMacMenu(4), nullptr);
    EXPECT_NE(GetMenuHandle(4), nullptr);
    bar.RemoveMenu(4);
    EXPECT_EQ(bar.FindMacMenu(4), nullptr);
    EXPECT_EQ(GetMenuHandle(4), nullptr);
    bar.RemoveMenu(4); // unknown now: nothing happens
}

TEST_F(Bartender, SubmenusComeAndGoWithTheirMenu) {
    CBartender& bar = Make();
    bar.RemoveMenu(3);
    EXPECT_EQ(bar.FindMacMenu(21), nullptr);
    EXPECT_EQ(GetMenuHandle(21), nullptr);
    // Of the four menus, Edit and its submenu Export are gone.
    EXPECT_EQ(bar.CountMenus(), 2);

    // Menus that lead to each other end the walk at the first seen again.
    bar.AddMenu(30, true, 0);
    EXPECT_NE(GetMenuHandle(31), nullptr);
    bar.RemoveMenu(30); // its submenu still uses it
    EXPECT_NE(GetMenuHandle(30), nullptr);
    // Adding menu 30 counted it twice, once for the call and once for the item in 31 that leads
    // back to it. The second removal ends both uses, and 31 goes along.
    bar.RemoveMenu(30);
    EXPECT_EQ(GetMenuHandle(30), nullptr);
    EXPECT_EQ(GetMenuHandle(31), nullptr);
    EXPECT_EQ(bar.CountMenus(), 2);
}

TEST_F(Bartender, AnInsertedSubmenuIsReachedThroughItsParentsNewItem) {
    CBartender& bar = Make();
    // Puts menu 4 below item 1 of menu 2 as a submenu with command 80. The new item takes its text
    // from the menu's title, "Tools", and "Open" moves down to item 3 with its command.
    bar.InsertHierMenu(4, 80, 2, 1);
    MenuRef file = bar.FindMacMenu(2);
    EXPECT_EQ(ItemText(file, 2), "Tools");
    EXPECT_EQ(bar.FindCmdNumber(2, 2), 80);
    EXPECT_EQ(bar.FindCmdNumber(2, 3), 3);
    MenuID sub = 0;
    GetMenuItemHierarchicalID(file, 2, &sub);
    EXPECT_EQ(sub, 4);
    EXPECT_EQ(GetMenuHandle(4), bar.FindMacMenu(4));
    // Unchecking spares the item that leads to the submenu.
    bar.SetUnchecking(2, true);
    bar.UpdateAllMenus();
    // Classic menus keep a submenu's ID in the item's mark field, so clearing marks without
    // looking could cut the submenu off.
    GetMenuItemHierarchicalID(file, 2, &sub);
    EXPECT_EQ(sub, 4);
}

TEST_F(Bartender, TheBarStateIsSavedAndRestoredExactly) {
    CBartender& bar = Make();
    bar.DisableMenu(3);
    bar.DisableMenu(21); // a submenu keeps its own state throughout
    EnableMenuCommand(nullptr, 'pref');

    // Sets a new state and returns the one before, one bit per menu in the bar from the lowest up.
    // Menu 3 would be bit 2; it is disabled, so the result is 3.
    long saved = bar.SetMenuBarState(0);
    EXPECT_EQ(saved, 0b011); // menus 1 and 2; the submenu takes no bit
    for (MenuID id : {1, 2, 3})
        EXPECT_FALSE(MenuEnabled(id)) << id;
    // Dimming the bar reaches the application menu's own commands too, and restoring the state
    // must bring them back.
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, 'pref'));
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, 'quit'));

    // The state returned is 0 because the call above dimmed everything. Menu 3 stays disabled,
    // since its bit in the saved state is clear.
    EXPECT_EQ(bar.SetMenuBarState(saved), 0);
    EXPECT_TRUE(MenuEnabled(1));
    EXPECT_TRUE(MenuEnabled(2));
    EXPECT_FALSE(MenuEnabled(3));
    EXPECT_FALSE(MenuEnabled(21));
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, 'pref'));
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, 'quit'));
}

TEST_F(Bartender, TheWholeBarIsDimmedAndEnabledAtOnce) {
    CBartender& bar = Make();
    bar.AddMenu(4, false, 0); // held, but not in the bar
    bar.DisableMenuBar();
    for (MenuID id : {1, 2, 3})
        EXPECT_FALSE(MenuEnabled(id)) << id;
    EXPECT_TRUE(IsMenuItemEnabled(bar.FindMacMenu(4), 0));
    bar.EnableMenuBar();
    for (MenuID id : {1, 2, 3})
        EXPECT_TRUE(MenuEnabled(id)) << id;
    // Dimming and enabling the whole bar in one event share a single redraw.
    EXPECT_EQ(fApplication->chores.size(), 1u);
}

TEST_F(Bartender, TheBarStateHoldsTheFirstThirtyTwoMenus) {
    CBartender& bar = Make(kWideBar);
    bar.DisableMenu(kWideFirstMenu + 5);
    long saved = bar.SetMenuBarState(0);
    // Menu 105 is bit 5, so the state is 0xFFFFFFDF.
    EXPECT_EQ(saved, long(0xFFFFFFFFUL & ~(1UL << 5)));
    for (int i = 0; i < 32; ++i)
        EXPECT_FALSE(MenuEnabled(MenuID(kWideFirstMenu + i))) << i;
    EXPECT_TRUE(MenuEnabled(kWideFirstMenu + 32));
    EXPECT_TRUE(MenuEnabled(kWideFirstMenu + 33));

    // Menus 132 and 133 have no bits, so neither the dimming nor the restoring may touch them.
    EXPECT_EQ(bar.SetMenuBarState(saved), 0);
    for (int i = 0; i < kWideMenus; ++i)
        EXPECT_EQ(MenuEnabled(MenuID(kWideFirstMenu + i)), i != 5) << i;
}

TEST_F(Bartender, ManyChangesInOneEventDrawTheBarOnce) {
    CBartender& bar = Make();
    for (MenuID id : {4, 10, 30})
        bar.AddMenu(id, true, 0);
    for (MenuID id : {4, 10, 30, 3})
        bar.RemoveMenu(id);
    bar.DisableMenu(2);
    // Three additions, four removals and one disabling have asked for redraws, yet just one chore
    // waits.
    ASSERT_EQ(fApplication->chores.size(), 1u);
    EXPECT_TRUE(bar.IsRedrawPending());

    // A menu is highlighted first, so that the 0 found afterwards shows that the chore takes the
    // highlight away.
    HiliteMenu(2);
    UInt32 draws = MenuBarDrawCount();
    // Running the chore also ends the pending state. Without that, the later change below would
    // find a redraw still pending and get none of its own.
    fApplication->RunChores();
    EXPECT_EQ(MenuBarDrawCount(), draws + 1);
    EXPECT_EQ(GetMenuHilite(), 0);
    EXPECT_FALSE(bar.IsRedrawPending());

    // A later change asks for a drawing of its own.
    bar.EnableMenu(2);
    ASSERT_EQ(fApplication->chores.size(), 1u);
    fApplication->RunChores();
    EXPECT_EQ(MenuBarDrawCount(), draws + 2);
}

TEST_F(Bartender, AChangeThatShowsNothingDrawsNothing) {
    CBartender& bar = Make();
    bar.AddMenu(4, false, 0);        // not in the bar
    bar.AddMenu(10, true, hierMenu); // a submenu
    bar.RemoveMenu(10);
    bar.EnableMenu(1); // already enabled
    EXPECT_TRUE(fApplication->chores.empty());
    UInt32 draws = MenuBarDrawCount();
    // Asking for the update outright still draws nothing when no visible change has been made.
    bar.UpdateMenuBar();
    EXPECT_EQ(MenuBarDrawCount(), draws);
}

TEST_F(Bartender, SwitchingBarsKeepsTheFirstMenuAndThoseAddedSince) {
    CBartender& bar = Make();
    bar.AddMenu(10, true, 0);
    // Bar 2 lists menus 1 and 4, so 2 and 3 leave and 21 goes with 3, while 10 stays because it
    // was added by hand. Menu 4 must come before 10 in the bar; the key test below reads this from
    // the upper half of MenuKey's result, which is the menu's ID.
    bar.SwitchMenuBars(2);
    EXPECT_EQ(bar.GetMenuBarID(), 2);
    for (MenuID gone : {2, 3, 21})
        EXPECT_EQ(GetMenuHandle(gone), nullptr) << gone;
    for (MenuID kept : {1, 4, 10})
        EXPECT_EQ(GetMenuHandle(kept), bar.FindMacMenu(kept)) << kept;
    // Menus 4 and 10 share a key; the one first in the bar answers it.
    EXPECT_EQ(MenuKey('K') >> 16, 4u);
}

TEST_F(Bartender, UpdatingTheMenusDimsUnchecksAndLetsTheChainEnable) {
    CBartender& bar = Make();
    // Menu 1 is left out of the dimming, so its item stays enabled although nobody in the chain
    // enables it.
    bar.SetDimOption(1, kDimNone);
    bar.SetUnchecking(3, true);
    MenuRef app = bar.FindMacMenu(1);
    MenuRef edit = bar.FindMacMenu(3);
    MenuRef exportMenu = bar.FindMacMenu(21);
    CheckMenuItem(edit, 1, true);
    CheckMenuItem(exportMenu, 1, true); // no unchecking asked of this menu

    EnablingGopher gopher;
    gopher.enable = {2, 41};
    // The exception must not leave UpdateAllMenus, and the commands enabled before it was thrown
    // must stay enabled.
    gopher.fails = true;
    gGopher = &gopher;
    EXPECT_NO_THROW(bar.UpdateAllMenus());
    // Put back at once, before the local gopher goes out of scope and leaves the global pointing
    // at it.
    gGopher = fGopher;

    EXPECT_EQ(gopher.calls, 1);
    // The dimming comes before the chain is asked; the other way round it would undo what the
    // gopher enabled.
    EXPECT_TRUE(gopher.newWasDimmed);
    EXPECT_TRUE(EnablingGopher::ItemEnabled(2));
    EXPECT_TRUE(EnablingGopher::ItemEnabled(41));
    // Command 40 sits in the submenu 21, so submenus are dimmed along with the menus of the bar.
    for (long dimmed : {3L, 16L, 40L})
        EXPECT_FALSE(EnablingGopher::ItemEnabled(dimmed)) << dimmed;
    EXPECT_TRUE(IsMenuItemEnabled(app, 1)); // its menu is left alone

    CharParameter mark = 0;
    GetItemMark(edit, 1, &mark);
    EXPECT_EQ(mark, noMark);
    GetItemMark(exportMenu, 1, &mark);
    EXPECT_EQ(mark, checkMark);
    // "Export" still leads to menu 21 although the marks of its menu were cleared.
    MenuID sub = 0;
    GetMenuItemHierarchicalID(edit, 2, &sub);
    EXPECT_EQ(sub, 21);
}

TEST_F(Bartender, MenuBarChoreWithoutAManagerOnlyUnhighlights) {
    HiliteMenu(3);
    // No manager is made in this test, so taking away the highlight is all the chore has left to
    // do.
    CMBarChore chore;
    long sleep = 0;
    chore.Perform(&sleep);
    EXPECT_EQ(GetMenuHilite(), 0);
}

} // namespace
