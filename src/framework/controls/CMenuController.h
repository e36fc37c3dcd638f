// The menu of a pop-up control: its items, their marks and commands, and the
// current item, which is the control's value. The menu stays out of the menu
// list; StPopupMenuSetter lends it to the control for the length of one
// operation (drawing, tracking a click, reading or setting the value), so
// that several pop-ups may show menus of the same id.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "carbon/menus/Menus.h"
#include "src/foundation/text/TCFString.h"

#include <vector>

class CControl;

class CMenuController {
public:
    // The id that stands for no menu.
    static constexpr short kNoMenuID = -12345;
    // The empty menu the control holds between operations.
    static constexpr short kEmptyMenuID = 12345;

    explicit CMenuController(CControl* control) : fControl(control) {}
    // An owned menu goes with the controller.
    virtual ~CMenuController();
    CMenuController(const CMenuController&) = delete;
    CMenuController& operator=(const CMenuController&) = delete;

    // The empty menu is never owned; the same menu only changes ownership.
    virtual void SetMacMenuH(MenuRef menu, bool owns);
    // With sendCommand, the item's command goes to the control's DoCommand.
    virtual void SetCurrentMenuItem(short item, bool sendCommand);
    virtual short GetCurrentMenuItem();
    // A failure is raised with its status.
    virtual void SetMenuItemText(short item, const TCFString& text);
    virtual void SetMenuItemStyle(short item, Style style);
    // Empty without a menu; a failure is raised.
    virtual TCFString GetMenuItemText(short item);
    // asText takes the text literally; otherwise it may carry the classic
    // meta-characters (at most 255 bytes).
    virtual void AppendMenu(const TCFString& text, bool asText);
    // The current item stays the same item when one goes in before it.
    virtual void InsertMenuItem(const TCFString& text, short afterItem);
    // Deleting the current item makes item 1 current.
    virtual void DeleteMenuItem(short item);
    virtual void DeleteAllMenuItems();
    virtual void AppendResMenu(ResType type);
    virtual void InsertResMenu(ResType type, short afterItem);
    // The control's range from the menu: 1 to the item count; 0 and 0
    // without a menu or items.
    virtual void SetMenuMinMax();
    virtual short AdjustMacMenuItemCount(short count) { return AdjustMacMenuItemCount(fMenu, count); }
    virtual short GetMarkChar() { return fMarkChar; }
    // Re-marks every marked item with the new mark.
    virtual void SetMarkChar(short markChar);
    // The mark of the last marked item; the check mark when none.
    virtual short GetMarkCharFromMenu();
    // From the command table for a menu outside the menu bar (0 past its
    // end), else from the menu manager.
    virtual long GetItemTCLCommand(short item);
    // Marked, and not an item that leads to a submenu (whose mark field
    // holds the submenu's id).
    virtual bool ItemIsChecked(short item);
    virtual void CheckPopupMenuItem(short item, bool check);
    // Gives the platform control the menu; null gives it the empty menu.
    virtual void SetControlMenuData(MenuRef menu) = 0;

    // kNoMenuID for none; a missing 'MENU' raises 'nilP'. The commands come
    // out of the items' texts as the menu manager reads them.
    void SetMenuID(short menuID);
    short GetMenuID() const;
    MenuRef GetMacMenuH() const { return fMenu; }
    // Loaded on first use and kept.
    static MenuRef GetEmptyMenuH();
    // Appends " " items or deletes item 1 until there are count; answers the
    // count before.
    static short AdjustMacMenuItemCount(MenuRef menu, short count);

    // Lends the menu to the control: in the menu list as a hidden menu while
    // it lives, then the control gets the empty menu back.
    class StPopupMenuSetter {
    public:
        StPopupMenuSetter(CMenuController* controller, MenuRef menu);
        ~StPopupMenuSetter();
        StPopupMenuSetter(const StPopupMenuSetter&) = delete;
        StPopupMenuSetter& operator=(const StPopupMenuSetter&) = delete;

    private:
        CMenuController* fController;
        MenuRef fMenu;
        bool fInserted = false;
    };

protected:
    bool IsSubmenuItem(short item) const;

    CControl* fControl;
    MenuRef fMenu = nullptr;
    bool fOwnsMenu = false;
    short fMarkChar = checkMark;
    // The command of item n at n - 1.
    std::vector<long> fCommands;
    // Setters in effect: an operation inside another finds the menu lent.
    int fLendings = 0;

private:
    static MenuRef sEmptyMenuH;
};
