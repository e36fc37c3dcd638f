/*
 * Keeps a table of menus and translates between command numbers and menu items. Each entry's
 * command list runs parallel to its Mac menu, index n - 1 belonging to item n, so items are added
 * and removed in both together. Menus are counted: a submenu shared by two parents is loaded once
 * and released when the last use goes. FindMenuItem resolves commands, including negative numbers
 * that name a menu and item directly. ScheduleRedraw gathers changes to the bar, and UpdateMenuBar
 * draws when fMenuBarChanged is set or a title's enabled state differs from the one last drawn.
 */
#include "src/framework/menus/CBartender.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "carbon/menus/StandardWindowMenu.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CBureaucrat.h"
#include "src/framework/menus/CMBarChore.h"
#include "src/framework/menus/TCLMenus.h"

#include <algorithm>
#include <cstdlib>
#include <string>

const TCFString kDelimiterString(CFSTR("#"));
CBartender* gBartender = nullptr;

namespace {

constexpr short kMenuBarFirstMenu = 1; // the menu SwitchMenuBars keeps
constexpr long kMaxBarStateMenus = 32;
constexpr CharParameter kCommaKey = ',';

// Keeps the insertion place within the command list, so that an item and its command go to the
// same place: with 4 commands, -1 becomes 0 (at the top) and 9 becomes 4 (at the end).
short ClampAfterItem(short afterItem, size_t commandCount) {
    if (afterItem < 0) return 0;
    return short(std::min<size_t>(size_t(afterItem), commandCount));
}

long DecimalValue(const TCFString& digits) {
    // UTF-8 needs at most three bytes for a UTF-16 unit, and one more ends the string. strtol
    // stops at the first character that does not fit a number and gives 0 for empty text.
    std::string text(size_t(digits.Length()) * 3 + 1, '\0');
    digits.UTF8(long(text.size() - 1), text.data());
    return std::strtol(text.c_str(), nullptr, 10);
}

} // namespace

CBartender::CBartender(short menuBarID, long extraCommand, bool extraSeparator)
    : fExtraCommand(extraCommand), fExtraSeparator(extraSeparator) {
    if (menuBarID != 0) IBartender(menuBarID);
}

CBartender::~CBartender() {
    for (MenuEntry& entry : fEntries)
        ReleaseMenu(entry.menu);
    if (fWindowMenu) ReleaseMenu(fWindowMenu);
    if (gBartender == this) gBartender = nullptr;
}

std::vector<short> CBartender::ReadMenuBar(short menuBarID) {
    Handle bar = FailNILRes(GetResource('MBAR', menuBarID));
    size_t size = size_t(GetHandleSize(bar));
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*bar);
    size_t count = size >= 2 ? ReadBE16(bytes) : 0;
    // The resource is a 16-bit count followed by 16-bit menu IDs, all big-endian. The count is
    // held to what the handle contains: 8 bytes claiming 5 menus give (8 - 2) / 2 = 3.
    count = std::min(count, size >= 2 ? (size - 2) / 2 : 0);
    std::vector<short> ids(count);
    for (size_t i = 0; i < count; ++i)
        ids[i] = short(ReadBE16(bytes + 2 + 2 * i));
    ReleaseResource(bar);
    return ids;
}

void CBartender::IBartender(short menuBarID) {
    fMenuBarID = menuBarID;
    std::vector<short> ids = ReadMenuBar(menuBarID);
    {
        StAllocCanFail canFail;
        fEntries.reserve(fEntries.size() + ids.size());
        for (short id : ids) {
            NewEntry(id, MenuEntry::kInBar);
            // An index is kept rather than a pointer, because ExtractHierMenus adds submenus to
            // fEntries and may move the entries.
            short index = short(fEntries.size() - 1);
            ExtractCommands(&fEntries[size_t(index)]);
            ExtractHierMenus(fEntries[size_t(index)].menu, index);
            InsertMenu(fEntries[size_t(index)].menu, 0);
        }
    }
    // Quit and the extra command are found by number, so this must follow the extraction of the
    // commands.
    AdjustToAquaLayout();
    DrawMenuBar();
    fRedrawPending = false;
    fMenuBarChanged = false;
}

