#include "carbon/Menus.h"

#include "base/MacErrors.h"

#include <vector>

namespace {

struct MenuItem {
    CFStringRef text;
    bool enabled;
    MenuCommand command;
};

} // namespace

struct OpaqueMenuRef {
    MenuID id;
    int references;
    std::vector<MenuItem> items;
};

namespace {

MenuItem* ItemOf(MenuRef menu, MenuItemIndex item) {
    if (!menu || item == 0 || item > menu->items.size()) return nullptr;
    return &menu->items[item - 1];
}

} // namespace

OSStatus CreateNewMenu(MenuID menuID, MenuAttributes, MenuRef* outMenu) {
    *outMenu = new OpaqueMenuRef{menuID, 1, {}};
    return noErr;
}

void RetainMenu(MenuRef menu) {
    if (menu) ++menu->references;
}

void ReleaseMenu(MenuRef menu) {
    if (!menu || --menu->references > 0) return;
    for (MenuItem& item : menu->items) CFRelease(item.text);
    delete menu;
}

MenuID GetMenuID(MenuRef menu) {
    return menu ? menu->id : 0;
}

UInt16 CountMenuItems(MenuRef menu) {
    return menu ? UInt16(menu->items.size()) : 0;
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand command, MenuItemIndex* outIndex) {
    if (!menu || !text) return paramErr;
    menu->items.push_back(MenuItem{CFStringCreateCopy(nullptr, text), !(attributes & kMenuItemAttrDisabled), command});
    if (outIndex) *outIndex = MenuItemIndex(menu->items.size());
    return noErr;
}

OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text) {
    MenuItem* entry = ItemOf(menu, item);
    if (!entry) return menuItemNotFoundErr;
    if (!text) return paramErr;
    CFStringRef copy = CFStringCreateCopy(nullptr, text);
    CFRelease(entry->text);
    entry->text = copy;
    return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText) {
    MenuItem* entry = ItemOf(menu, item);
    if (!entry) return menuItemNotFoundErr;
    *outText = CFStringCreateCopy(nullptr, entry->text);
    return noErr;
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item) {
    if (MenuItem* entry = ItemOf(menu, item)) entry->enabled = false;
}

void EnableMenuItem(MenuRef menu, MenuItemIndex item) {
    if (MenuItem* entry = ItemOf(menu, item)) entry->enabled = true;
}

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
    MenuItem* entry = ItemOf(menu, item);
    return entry && entry->enabled;
}
