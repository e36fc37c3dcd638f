// Menus as an in-memory model: numbered menus of items, each with a text, an
// enabled state, a command id, a command key with its modifiers, a mark and a
// style; item 0 stands for the menu itself wherever an item is taken. An item
// whose command key is hMenuCmd (27) leads to the submenu whose id is its
// mark. Menus are counted objects; the one who creates a menu releases it.
//
// The menu bar is a list of menus in order, the help menu (kHMHelpMenuID)
// last once it is asked for, plus the submenus inserted with beforeID
// hierMenu. Nothing is shown: DrawMenuBar only counts (MenuBarDrawCount), and
// a bar invalidated with InvalMenuBar is drawn once by the next event wait.
// The application menu, outside the bar, holds the Preferences ('pref',
// disabled until enabled, Command-comma) and Quit ('quit', Command-Q) items.
// MenuSelect answers the choice a presenter queued (HeadlessPresenter.h).
// Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "corefoundation/CFString.h"

struct OpaqueMenuRef;
struct EventRecord;
using MenuRef = OpaqueMenuRef*;
using MenuHandle = MenuRef;
using MenuID = SInt16;
using MenuAttributes = UInt32;
using MenuItemAttributes = UInt32;
using MenuItemIndex = UInt16;
using MenuCommand = UInt32;
using CharParameter = SInt16;
using MenuResult = UInt32; // menu id in the high half, item in the low half

enum : MenuItemAttributes {
    kMenuItemAttrDisabled = 1 << 0,
    kMenuItemAttrSeparator = 1 << 6,
    // The text is taken as it is, without the classic meta-characters.
    kMenuItemAttrIgnoreMeta = 1 << 8,
};

// Command keys and marks.
enum : CharParameter {
    noMark = 0,
    checkMark = 0x12,
    hMenuCmd = 27,
};

// Modifiers a command key needs besides Command (or, with
// kMenuNoCommandModifier, instead of it).
enum : UInt8 {
    kMenuNoModifiers = 0,
    kMenuShiftModifier = 1 << 0,
    kMenuOptionModifier = 1 << 1,
    kMenuControlModifier = 1 << 2,
    kMenuNoCommandModifier = 1 << 3,
};

enum : MenuCommand {
    kHICommandPreferences = 'pref',
    kHICommandQuit = 'quit',
    kHICommandAbout = 'abou',
    // The Edit menu's commands, which a focused text view performs itself.
    kHICommandUndo = 'undo',
    kHICommandCut = 'cut ',
    kHICommandCopy = 'copy',
    kHICommandPaste = 'past',
    kHICommandClear = 'clea',
    kHICommandSelectAll = 'sall',
};

enum : MenuID {
    hierMenu = -1,
    kHMHelpMenuID = -16490,
    // The application menu of this build (Preferences and Quit).
    kApplicationMenuID = -16489,
};

inline constexpr OSStatus menuPropertyNotFoundErr = -5603;
inline constexpr OSStatus menuNotFoundErr = -5604;
inline constexpr OSStatus menuItemNotFoundErr = -5620;

// --- Menus
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu);
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
// A new menu from 'MENU' resource resourceID in the classic layout (id,
// width, height, definition id, filler, enable flags with bit 0 for the menu
// and bit n for item n, the title, then per item its text, icon, key, mark
// and style, ending with a zero byte); null when it is missing (ResError
// tells why) or its layout runs past its end. Every call makes a new menu.
MenuRef GetMenu(short resourceID);
void RetainMenu(MenuRef menu);
void ReleaseMenu(MenuRef menu);
void DisposeMenu(MenuRef menu);
MenuID GetMenuID(MenuRef menu);
void SetMenuID(MenuRef menu, MenuID menuID);
OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title);
OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outString);
UInt16 CountMenuItems(MenuRef menu);