void CBartender::NewEntry(short menuID, Byte flags) {
    MenuRef menu = FailNILRes(GetMenu(menuID));
    // A menu is looked up by the ID it was asked for, so the Mac menu is given that ID even if its
    // resource holds another.
    SetMenuID(menu, menuID);
    MenuEntry entry;
    entry.menuID = menuID;
    entry.menu = menu;
    entry.dimOption = kDimAll;
    entry.useCount = 1;
    // kDrawnEnabled records the title's state now, for UpdateMenuBar to compare with later.
    entry.flags = Byte(flags | (TCLIsMenuItemEnabled(menu, 0) ? MenuEntry::kDrawnEnabled : 0));
    try {
        // Until the entry is in the table, nothing else would release the menu.
        fEntries.push_back(std::move(entry));
    } catch (...) {
        ReleaseMenu(menu);
        throw;
    }
}

// --- Menus

void CBartender::AddMenu(short menuID, bool inBar, short beforeID) {
    if (MenuEntry* known = EntryOf(menuID)) {
        // A known menu only gains a use. This also ends the walk when a submenu leads back to its
        // parent, since an entry is in the table before its own submenus are extracted.
        ++known->useCount;
    } else {
        {
            StAllocCanFail canFail;
            NewEntry(menuID, beforeID == hierMenu ? MenuEntry::kIsSubmenu : 0);
        }
        short index = short(fEntries.size() - 1);
        ExtractCommands(&fEntries[size_t(index)]);
        ExtractHierMenus(fEntries[size_t(index)].menu, index);
    }
    MenuEntry* entry = EntryOf(menuID);
    if (!inBar || (entry->flags & MenuEntry::kInBar)) return;
    entry->flags |= MenuEntry::kInBar;
    InsertMenu(entry->menu, beforeID);
    // Inserting a submenu makes it known to the Menu Manager but does not alter the visible bar.
    if (!(entry->flags & MenuEntry::kIsSubmenu)) {
        fMenuBarChanged = true;
        ScheduleRedraw();
    }
}

void CBartender::InsertInBar(short menuID, short beforeID) {
    AddMenu(menuID, true, beforeID);
}

void CBartender::RemoveMenu(short menuID) {
    MenuEntry* entry = EntryOf(menuID);
    // A use count already at 0 is a removal under way: a submenu that leads
    // back to one of its parents ends the walk here.
    if (!entry || entry->useCount <= 0) return;
    // Each call gives back one AddMenu: with two uses, the first call leaves the menu in place and
    // the second takes it out.
    if (--entry->useCount > 0) return;
    MenuRef menu = entry->menu;
    DeleteFromBar(menuID);
    RemoveSubmenus(menu);
    // Removing the submenus may have shifted the entries, so the index is found again. The Mac
    // menu is released last because RemoveSubmenus reads its items.
    fEntries.erase(fEntries.begin() + FindMenuIndex(menuID));
    ReleaseMenu(menu);
}

// Mirrors ExtractHierMenus: each item with the key hMenuCmd holds a submenu's ID in its mark and
// accounts for one use of it.
void CBartender::RemoveSubmenus(MenuRef menu) {
    for (short item = short(CountMenuItems(menu)); item >= 1; --item) {
        CharParameter key = 0, mark = 0;
        GetItemCmd(menu, MenuItemIndex(item), &key);
        GetItemMark(menu, MenuItemIndex(item), &mark);
        if (key == hMenuCmd) RemoveMenu(mark);
    }
}

// ID 0 asks only for a redraw. Taking out a submenu, or a menu not in the bar, needs none; an ID
// the table does not hold still gets one, since there are no flags to tell.
void CBartender::DeleteFromBar(short menuID) {
    bool redraw = true;
    if (menuID != 0) {
        DeleteMenu(menuID);
        MenuEntry* entry = EntryOf(menuID);
        if (entry) {
            redraw = (entry->flags & MenuEntry::kInBar) && !(entry->flags & MenuEntry::kIsSubmenu);
            entry->flags &= Byte(~MenuEntry::kInBar);
        }
        if (redraw) fMenuBarChanged = true;
    }
    if (redraw) ScheduleRedraw();
}

