// The record behind MenuRef and the menu bar's lists, shared by the menu
// files of this module only.
#pragma once

#include "carbon/menus/Menus.h"
#include "carbon/windows/WindowRecord.h"

#include <vector>

struct MenuItemRecord {
    CFStringRef text = nullptr;
    bool enabled = true;
    MenuCommand command = 0;
    CharParameter key = 0;
    CharParameter mark = 0;
    UInt8 modifiers = kMenuNoModifiers;
    SInt16 style = 0;
    SInt16 icon = 0;
};

struct OpaqueMenuRef {
    explicit OpaqueMenuRef(MenuID menuID) : id(menuID) { target.menu = this; }
    OpaqueMenuRef(const OpaqueMenuRef&) = delete;
    OpaqueMenuRef& operator=(const OpaqueMenuRef&) = delete;

    MenuID id;
    int references = 1;
    CFStringRef title = nullptr;
    bool enabled = true;
    std::vector<MenuItemRecord> items;
    OpaqueEventTargetRef target{OpaqueEventTargetRef::Kind::menu};
};

namespace carbon_internal {
// The item, or null for item 0 and items the menu lacks.
MenuItemRecord* ItemOf(MenuRef menu, MenuItemIndex item);
// The menus a null menu stands for in searches: the application menu, the
// bar in order, then the submenus.
std::vector<MenuRef> AllMenus();
// Told of each menu about to be deleted (its last reference released).
void SetMenuDisposalObserver(void (*observer)(MenuRef menu));
} // namespace carbon_internal
