/*
 * Keeps the program's menu bar and turns queued choices and command keys into menu results.
 * InsertMenu fills the bar or the list of submenus, and changes to the bar are passed to a
 * presenter observer, which does the showing. Choices arrive through QueueMenuChoice and are taken
 * in order by MenuSelect or PopUpMenuSelect; keys go through FindKey. The results pack the menu id
 * above the item number, with 0 for no choice. The application menu is kept apart from both lists,
 * and its Quit and Preferences items become events to the program instead of results. The shared
 * state has no lock of its own.
 */
#include "carbon/menus/MenuBar.h"
#include "carbon/events/Events.h"
#include "carbon/menus/MenuRecord.h"
#include "carbon/menus/StandardWindowMenu.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/windows/PresenterObserver.h"

#include "appleevents/AEDataModel.h"
#include "appleevents/AppleEvents.h"
#include "appleevents/SelfEvents.h"
#include "base/MacErrors.h"

#include <algorithm>
#include <cctype>
#include <deque>

namespace {

struct MenuChoice {
    MenuID menu;
    MenuItemIndex item;
};

// Each menu in bar and submenus carries one reference owned by its list, given back by DeleteMenu
// or ClearMenuBar. A hilited value of 0 means no menu is highlighted.
struct BarState {
    std::vector<MenuRef> bar;
    std::vector<MenuRef> submenus;
    MenuRef applicationMenu = nullptr;
    MenuID hilited = 0;
    UInt32 draws = 0;
    bool invalid = false;
    std::deque<MenuChoice> choices;
};

// Never destroyed: a menu that only the bar holds (the help menu) stays
// reachable until the process has ended, after the program's own clean-up.
BarState& Bar() {
    static BarState* state = new BarState;
    return *state;
}

void NoteBarChanged() {
    if (PresenterObserver* o = carbon_internal::CurrentPresenterObserver()) o->MenuBarChanged();
}

// Built on first use and then kept. The command keys are set by position, so the two items must be
// appended in this order. Preferences starts out disabled.
MenuRef ApplicationMenu() {
    BarState& b = Bar();
    if (!b.applicationMenu) {
        CreateNewMenu(kApplicationMenuID, 0, &b.applicationMenu);
        AppendMenuItemTextWithCFString(b.applicationMenu, CFSTR("Preferences..."), kMenuItemAttrDisabled,
                                       kHICommandPreferences, nullptr);
        SetItemCmd(b.applicationMenu, 1, ',');
        AppendMenuItemTextWithCFString(b.applicationMenu, CFSTR("Quit"), 0, kHICommandQuit, nullptr);
        SetItemCmd(b.applicationMenu, 2, 'Q');
    }
    return b.applicationMenu;
}

bool Contains(const std::vector<MenuRef>& list, MenuRef menu) {
    return std::find(list.begin(), list.end(), menu) != list.end();
}

MenuRef FindIn(const std::vector<MenuRef>& list, MenuID id) {
    for (MenuRef m : list)
        if (m->id == id) return m;
    return nullptr;
}

// The menu of that id: the menu itself or a submenu its items lead to, at
// any depth; null when none. reached keeps a loop of submenus from going on.
MenuRef SubmenuOf(MenuRef menu, MenuID id, std::vector<MenuRef>* reached) {
    if (!menu || Contains(*reached, menu)) return nullptr;
    if (menu->id == id) return menu;
    // Marked before its items are followed, so a submenu that leads back here ends the search on
    // that branch instead of recursing forever.
    reached->push_back(menu);
    for (const MenuItemRecord& item : menu->items) {
        // A key of hMenuCmd marks an item that opens a submenu; its mark then holds that submenu's
        // id, not a character.
        if (item.key != hMenuCmd) continue;
        if (MenuRef found = SubmenuOf(GetMenuHandle(item.mark), id, reached)) return found;
    }
    return nullptr;
}

// The range is checked first because isalpha is undefined for values outside unsigned char, and
// beyond 127 the answer would depend on the locale.
bool IsLetter(CharParameter c) { return c >= 0 && c < 128 && std::isalpha(c); }

bool SameKey(CharParameter a, CharParameter b) {
    if (IsLetter(a) && IsLetter(b)) return std::toupper(a) == std::toupper(b);
    return a == b;
}

UInt8 ModifiersOfEvent(EventModifiers m) {
    UInt8 result = 0;
    if (m & shiftKey) result |= kMenuShiftModifier;
    if (m & optionKey) result |= kMenuOptionModifier;
    if (m & controlKey) result |= kMenuControlModifier;
    return result;
}

// The three modifiers must match exactly, apart from the Shift allowance below. An item with key
// '+' and no modifiers fits Shift-'+', but one with key 'S' does not fit Shift-S, which leaves
// that free for another item.
bool ModifiersFit(const MenuItemRecord& item, UInt8 typed, CharParameter ch) {
    if (item.modifiers & kMenuNoCommandModifier) return false;
    UInt8 wanted = item.modifiers & (kMenuShiftModifier | kMenuOptionModifier | kMenuControlModifier);
    // A character that only Shift makes ('+', '?') already says Shift was held.
    if (!(wanted & kMenuShiftModifier) && !IsLetter(ch)) typed &= UInt8(~kMenuShiftModifier);
    return wanted == typed;
}

// The application menu belongs to the system, which answers its items with
// the standard events to the program itself, queued for the loop's next
// turn; the program never sees the choice as a menu result.
void SendToSelf(AEEventID eventID) {
    appleevents::SendCoreEventToSelf(eventID, kAECanInteract);
}

// True when the item was the application menu's, now answered.
bool ChoseApplicationItem(MenuRef menu, MenuItemIndex index) {
    // From here on the answer is true even for an item with neither command, so that no choice in
    // this menu reaches the program.
    if (menu != ApplicationMenu()) return false;
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, index, &command);
    constexpr AEEventID kShowPreferences = 'pref';
    if (command == kHICommandQuit) SendToSelf(kAEQuitApplication);
    if (command == kHICommandPreferences) SendToSelf(kShowPreferences);
    return true;
}