void CBartender::ScheduleRedraw() {
    if (fRedrawPending) return;
    if (!gApplication) {
        // Before the application exists no event will follow to draw it.
        UpdateMenuBar();
        return;
    }
    fRedrawPending = true;
    gApplication->AssignUrgentChore(new CMBarChore);
}

void CBartender::InsertHierMenu(short menuID, long command, short parentID, short afterItem) {
    if (!EntryOf(parentID)) return;
    AddMenu(menuID, true, hierMenu);
    // AddMenu may have moved the entries, so the parent is looked up again after it. With
    // afterItem 2 the command goes to index 2, which is item 3.
    MenuEntry* parent = EntryOf(parentID);
    afterItem = ClampAfterItem(afterItem, parent->commands.size());
    CFStringRef title = nullptr;
    CopyMenuTitleAsCFString(FindMacMenu(menuID), &title);
    TCFString text = TCFString::Adopt(title);
    FailOSErr(InsertMenuItemTextWithCFString(parent->menu, text.StringRef(), MenuItemIndex(afterItem), 0, 0));
    parent->commands.insert(parent->commands.begin() + afterItem, command);
    MenuItemIndex item = MenuItemIndex(afterItem + 1);
    SetItemMark(parent->menu, item, menuID);
    SetItemCmd(parent->menu, item, hMenuCmd);
    parent->flags |= MenuEntry::kHasSubmenus;
}

// --- Items by command

void CBartender::EnableCmd(long command) {
    short menuID = 0, item = 0;
    MenuRef menu = nullptr;
    FindMenuItem(command, &menuID, &menu, &item);
    if (menu) TCLEnableMenuItem(menu, item);
}

void CBartender::DisableCmd(long command) {
    short menuID = 0, item = 0;
    MenuRef menu = nullptr;
    FindMenuItem(command, &menuID, &menu, &item);
    if (menu) TCLDisableMenuItem(menu, item);
}

void CBartender::EnableMenu(short menuID) {
    MenuRef menu = FindMacMenu(menuID);
    // Item 0 is the menu's title. A title already enabled needs no redraw.
    if (!menu || TCLIsMenuItemEnabled(menu, 0)) return;
    TCLEnableMenuItem(menu, 0);
    ScheduleRedraw();
}

void CBartender::DisableMenu(short menuID) {
    MenuRef menu = GetMenuHandle(menuID);
    if (!menu || !TCLIsMenuItemEnabled(menu, 0)) return;
    TCLDisableMenuItem(menu, 0);
    ScheduleRedraw();
}

void CBartender::SetMenuEnabled(short menuID, bool enabled) {
    if (enabled)
        EnableMenu(menuID);
    else
        DisableMenu(menuID);
}

void CBartender::EnableMenuBar() {
    for (size_t i = 0; i < fEntries.size(); ++i)
        if (fEntries[i].flags & MenuEntry::kInBar) EnableMenu(fEntries[i].menuID);
}

void CBartender::DisableMenuBar() {
    for (size_t i = 0; i < fEntries.size(); ++i)
        if (fEntries[i].flags & MenuEntry::kInBar) DisableMenu(fEntries[i].menuID);
}

void CBartender::SetCmdText(long command, const TCFString& text) {
    short menuID = 0, item = 0;
    MenuRef menu = nullptr;
    FindMenuItem(command, &menuID, &menu, &item);
    if (menu) SetMenuItemTextWithCFString(menu, MenuItemIndex(item), text.StringRef());
}

TCFString CBartender::GetCmdText(long command) {
    short menuID = 0, item = 0;
    MenuRef menu = nullptr;
    FindMenuItem(command, &menuID, &menu, &item);
    CFStringRef text = nullptr;
    if (!menu || CopyMenuItemTextAsCFString(menu, MenuItemIndex(item), &text) != noErr) return TCFString();
    return TCFString::Adopt(text);
}

void CBartender::CheckMarkCmd(long command, bool checked) {
    short menuID = 0, item = 0;
    MenuRef menu = nullptr;
    FindMenuItem(command, &menuID, &menu, &item);
    if (!menu) return;
    short mark = GetMenuMarkChar(menuID);
    // A menu with its own mark character uses it instead of the standard check mark.
    if (mark != 0)
        SetItemMark(menu, MenuItemIndex(item), checked ? mark : short(noMark));
    else
        CheckMenuItem(menu, MenuItemIndex(item), checked);
}

