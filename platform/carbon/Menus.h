// Menus as an in-memory model: numbered menus of items with a text and an
// enabled state. Menus are counted objects; the one who creates a menu
// releases it. Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "corefoundation/CFString.h"

struct OpaqueMenuRef;
using MenuRef = OpaqueMenuRef*;
using MenuID = SInt16;
using MenuAttributes = UInt32;
using MenuItemAttributes = UInt32;
using MenuItemIndex = UInt16;
using MenuCommand = UInt32;

enum : MenuItemAttributes {
    kMenuItemAttrDisabled = 1 << 0,
};

inline constexpr OSStatus menuItemNotFoundErr = -5620;

OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu);
void RetainMenu(MenuRef menu);
void ReleaseMenu(MenuRef menu);
MenuID GetMenuID(MenuRef menu);
UInt16 CountMenuItems(MenuRef menu);
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand command, MenuItemIndex* outIndex);
OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text);
// A new reference to the item's text.
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
