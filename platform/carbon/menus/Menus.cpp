/*
 * Keeps menus as counted records with a vector of items, and reads or changes them by item number.
 * Nearly every item call goes through ItemOf, which turns the 1-based number into a record or
 * null, so a missing menu or item becomes an error code, a zero or no action. Strings are copied
 * on the way in and out; the record owns its copies and gives them up when they are replaced, the
 * item is deleted or the last reference goes. Searches by command id end in the same item calls.
 */
#include "carbon/menus/MenuRecord.h"

#include "base/MacErrors.h"

#include <algorithm>

namespace carbon_internal {

// Item 1 is items[0]. The pointer goes into the vector, so it must not be kept across an insertion
// or deletion of items.
MenuItemRecord* ItemOf(MenuRef menu, MenuItemIndex item) {
    if (!menu || item == 0 || item > menu->items.size()) return nullptr;
    return &menu->items[item - 1];
}

} // namespace carbon_internal

using carbon_internal::ItemOf;

// The attributes are ignored. The menu starts without title or items and with one reference, which
// belongs to the caller.
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes, MenuRef* outMenu) {
    if (!outMenu) return paramErr;
    *outMenu = new OpaqueMenuRef(menuID);
    return noErr;
}

MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle) {
    auto* menu = new OpaqueMenuRef(menuID);
    if (menuTitle) menu->title = CFStringCreateWithPascalString(nullptr, menuTitle, kCFStringEncodingMacRoman);
    return menu;
}

namespace {
// A single slot: setting an observer replaces the one before it.
void (*gMenuDisposalObserver)(MenuRef) = nullptr;
}

void carbon_internal::SetMenuDisposalObserver(void (*observer)(MenuRef menu)) {
    gMenuDisposalObserver = observer;
}

void RetainMenu(MenuRef menu) {
    if (menu) ++menu->references;
}

// Only the release that brings the count to 0 deletes; with two references the first call just
// leaves 1.
void ReleaseMenu(MenuRef menu) {
    if (!menu || --menu->references > 0) return;
    // The observer runs while title and items are still intact. The count is already 0, so it must
    // not retain and release the menu, which would start the deletion again.
    if (gMenuDisposalObserver) gMenuDisposalObserver(menu);
    for (MenuItemRecord& item : menu->items) CFRelease(item.text);
    if (menu->title) CFRelease(menu->title);
    delete menu;
}

// Drops one reference like ReleaseMenu, so a menu retained elsewhere lives on.
void DisposeMenu(MenuRef menu) { ReleaseMenu(menu); }

MenuID GetMenuID(MenuRef menu) { return menu ? menu->id : 0; }

void SetMenuID(MenuRef menu, MenuID menuID) {
    if (menu) menu->id = menuID;
}

OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title) {
    if (!menu || !title) return paramErr;
    // The copy is made before the old title is released, so passing the menu's own title works.
    CFStringRef copy = CFStringCreateCopy(nullptr, title);
    if (menu->title) CFRelease(menu->title);
    menu->title = copy;
    return noErr;
}

// The caller owns the string. A menu without a title gives an empty string rather than null.
OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outString) {
    if (!menu || !outString) return paramErr;
    *outString = CFStringCreateCopy(nullptr, menu->title ? menu->title : CFSTR(""));
    return noErr;
}

UInt16 CountMenuItems(MenuRef menu) { return menu ? UInt16(menu->items.size()) : 0; }

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand command, MenuItemIndex* outIndex) {
    if (!menu || !text) return paramErr;
    // Passing the current count as afterItem places the item last, and the new count is then its
    // number: with 3 items it goes in after item 3 and becomes item 4.
    OSStatus status = InsertMenuItemTextWithCFString(menu, text, MenuItemIndex(menu->items.size()), attributes, command);
    if (status == noErr && outIndex) *outIndex = MenuItemIndex(menu->items.size());
    return status;
}

OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand command) {
    if (!menu || !text) return paramErr;
    MenuItemRecord item;
    item.text = CFStringCreateCopy(nullptr, text);
    // A separator is stored only as a disabled item; no other trace of the attributes is kept.
    item.enabled = !(attributes & (kMenuItemAttrDisabled | kMenuItemAttrSeparator));
    item.command = command;
    // afterItem equals the 0-based position of the new item, as 0 inserts at the front. Larger
    // values are clamped: 9 in a menu of 4 items inserts at 4, the end.
    size_t at = std::min<size_t>(afterItem, menu->items.size());
    menu->items.insert(menu->items.begin() + std::ptrdiff_t(at), item);
    return noErr;
}