// Bit 0 stands for the first top-level menu in the table, bit 1 for the next, up to 32; later ones
// are left alone. With three menus, all enabled, state 5 disables the second and returns 7, which
// enables all three again when passed back. Preferences and Quit go by whether state is 0.
long CBartender::SetMenuBarState(long state) {
    if (state != 0) {
        EnableMenuCommand(nullptr, kPreferencesCommandID);
        EnableMenuCommand(nullptr, kQuitCommandID);
    } else {
        DisableMenuCommand(nullptr, kPreferencesCommandID);
        DisableMenuCommand(nullptr, kQuitCommandID);
    }
    unsigned long bits = static_cast<unsigned long>(state);
    unsigned long before = 0;
    long seen = 0;
    for (size_t i = 0; i < fEntries.size() && seen < kMaxBarStateMenus; ++i) {
        const MenuEntry& entry = fEntries[i];
        if (!(entry.flags & MenuEntry::kInBar) || (entry.flags & MenuEntry::kIsSubmenu)) continue;
        if (TCLIsMenuItemEnabled(entry.menu, 0)) before |= 1UL << seen;
        SetMenuEnabled(entry.menuID, bits & 1);
        bits >>= 1;
        ++seen;
    }
    fMenuBarChanged = true;
    return long(UInt32(before));
}

void CBartender::InsertMenuCmd(long command, const TCFString& text, short menuID, short afterItem) {
    MenuEntry* entry = EntryOf(menuID);
    if (!entry) return;
    afterItem = ClampAfterItem(afterItem, entry->commands.size());
    FailOSErr(InsertMenuItemTextWithCFString(entry->menu, text.StringRef(), MenuItemIndex(afterItem), 0, 0));
    entry->commands.insert(entry->commands.begin() + afterItem, command);
}

void CBartender::DeleteItem(MenuRef menu, MenuEntry* entry, short item) {
    DeleteMenuItem(menu, MenuItemIndex(item));
    if (entry && item >= 1 && size_t(item) <= entry->commands.size())
        entry->commands.erase(entry->commands.begin() + (item - 1));
}

void CBartender::RemoveMenuCmd(long command) {
    RemoveMenuCommand(command, false);
}

void CBartender::RemoveMenuCommand(long command, bool withSeparator) {
    short menuID = 0, item = 0;
    MenuRef menu = nullptr;
    FindMenuItem(command, &menuID, &menu, &item);
    if (!menu) return;
    // Only the manager's own menus keep a command list.
    MenuEntry* entry = EntryOf(menuID);
    if (entry && entry->menu != menu) entry = nullptr;
    DeleteItem(menu, entry, item);
    // The item directly above is taken as the separator. Deleting item 10 leaves item 9 where it
    // was, so its number still holds.
    if (withSeparator && item > 1) DeleteItem(menu, entry, short(item - 1));
}

// Menus on this system are always laid out the Aqua way: Preferences and
// Quit live in the application menu.
void CBartender::AdjustToAquaLayout() {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    if (GetIndMenuItemWithCommandID(nullptr, kPreferencesCommandID, 1, &menu, &item) == noErr) {
        SetItemCmd(menu, item, kCommaKey);
        SetMenuItemModifiers(menu, item, kMenuNoModifiers);
    }
    // A command that is absent is passed over, so the layout can be adjusted again after each
    // switch of menu bars.
    RemoveMenuCommand(kQuitCommand, true);
    // 0 marks an item without a command, so looking it up would delete the first such item.
    if (fExtraCommand != 0) RemoveMenuCommand(fExtraCommand, fExtraSeparator);
}

void CBartender::EnablePreferencesItem() {
    EnableMenuCommand(nullptr, kPreferencesCommandID);
}

void CBartender::DisablePreferencesItem() {
    DisableMenuCommand(nullptr, kPreferencesCommandID);
}

// --- Lookup

short CBartender::FindMenuIndex(short menuID) {
    for (size_t i = 0; i < fEntries.size(); ++i)
        if (fEntries[i].menuID == menuID) return short(i);
    return -1;
}

MenuEntry* CBartender::EntryOf(short menuID) {
    short index = FindMenuIndex(menuID);
    // The pointer holds only until an entry is added or removed.
    return index < 0 ? nullptr : &fEntries[size_t(index)];
}

