// Items added from classic item lists and resource names, and pop-up choices
// made in submenus.
#include "carbon/menus/MenuBar.h"
#include "carbon/menus/Menus.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include <string>
#include <vector>

namespace {

// Builds real menus through the classic calls and reads them back to check the text, parts and
// order of their items, then checks which menu answers a pop-up choice. The fixture makes the
// menus and releases them when the test ends. For pop-ups, a choice is queued first and the
// selecting call then picks it up, so the two steps must keep that order.
std::string ItemText(MenuRef menu, MenuItemIndex item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Menu items count from 1, so the loop runs up to and including the count. An empty menu gives an
// empty list.
std::vector<std::string> Items(MenuRef menu) {
    std::vector<std::string> texts;
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i)
        texts.push_back(ItemText(menu, i));
    return texts;
}

class ClassicMenuItems : public ModelTest {
protected:
    void TearDown() override {
        // The menus made here go before the base fixture is torn down.
        for (MenuRef m : fMenus)
            ReleaseMenu(m);
        ModelTest::TearDown();
    }
    MenuRef Make(MenuID id) {
        MenuRef m = nullptr;
        // Make returns a value, so it can't use ASSERT, which needs a void function. A failure is
        // recorded and the test goes on.
        EXPECT_EQ(CreateNewMenu(id, 0, &m), noErr);
        fMenus.push_back(m);
        return m;
    }
    std::vector<MenuRef> fMenus;
};

TEST_F(ClassicMenuItems, MetaCharactersSetTheItemsParts) {
    struct Case {
        const char* list;
        const char* text;
        bool enabled;
        CharParameter key, mark;
        SInt16 style, icon;
    };
    // One meta-character at a time, with the other parts expected at their defaults. "Styled<B<I"
    // adds up two styles into bold | italic, and "Icon^3" gives the number 3, not the character
    // code of '3'. A lone "-" keeps its text but comes out disabled.
    const Case cases[] = {
        {"Plain", "Plain", true, 0, 0, 0, 0},
        {"Open/O", "Open", true, 'O', 0, 0, 0},
        {"(Dim", "Dim", false, 0, 0, 0, 0},
        {"Mark!\x12", "Mark", true, 0, 0x12, 0, 0},
        {"Styled<B<I", "Styled", true, 0, 0, bold | italic, 0},
        {"Icon^3", "Icon", true, 0, 0, 0, 3},
        {"-", "-", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MenuRef menu = Make(1);
        std::vector<UInt8> data = TempResourceFile::Pascal(c.list);
        AppendMenu(menu, data.data());
        ASSERT_EQ(CountMenuItems(menu), 1) << c.list;
        // Starting from -1 shows up a getter that writes nothing, since most cases expect 0.
        CharParameter key = -1, mark = -1;
        SInt16 style = -1, icon = -1;
        GetItemCmd(menu, 1, &key);
        GetItemMark(menu, 1, &mark);
        GetItemStyle(menu, 1, &style);
        GetItemIcon(menu, 1, &icon);
        EXPECT_EQ(ItemText(menu, 1), c.text) << c.list;
        EXPECT_EQ(bool(IsMenuItemEnabled(menu, 1)), c.enabled) << c.list;
        EXPECT_EQ(key, c.key) << c.list;
        EXPECT_EQ(mark, c.mark) << c.list;
        EXPECT_EQ(style, c.style) << c.list;
        EXPECT_EQ(icon, c.icon) << c.list;
    }
}

TEST_F(ClassicMenuItems, SemicolonsAndReturnsSeparateItems) {
    MenuRef menu = Make(1);
    std::vector<UInt8> data = TempResourceFile::Pascal("One;Two\rThree");
    AppendMenu(menu, data.data());
    EXPECT_EQ(Items(menu), (std::vector<std::string>{"One", "Two", "Three"}));
}

TEST_F(ClassicMenuItems, ResourceNamesBecomeItemsButHiddenAndUnnamedOnes) {
    TempResourceFile file;
    const char* names[] = {"Alpha", "", ".Hidden", "%Private", "Be;ta"};
    short id = 128;
    // Five resources get the IDs 128 to 132, but two become items: the empty name and those
    // starting with '.' or '%' are left out.
    for (const char* name : names) {
        Handle h = NewHandle(2);
        std::vector<UInt8> pascal = TempResourceFile::Pascal(name);
        AddResource(h, 'tNam', id++, pascal.data());
        ASSERT_EQ(ResError(), noErr);
    }
    MenuRef appended = Make(1);
    AppendMenuItemTextWithCFString(appended, CFSTR("First"), 0, 0, nullptr);
    AppendResMenu(appended, 'tNam');
    EXPECT_EQ(Items(appended), (std::vector<std::string>{"First", "Alpha", "Be;ta"}));

    MenuRef inserted = Make(2);
    AppendMenuItemTextWithCFString(inserted, CFSTR("First"), 0, 0, nullptr);
    AppendMenuItemTextWithCFString(inserted, CFSTR("Last"), 0, 0, nullptr);
    // Inserting after item 1 keeps "First" in place and moves "Last" from 2 to 4.
    InsertResMenu(inserted, 'tNam', 1);
    EXPECT_EQ(Items(inserted), (std::vector<std::string>{"First", "Alpha", "Be;ta", "Last"}));
    // A name is taken as it is, meta-characters and all (above); a type
    // without resources adds nothing.
    MenuRef none = Make(3);
    AppendResMenu(none, 'none');
    EXPECT_EQ(CountMenuItems(none), 0);
}

TEST_F(ClassicMenuItems, APopUpChoiceInASubmenuIsAnsweredForTheSubmenu) {
    MenuRef top = Make(40);
    MenuRef sub = Make(41);
    MenuRef deeper = Make(42);
    MenuRef other = Make(43);
    for (MenuRef m : {top, sub, deeper, other})
        AppendMenuItemTextWithCFString(m, CFSTR("Item"), 0, 0, nullptr);
    AppendMenuItemTextWithCFString(top, CFSTR("More"), 0, 0, nullptr);
    // The chain is 40 to 41 to 42, and then back to 40. Nothing leads to 43.
    SetMenuItemHierarchicalID(top, 2, 41);
    AppendMenuItemTextWithCFString(sub, CFSTR("Deeper"), 0, 0, nullptr);
    SetMenuItemHierarchicalID(sub, 2, 42);
    // A submenu that leads back to its parent ends the search.
    SetMenuItemHierarchicalID(deeper, 1, 40);
    // Submenus are named by ID, so they must be in the menu list to be found. The top menu is
    // handed over directly and stays out of it.
    for (MenuRef m : {sub, deeper, other})
        InsertMenu(m, hierMenu);

    carbon_internal::QueueMenuChoice(41, 1);
    // The high word is the menu's ID and the low word the item, so the answer names 41, not the 40
    // that was popped up.
    EXPECT_EQ(PopUpMenuSelect(top, 0, 0, 1), (MenuResult(41) << 16) | 1);
    carbon_internal::QueueMenuChoice(42, 1);
    EXPECT_EQ(PopUpMenuSelect(top, 0, 0, 1), (MenuResult(42) << 16) | 1);
    // A menu no item leads to: the choice waits for its own menu.
    carbon_internal::QueueMenuChoice(43, 1);
    // The search has to pass through 40, 41 and 42 and stop at the loop before it can answer 0.
    EXPECT_EQ(PopUpMenuSelect(top, 0, 0, 1), 0u);
    EXPECT_EQ(PopUpMenuSelect(other, 0, 0, 1), (MenuResult(43) << 16) | 1);
}

} // namespace
