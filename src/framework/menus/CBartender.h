// The menu manager: it owns the menu bar. It builds the bar from an 'MBAR'
// resource, reads a command number out of every item's text ("Name#5" shows
// "Name" and sends 5), maps a chosen item to its command and a command back
// to its menu and item, and changes items by command number, so that nothing
// else in the program deals with menu ids and item positions. Before a menu
// is pulled down or a command key is tried it dims what should be dimmed and
// lets the gopher's chain of command enable what is possible.
//
// Redraws of the bar are merged: however many changes one event makes, one
// CMBarChore redraws the bar after it.
#pragma once

#include "base/MacTypes.h"
#include "carbon/menus/Menus.h"
#include "src/foundation/text/TCFString.h"

#include <vector>

// What UpdateAllMenus does to a menu's items before the chain enables them.
enum DimOption : long {
    kDimNone = 0, // leaves them as they are
    kDimSome = 1, // never set by the program; changes nothing
    kDimAll = 2,  // disables every item
};

// One menu known to the manager.
struct MenuEntry {
    enum : Byte {
        kUncheck = 0x80, // unmark every item before the chain enables
        kHasSubmenus = 0x40,
        kInBar = 0x20,
        kDrawnEnabled = 0x10, // the menu's enabled state when the bar was last drawn
        kIsSubmenu = 0x08,
    };

    short menuID = 0;
    // The mark that checks this menu's items; 0 is the standard check mark.
    short markChar = 0;
    MenuRef menu = nullptr;
    DimOption dimOption = kDimAll;
    Byte flags = 0;
    // Times added; the menu goes only when its removals bring this to 0.
    short useCount = 0;
    // The command of item n at n - 1: the items read when the menu was
    // added and those inserted since.
    std::vector<long> commands;
};

// The separator between an item's name and its command number.
extern const TCFString kDelimiterString;

class CBartender {
public:
    // Command numbers of the system's help menu: kHelpCommandBase + item.
    static constexpr long kHelpCommandBase = 'Hela';
    // The command ids of the Preferences and Quit items of the application menu.
    static constexpr MenuCommand kPreferencesCommandID = 'pref';
    static constexpr MenuCommand kQuitCommandID = 'quit';
    // The framework's Quit command.
    static constexpr long kQuitCommand = 1;
    // A menu id no bar holds: inserting before it puts a menu last.
    static constexpr short kNoSuchMenu = 30000;

    // A menuBarID of 0 leaves the bar to a later IBartender. The extra
    // command, when not 0, goes from the Aqua layout like Quit, with the
    // item before it when extraSeparator.
    explicit CBartender(short menuBarID = 0, long extraCommand = 0, bool extraSeparator = false);
    // The menus stay in the bar; only the manager's own references go.
    virtual ~CBartender();
    CBartender(const CBartender&) = delete;
    CBartender& operator=(const CBartender&) = delete;

    // Builds the bar from 'MBAR' menuBarID and its 'MENU's; a missing
    // resource raises the Resource Manager's error, or -192.
    void IBartender(short menuBarID);

    // --- Menus
    // inBar puts the menu into the bar before beforeID; -1 makes it a
    // submenu. A known menu only counts one more use.
    virtual void AddMenu(short menuID, bool inBar, short beforeID);
    virtual void RemoveMenu(short menuID);
    virtual void InsertInBar(short menuID, short beforeID);
    virtual void DeleteFromBar(short menuID);
    // An item with the submenu's title and command goes into the parent
    // after afterItem and leads to the submenu.
    virtual void InsertHierMenu(short menuID, long command, short parentID, short afterItem);