MenuRef CBartender::FindMacMenu(short menuID) {
    MenuEntry* entry = EntryOf(menuID);
    return entry ? entry->menu : nullptr;
}

long CBartender::FindCmdNumber(short menuID, short item) {
    if (menuID == kHMHelpMenuID) return kHelpCommandBase + item;
    MenuEntry* entry = EntryOf(menuID);
    if (!entry || item < 1) return 0;
    // An item with a command answers that, and one whose text carried no number answers 0. An item
    // beyond the list answers its place as a negative number: menu 3, item 2 gives -(3 * 65536 +
    // 2) = -196610, which FindMenuItem takes apart again.
    if (size_t(item) <= entry->commands.size() && entry->commands[size_t(item - 1)] >= 0)
        return entry->commands[size_t(item - 1)];
    return -(long(menuID) * 65536 + item);
}

void CBartender::FindMenuItem(long command, short* menuID, MenuRef* menu, short* item) {
    short foundID = 0, foundItem = 0;
    MenuRef found = nullptr;
    if (command < 0) {
        unsigned long position = static_cast<unsigned long>(-command);
        foundID = short(position >> 16);
        foundItem = short(position & 0xFFFF);
        found = FindMacMenu(foundID);
        // A menu the manager does not hold, such as one the system made.
        if (!found) found = GetMenuHandle(foundID);
    } else {
        // The first match in table order wins, so a number used twice reaches only that item.
        for (size_t i = 0; i < fEntries.size() && !found; ++i)
            for (size_t n = 0; n < fEntries[i].commands.size(); ++n)
                if (fEntries[i].commands[n] == command) {
                    foundID = fEntries[i].menuID;
                    found = fEntries[i].menu;
                    foundItem = short(n + 1);
                    break;
                }
    }
    if (!found) foundID = foundItem = 0;
    if (menuID) *menuID = foundID;
    if (menu) *menu = found;
    if (item) *item = foundItem;
}

short CBartender::FindItemText(short menuID, const TCFString& text) {
    MenuRef menu = FindMacMenu(menuID);
    for (short item = 1; menu && item <= short(CountMenuItems(menu)); ++item) {
        CFStringRef itemText = nullptr;
        if (CopyMenuItemTextAsCFString(menu, MenuItemIndex(item), &itemText) != noErr) continue;
        if (TCFString::Adopt(itemText).EqualString(text, true, true)) return item;
    }
    return 0;
}

void CBartender::ExtractCommands(MenuEntry* entry) {
    UInt16 count = CountMenuItems(entry->menu);
    // Every item gets a place, 0 to begin with, so the list stays in step even when an item's text
    // cannot be read.
    entry->commands.assign(count, 0);
    for (UInt16 item = 1; item <= count; ++item) {
        CFStringRef text = nullptr;
        if (CopyMenuItemTextAsCFString(entry->menu, item, &text) != noErr) continue;
        long command = 0;
        TCFString name = ParseItemString(TCFString::Adopt(text), &command);
        SetMenuItemTextWithCFString(entry->menu, item, name.StringRef());
        entry->commands[item - 1] = command;
    }
}

TCFString CBartender::ParseItemString(const TCFString& text, long* command) {
    // The first # splits the text: "Save#30" gives the title "Save" and command 30. A title can
    // therefore hold no # of its own: "Item #2#40" gives "Item " and 2.
    CFRange at = text.Find(kDelimiterString);
    if (at.location < 0) {
        if (command) *command = 0;
        return text;
    }
    if (command) *command = DecimalValue(text.Substring(at.location + 1, text.Length() - at.location - 1));
    return text.Substring(0, at.location);
}

void CBartender::ExtractHierMenus(MenuRef menu, short index) {
    for (short item = short(CountMenuItems(menu)); item >= 1; --item) {
        CharParameter key = 0, mark = 0;
        GetItemCmd(menu, MenuItemIndex(item), &key);
        if (key != hMenuCmd) continue;
        GetItemMark(menu, MenuItemIndex(item), &mark);
        fEntries[size_t(index)].flags |= MenuEntry::kHasSubmenus;
        // Adding may move the entries; index stays valid, since only
        // removals shift them.
        AddMenu(mark, true, hierMenu);
    }
}