// The first enabled match wins, in the order of AllMenus: application menu, bar, submenus. Item 3
// of menu 128 gives 0x00800003.
MenuResult FindKey(CharParameter ch, UInt8 typed) {
    // Items without a key can hold 0, as AppendMenu stores it, so a zero character would match
    // them.
    if (ch == 0) return 0;
    for (MenuRef m : carbon_internal::AllMenus()) {
        if (!m->enabled) continue;
        for (size_t i = 0; i < m->items.size(); ++i) {
            const MenuItemRecord& item = m->items[i];
            // Items that open a submenu are passed over, since their key field is a marker and not
            // a typed character.
            if (item.key == hMenuCmd || !item.enabled || !SameKey(item.key, ch) || !ModifiersFit(item, typed, ch))
                continue;
            if (ChoseApplicationItem(m, MenuItemIndex(i + 1))) return 0;
            HiliteMenu(m->id);
            carbon_internal::PerformStandardWindowMenuItem(m, MenuItemIndex(i + 1));
            return (MenuResult(UInt16(m->id)) << 16) | MenuResult(i + 1);
        }
    }
    return 0;
}

} // namespace

namespace carbon_internal {

// Returns a copy, so inserting or deleting menus does not disturb a caller's loop. It adds no
// references: a menu released meanwhile may be gone.
std::vector<MenuRef> AllMenus() {
    BarState& b = Bar();
    std::vector<MenuRef> all{ApplicationMenu()};
    all.insert(all.end(), b.bar.begin(), b.bar.end());
    all.insert(all.end(), b.submenus.begin(), b.submenus.end());
    return all;
}

void DrawMenuBarIfInvalid() {
    if (Bar().invalid) DrawMenuBar();
}

void QueueMenuChoice(MenuID menuID, MenuItemIndex item) { Bar().choices.push_back(MenuChoice{menuID, item}); }

const std::vector<MenuRef>& BarMenus() { return Bar().bar; }

} // namespace carbon_internal

void InsertMenu(MenuRef theMenu, MenuID beforeID) {
    BarState& b = Bar();
    // A menu already in either list is left where it is, which also keeps it from being retained
    // twice.
    if (!theMenu || Contains(b.bar, theMenu) || Contains(b.submenus, theMenu)) return;
    RetainMenu(theMenu);
    if (beforeID == hierMenu) {
        b.submenus.push_back(theMenu);
        return;
    }
    // A beforeID of 0, or one not in the bar, gives the end of the bar.
    auto at = std::find_if(b.bar.begin(), b.bar.end(), [&](MenuRef m) { return beforeID != 0 && m->id == beforeID; });
    // The help menu stays last: adding to the end of File, Help puts the new menu between them.
    if (at == b.bar.end() && !b.bar.empty() && b.bar.back()->id == kHMHelpMenuID) --at;
    b.bar.insert(at, theMenu);
    NoteBarChanged();
}

// Removes the first match only, looking in the bar before the submenus. The entry leaves the list
// before its reference is released, so the list never holds a dead menu.
void DeleteMenu(MenuID menuID) {
    BarState& b = Bar();
    for (std::vector<MenuRef>* list : {&b.bar, &b.submenus}) {
        auto it = std::find_if(list->begin(), list->end(), [&](MenuRef m) { return m->id == menuID; });
        if (it == list->end()) continue;
        MenuRef menu = *it;
        list->erase(it);
        if (b.hilited == menuID) b.hilited = 0;
        ReleaseMenu(menu);
        NoteBarChanged();
        return;
    }
}