    // --- Items by command; an unknown command changes nothing.
    virtual void EnableCmd(long command);
    virtual void DisableCmd(long command);
    virtual void EnableMenu(short menuID);
    virtual void DisableMenu(short menuID);
    virtual void EnableMenuBar();
    virtual void DisableMenuBar();
    virtual void SetCmdText(long command, const TCFString& text);
    // Empty for an unknown command.
    virtual TCFString GetCmdText(long command);
    virtual void CheckMarkCmd(long command, bool checked);
    // Sets Preferences, Quit and the first 32 bar menus that are not
    // submenus from the bits of state (low bit first); answers their
    // enabled states before the call in the same form, for a later restore.
    virtual long SetMenuBarState(long state);
    // afterItem < 0 puts the item first.
    virtual void InsertMenuCmd(long command, const TCFString& text, short menuID, short afterItem);
    virtual void RemoveMenuCmd(long command);
    // withSeparator also removes the item just above.
    virtual void RemoveMenuCommand(long command, bool withSeparator);
    virtual void AdjustToAquaLayout();
    virtual void EnablePreferencesItem();
    virtual void DisablePreferencesItem();

    // --- Lookup
    // Negative when unknown.
    virtual short FindMenuIndex(short menuID);
    // Null when unknown.
    virtual MenuRef FindMacMenu(short menuID);
    // The command a chosen item sends: 'Hela' + item for the help menu; 0 for
    // an unknown menu or item; -(menuID × 65536 + item) for an item that has
    // no command of its own.
    virtual long FindCmdNumber(short menuID, short item);
    // All zero when the command has no item.
    virtual void FindMenuItem(long command, short* menuID, MenuRef* menu, short* item);
    // The first item whose text is text exactly; 0 when none.
    virtual short FindItemText(short menuID, const TCFString& text);
    virtual void ExtractCommands(MenuEntry* entry);
    // The text before the first "#" and the decimal number after it; the
    // whole text and 0 without a "#".
    virtual TCFString ParseItemString(const TCFString& text, long* command);
    virtual void ExtractHierMenus(MenuRef menu, short index);

    // --- Behaviour of a menu at UpdateAllMenus
    virtual void SetDimOption(short menuID, DimOption option);
    virtual void SetUnchecking(short menuID, bool unchecking);
    // Dims and unchecks as each menu asks, then lets the gopher's chain
    // enable; a failure in the chain is swallowed.
    virtual void UpdateAllMenus();
    // Draws the bar once when it changed or a menu's enabled state differs
    // from its last drawing.
    virtual void UpdateMenuBar();
    virtual short GetMenuMarkChar(short menuID);
    virtual void SetMenuMarkChar(short menuID, short markChar);
    // Replaces the menus of the current 'MBAR' (but menu 1) by those of the
    // new one, in front of menus added since.
    virtual void SwitchMenuBars(short newMenuBarID);
    // The system's standard Window menu, made with the options
    // (StandardWindowMenu.h) and put before the help menu. The system
    // carries out its items; its choices reach the program as command 0.
    virtual void AddStandardWindowMenu(unsigned long options);
    // Null until AddStandardWindowMenu made it.
    MenuRef GetStandardWindowMenu() const { return fWindowMenu; }

    // --- For CMBarChore
    bool IsRedrawPending() const { return fRedrawPending; }
    void RedrawDone() { fRedrawPending = false; }

    short GetMenuBarID() const { return fMenuBarID; }
    short CountMenus() const { return short(fEntries.size()); }

protected:
    void ScheduleRedraw();
    MenuEntry* EntryOf(short menuID);
    // The ids an 'MBAR' resource lists; raises when it is missing.
    static std::vector<short> ReadMenuBar(short menuBarID);
    // Reads 'MENU' menuID into a new entry at the end.
    void NewEntry(short menuID, Byte flags);
    void RemoveSubmenus(MenuRef menu);
    void DeleteItem(MenuRef menu, MenuEntry* entry, short item);
    void SetMenuEnabled(short menuID, bool enabled);

    std::vector<MenuEntry> fEntries;
    bool fRedrawPending = false;
    bool fMenuBarChanged = false;
    short fMenuBarID = 0;
    long fExtraCommand;
    bool fExtraSeparator;
    MenuRef fWindowMenu = nullptr;
};

// The one menu manager; null until the application makes it.
extern CBartender* gBartender;