// --- Items
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand command, MenuItemIndex* outIndex);
// afterItem 0 puts the item first; past the end, last.
OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand command);
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text);
// A new reference to the item's text.
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText);
// The item's text as a Mac Roman Pascal string.
void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 itemString);
void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param itemString);
// Item 0: the whole menu.
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
void SetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter cmdChar);
void GetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter* cmdChar);
void SetItemMark(MenuRef menu, MenuItemIndex item, CharParameter markChar);
void GetItemMark(MenuRef menu, MenuItemIndex item, CharParameter* markChar);
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);
void SetItemStyle(MenuRef menu, MenuItemIndex item, SInt16 chStyle);
void GetItemStyle(MenuRef menu, MenuItemIndex item, SInt16* chStyle);
void SetItemIcon(MenuRef menu, MenuItemIndex item, SInt16 iconIndex);
void GetItemIcon(MenuRef menu, MenuItemIndex item, SInt16* iconIndex);
OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8 modifiers);
OSStatus GetMenuItemModifiers(MenuRef menu, MenuItemIndex item, UInt8* outModifiers);
OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID);
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID);
// Command key hMenuCmd and the submenu's id as the mark.
OSStatus SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierID);
OSStatus GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* outHierID);

// By command id: a null menu searches the application menu, the bar and the
// submenus; index counts the matches from 1.
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, UInt32 itemIndex, MenuRef* outMenu,
                                     MenuItemIndex* outIndex);
void EnableMenuCommand(MenuRef menu, MenuCommand commandID);
void DisableMenuCommand(MenuRef menu, MenuCommand commandID);
Boolean IsMenuCommandEnabled(MenuRef menu, MenuCommand commandID);

// --- Classic item lists
// Appends the items of a Mac Roman list with meta-characters: ";" or a
// return separates items; in an item "^" sets the icon, "!" the mark, "<"
// the style (B, I, U, O, S) and "/" the command key by the character after
// it; "(" dims the item; "-" alone is a dimmed separator.
void AppendMenu(MenuRef menu, ConstStr255Param data);
// The names of the resources of the type in the open resource files, in
// their order; names that are empty or begin with "." or "%" are left out.
void AppendResMenu(MenuRef theMenu, ResType theType);
// The same after afterItem (0: first).
void InsertResMenu(MenuRef theMenu, ResType theType, short afterItem);

// --- The bar
// beforeID 0, or an id not in the bar, puts the menu last (before the help
// menu); hierMenu makes it a submenu. A menu already there stays where it is.
void InsertMenu(MenuRef theMenu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
void ClearMenuBar();
// The menu of that id in the bar or among the submenus (the application menu
// too); null when none.
MenuRef GetMenuHandle(MenuID menuID);
MenuRef GetMenuRef(MenuID menuID);
void DrawMenuBar();
void InvalMenuBar();
// How many times the bar was drawn since the program started.
UInt32 MenuBarDrawCount();
// Highlights the title of the menu (0: none).
void HiliteMenu(MenuID menuID);
MenuID GetMenuHilite();
// The help menu, made and put last in the bar when first asked for;
// outFirstCustomItemIndex is the first item the program may add.
OSStatus HMGetHelpMenu(MenuRef* outHelpMenu, MenuItemIndex* outFirstCustomItemIndex);

// --- Choosing
// The item chosen by the user: what a presenter queued, when the item and
// its menu are enabled; 0 otherwise. The chosen menu's title is highlighted.
MenuResult MenuSelect(Point startPt);
// The item chosen in a pop-up menu shown at top, left with popUpItem under
// the mouse: the choice a presenter queued, when it is for this menu and the
// menu and item are enabled; 0 otherwise. A choice for a submenu that an
// item of the menu leads to (at any depth) counts as made in the menu; a
// choice queued for another menu stays queued.
MenuResult PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem);
// The enabled item of an enabled menu, in bar order then the submenus, whose
// command key is the character (letters in either case) and which needs no
// modifier but Command; 0 when none. Its menu's title is highlighted.
MenuResult MenuKey(CharParameter ch);
// The same for a key-down or auto-key event with Command held: the item's
// modifiers must be those of the event (Shift is not asked of keys whose
// character already says it, like '+'); 0 for other events.
MenuResult MenuEvent(const EventRecord* inEvent);