// --- Behaviour at UpdateAllMenus

void CBartender::SetDimOption(short menuID, DimOption option) {
    if (MenuEntry* entry = EntryOf(menuID)) entry->dimOption = option;
}

void CBartender::SetUnchecking(short menuID, bool unchecking) {
    MenuEntry* entry = EntryOf(menuID);
    if (!entry) return;
    if (unchecking)
        entry->flags |= MenuEntry::kUncheck;
    else
        entry->flags &= Byte(~MenuEntry::kUncheck);
}

void CBartender::UpdateAllMenus() {
    for (const MenuEntry& entry : fEntries) {
        UInt16 count = CountMenuItems(entry.menu);
        // Dimming comes first, so that the gopher's UpdateMenus can enable what applies now; the
        // other way round, its choices would be lost.
        if (entry.dimOption == kDimAll)
            for (UInt16 item = 1; item <= count; ++item)
                TCLDisableMenuItem(entry.menu, short(item));
        if (!(entry.flags & MenuEntry::kUncheck)) continue;
        for (UInt16 item = 1; item <= count; ++item) {
            CharParameter key = 0;
            GetItemCmd(entry.menu, item, &key);
            // A submenu item's mark is its submenu's ID; clearing it would cut the submenu off.
            if ((entry.flags & MenuEntry::kHasSubmenus) && key == hMenuCmd) continue;
            SetItemMark(entry.menu, item, noMark);
        }
    }
    if (!gGopher) return;
    try {
        gGopher->UpdateMenus();
    } catch (...) {
        // A member that cannot tell leaves its commands dimmed; the menu
        // still opens.
    }
}

void CBartender::UpdateMenuBar() {
    bool changed = fMenuBarChanged;
    fMenuBarChanged = false;
    for (MenuEntry& entry : fEntries) {
        bool enabled = TCLIsMenuItemEnabled(entry.menu, 0);
        if (enabled == bool(entry.flags & MenuEntry::kDrawnEnabled)) continue;
        entry.flags ^= MenuEntry::kDrawnEnabled;
        changed = true;
    }
    if (changed) DrawMenuBar();
}

short CBartender::GetMenuMarkChar(short menuID) {
    MenuEntry* entry = EntryOf(menuID);
    return entry ? entry->markChar : 0;
}

void CBartender::SetMenuMarkChar(short menuID, short markChar) {
    if (MenuEntry* entry = EntryOf(menuID)) entry->markChar = markChar;
}

void CBartender::SwitchMenuBars(short newMenuBarID) {
    // The new bar is read before anything is removed, so a missing resource leaves the old menus
    // standing.
    std::vector<short> newIDs = ReadMenuBar(newMenuBarID);
    for (short id : ReadMenuBar(fMenuBarID))
        if (id != kMenuBarFirstMenu) RemoveMenu(id);
    // New menus go before the first top-level menu that remains besides the kept one, each
    // directly in front of it, so they keep their order: with 1 and 9 left, adding 4 and 5 gives
    // 1, 4, 5, 9.
    short before = kNoSuchMenu;
    for (const MenuEntry& entry : fEntries)
        if ((entry.flags & MenuEntry::kInBar) && !(entry.flags & MenuEntry::kIsSubmenu) &&
            entry.menuID != kMenuBarFirstMenu) {
            before = entry.menuID;
            break;
        }
    fMenuBarID = newMenuBarID;
    for (short id : newIDs)
        if (id != kMenuBarFirstMenu) AddMenu(id, true, before);
    AdjustToAquaLayout();
    DrawMenuBar();
}

void CBartender::AddStandardWindowMenu(unsigned long options) {
    MenuRef menu = nullptr;
    FailOSErr(CreateStandardWindowMenu(WindowMenuOptions(options), &menu));
    // The window menu is kept outside the table, so SetMenuBarState passes it by and it needs its
    // own release. A failure above leaves the earlier one in place.
    if (fWindowMenu) ReleaseMenu(fWindowMenu);
    fWindowMenu = menu;
    InsertMenu(menu, kHMHelpMenuID);
    fMenuBarChanged = true;
    ScheduleRedraw();
}