// Drops the references of both lists. The application menu and the queued choices are left alone.
void ClearMenuBar() {
    BarState& b = Bar();
    for (MenuRef m : b.bar) ReleaseMenu(m);
    for (MenuRef m : b.submenus) ReleaseMenu(m);
    b.bar.clear();
    b.submenus.clear();
    b.hilited = 0;
    NoteBarChanged();
}

// A menu the program inserted wins over the application menu when both have the same id.
MenuRef GetMenuHandle(MenuID menuID) {
    BarState& b = Bar();
    if (MenuRef m = FindIn(b.bar, menuID)) return m;
    if (MenuRef m = FindIn(b.submenus, menuID)) return m;
    return menuID == kApplicationMenuID ? ApplicationMenu() : nullptr;
}

MenuRef GetMenuRef(MenuID menuID) { return GetMenuHandle(menuID); }

// Drawing means counting the call, clearing the invalid mark and telling the observer; no pixels
// are touched here.
void DrawMenuBar() {
    BarState& b = Bar();
    ++b.draws;
    b.invalid = false;
    NoteBarChanged();
}

void InvalMenuBar() { Bar().invalid = true; }

UInt32 MenuBarDrawCount() { return Bar().draws; }

void HiliteMenu(MenuID menuID) { Bar().hilited = menuID; }

MenuID GetMenuHilite() { return Bar().hilited; }

OSStatus HMGetHelpMenu(MenuRef* outHelpMenu, MenuItemIndex* outFirstCustomItemIndex) {
    BarState& b = Bar();
    MenuRef help = FindIn(b.bar, kHMHelpMenuID);
    if (!help) {
        // The reference from creation becomes the bar's own, so there is no extra retain, and the
        // caller is lent the menu without one.
        CreateNewMenu(kHMHelpMenuID, 0, &help);
        SetMenuTitleWithCFString(help, CFSTR("Help"));
        b.bar.push_back(help);
    }
    if (outHelpMenu) *outHelpMenu = help;
    // The first item a program adds will be number 1 in an empty help menu, or 4 after three
    // existing items.
    if (outFirstCustomItemIndex) *outFirstCustomItemIndex = MenuItemIndex(CountMenuItems(help) + 1);
    return noErr;
}

// The point is ignored: the oldest queued choice is the answer.
MenuResult MenuSelect(Point) {
    BarState& b = Bar();
    if (b.choices.empty()) return 0;
    MenuChoice choice = b.choices.front();
    // Removed before it is checked, so a choice whose menu is gone or disabled is used up and does
    // not block those behind it.
    b.choices.pop_front();
    MenuRef menu = GetMenuHandle(choice.menu);
    // Item 0 stands for the menu as a whole.
    if (!menu || !IsMenuItemEnabled(menu, 0) || !IsMenuItemEnabled(menu, choice.item)) return 0;
    if (ChoseApplicationItem(menu, choice.item)) return 0;
    HiliteMenu(choice.menu);
    carbon_internal::PerformStandardWindowMenuItem(menu, choice.item);
    return (MenuResult(UInt16(choice.menu)) << 16) | choice.item;
}

namespace {
carbon_internal::PopUpMenuPresenter gPopUpPresenter = nullptr;
}

void carbon_internal::SetPopUpMenuPresenter(PopUpMenuPresenter presenter) { gPopUpPresenter = presenter; }

// A choice queued for this menu (a script's, a test's) is taken first; a
// display shows the menu to the user otherwise.
MenuResult PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem) {
    BarState& b = Bar();
    if (!menu) return 0;
    std::vector<MenuRef> reached;
    // Only looked at, not yet removed: a choice meant for a menu outside this one stays queued for
    // a later call.
    MenuRef chosen = b.choices.empty() ? nullptr : SubmenuOf(menu, b.choices.front().menu, &reached);
    // Without a presenter the call returns 0 at once, as if nothing had been chosen.
    if (!chosen) return gPopUpPresenter ? gPopUpPresenter(menu, Point{top, left}, popUpItem) : 0;
    MenuChoice choice = b.choices.front();
    b.choices.pop_front();
    if (!IsMenuItemEnabled(chosen, 0) || !IsMenuItemEnabled(chosen, choice.item)) return 0;
    return (MenuResult(UInt16(choice.menu)) << 16) | choice.item;
}

// Only the low byte is the character. No modifiers are passed, so items that ask for Shift, Option
// or Control are not found this way.
MenuResult MenuKey(CharParameter ch) { return FindKey(CharParameter(ch & 0xFF), 0); }

// Key-down and auto-key events count, and only with Command held; the other modifiers are
// translated to the menu's own bits before the search.
MenuResult MenuEvent(const EventRecord* inEvent) {
    if (!inEvent || (inEvent->what != keyDown && inEvent->what != autoKey) || !(inEvent->modifiers & cmdKey))
        return 0;
    return FindKey(CharParameter(inEvent->message & charCodeMask), ModifiersOfEvent(inEvent->modifiers));
}