void DeleteMenuItem(MenuRef menu, MenuItemIndex item) {
    MenuItemRecord* entry = ItemOf(menu, item);
    if (!entry) return;
    // The record holds a plain reference that erase would not release. Items after the deleted one
    // move down by one number.
    CFRelease(entry->text);
    menu->items.erase(menu->items.begin() + (item - 1));
}

// The item is looked up first, so a missing item answers menuItemNotFoundErr even when the text is
// null too.
OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text) {
    MenuItemRecord* entry = ItemOf(menu, item);
    if (!entry) return menuItemNotFoundErr;
    if (!text) return paramErr;
    CFStringRef copy = CFStringCreateCopy(nullptr, text);
    CFRelease(entry->text);
    entry->text = copy;
    return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText) {
    MenuItemRecord* entry = ItemOf(menu, item);
    if (!entry) return menuItemNotFoundErr;
    *outText = CFStringCreateCopy(nullptr, entry->text);
    return noErr;
}

// The result is an empty string when the item is missing or its text does not fit Mac Roman or the
// 256 bytes, which are the length byte and up to 255 characters.
void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 itemString) {
    itemString[0] = 0;
    if (MenuItemRecord* entry = ItemOf(menu, item))
        if (!CFStringGetPascalString(entry->text, itemString, 256, kCFStringEncodingMacRoman)) itemString[0] = 0;
}

void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param itemString) {
    if (!itemString) return;
    CFStringRef text = CFStringCreateWithPascalString(nullptr, itemString, kCFStringEncodingMacRoman);
    if (!text) return;
    SetMenuItemTextWithCFString(menu, item, text);
    // SetMenuItemTextWithCFString took its own copy, so the temporary string is released whether
    // or not the item existed.
    CFRelease(text);
}

// Item 0 changes only the menu's flag. The items keep theirs, so enabling the menu again brings
// back the earlier mix of enabled and dimmed items.
void DisableMenuItem(MenuRef menu, MenuItemIndex item) {
    if (menu && item == 0) menu->enabled = false;
    if (MenuItemRecord* entry = ItemOf(menu, item)) entry->enabled = false;
}

void EnableMenuItem(MenuRef menu, MenuItemIndex item) {
    if (menu && item == 0) menu->enabled = true;
    if (MenuItemRecord* entry = ItemOf(menu, item)) entry->enabled = true;
}

// Answers the item's own flag without looking at the menu's, so an enabled item of a disabled menu
// still gives true; a caller who needs both asks for item 0 as well.
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
    if (menu && item == 0) return menu->enabled;
    MenuItemRecord* entry = ItemOf(menu, item);
    return entry && entry->enabled;
}

void SetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter cmdChar) {
    if (MenuItemRecord* entry = ItemOf(menu, item)) entry->key = cmdChar;
}

void GetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter* cmdChar) {
    MenuItemRecord* entry = ItemOf(menu, item);
    if (cmdChar) *cmdChar = entry ? entry->key : 0;
}

void SetItemMark(MenuRef menu, MenuItemIndex item, CharParameter markChar) {
    if (MenuItemRecord* entry = ItemOf(menu, item)) entry->mark = markChar;
}

void GetItemMark(MenuRef menu, MenuItemIndex item, CharParameter* markChar) {
    MenuItemRecord* entry = ItemOf(menu, item);
    if (markChar) *markChar = entry ? entry->mark : 0;
}

// Marks share one field with submenu ids, so checking or unchecking an item that leads to a
// submenu overwrites the id it leads to.
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked) {
    SetItemMark(menu, item, checked ? checkMark : noMark);
}

void SetItemStyle(MenuRef menu, MenuItemIndex item, SInt16 chStyle) {
    if (MenuItemRecord* entry = ItemOf(menu, item)) entry->style = chStyle;
}

void GetItemStyle(MenuRef menu, MenuItemIndex item, SInt16* chStyle) {
    MenuItemRecord* entry = ItemOf(menu, item);
    if (chStyle) *chStyle = entry ? entry->style : 0;
}

void SetItemIcon(MenuRef menu, MenuItemIndex item, SInt16 iconIndex) {
    if (MenuItemRecord* entry = ItemOf(menu, item)) entry->icon = iconIndex;
}

void GetItemIcon(MenuRef menu, MenuItemIndex item, SInt16* iconIndex) {
    MenuItemRecord* entry = ItemOf(menu, item);
    if (iconIndex) *iconIndex = entry ? entry->icon : 0;
}

OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8 modifiers) {
    MenuItemRecord* entry = ItemOf(menu, item);
    if (!entry) return menuItemNotFoundErr;
    entry->modifiers = modifiers;
    return noErr;
}

OSStatus GetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8* outModifiers) {
    MenuItemRecord* entry = ItemOf(menu, item);
    if (!entry) return menuItemNotFoundErr;
    if (outModifiers) *outModifiers = entry->modifiers;
    return noErr;
}

OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID) {
    MenuItemRecord* entry = ItemOf(menu, item);
    if (!entry) return menuItemNotFoundErr;
    entry->command = commandID;
    return noErr;
}

OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID) {
    MenuItemRecord* entry = ItemOf(menu, item);
    if (!entry) return menuItemNotFoundErr;
    if (outCommandID) *outCommandID = entry->command;
    return noErr;
}

OSStatus SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierID) {
    MenuItemRecord* entry = ItemOf(menu, item);
    if (!entry) return menuItemNotFoundErr;
    // Key and mark are set together, replacing any command key and mark the item had. Id 130 gives
    // key 27 and mark 130; id 0 clears both.
    entry->key = hierID ? hMenuCmd : 0;
    entry->mark = hierID;
    return noErr;
}

OSStatus GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* outHierID) {
    MenuItemRecord* entry = ItemOf(menu, item);
    if (!entry) return menuItemNotFoundErr;
    // The mark counts as a submenu id only beside hMenuCmd. An ordinary checked item therefore
    // answers 0, with noErr.
    if (outHierID) *outHierID = entry->key == hMenuCmd ? entry->mark : 0;
    return noErr;
}

// Matches are counted across all the menus searched, not anew in each. Items made without a
// command have command 0, so a search for 0 finds them.
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, UInt32 itemIndex, MenuRef* outMenu,
                                     MenuItemIndex* outIndex) {
    std::vector<MenuRef> menus = menu ? std::vector<MenuRef>{menu} : carbon_internal::AllMenus();
    UInt32 seen = 0;
    for (MenuRef m : menus)
        for (size_t i = 0; i < m->items.size(); ++i) {
            // The count goes up only on a match, because the left test ends the condition for
            // other items. With itemIndex 2 the first match makes seen 1 and is passed over, and
            // the second makes it 2 and is returned. An itemIndex of 0 is taken as 1.
            if (m->items[i].command != commandID || ++seen < std::max<UInt32>(itemIndex, 1)) continue;
            if (outMenu) *outMenu = m;
            if (outIndex) *outIndex = MenuItemIndex(i + 1);
            return noErr;
        }
    return menuItemNotFoundErr;
}

// Acts on the first match only; further items with the same command keep their state, and no match
// changes nothing.
void EnableMenuCommand(MenuRef menu, MenuCommand commandID) {
    MenuRef found = nullptr;
    MenuItemIndex item = 0;
    if (GetIndMenuItemWithCommandID(menu, commandID, 1, &found, &item) == noErr) EnableMenuItem(found, item);
}

void DisableMenuCommand(MenuRef menu, MenuCommand commandID) {
    MenuRef found = nullptr;
    MenuItemIndex item = 0;
    if (GetIndMenuItemWithCommandID(menu, commandID, 1, &found, &item) == noErr) DisableMenuItem(found, item);
}

Boolean IsMenuCommandEnabled(MenuRef menu, MenuCommand commandID) {
    MenuRef found = nullptr;
    MenuItemIndex item = 0;
    // The search must stand first, since it fills in found and item for the second test. A command
    // that is not found counts as disabled.
    return GetIndMenuItemWithCommandID(menu, commandID, 1, &found, &item) == noErr && IsMenuItemEnabled(found, item);
}
