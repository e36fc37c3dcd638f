// A pop-up menu: a menu the menu manager holds by id, with a current
// (highlighted) item and marks on the chosen items. Choosing an item sends
// its command to the supervisor and tells of the new item with 'POP0'.
//
// Options: auto-select (a choice also marks the item, and item 1 is chosen
// from the start), multiple selection (several items marked; a choice
// toggles) and radio style (the current item's mark shows only while the
// menu is open).
#pragma once

#include "carbon/menus/Menus.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/core/CBureaucrat.h"

class CStream;

// What SelectItem does to the item's mark.
enum tPMSelectAction : short {
    kPMSelectOn = 0,
    kPMSelectToggle = 1,
    kPMSelectOff = 2,
};

class CPopupMenu : public CBureaucrat {
public:
    // 'POP0': info points to the 16-bit item.
    static constexpr ChangeReason kItemChanged = 'POP0';

    // The menu manager adds the menu; a missing 'MENU' raises the resource
    // failure.
    CPopupMenu(short menuID, CBureaucrat* supervisor, bool autoSelect, bool multiSelect, bool radioStyle);
    // The menu manager lets go of the menu.
    ~CPopupMenu() override;
    CPopupMenu(const CPopupMenu&) = delete;
    CPopupMenu& operator=(const CPopupMenu&) = delete;

    virtual void AppendResNames(ResType type);
    // With Command held: the command and number of the first item whose key
    // is the character; both 0 otherwise.
    virtual void CheckCmdKey(char theChar, unsigned char keyCode, EventRecord* event, long* command, short* item);
    // Opens the menu at the global point with the item of command (or the
    // current item) under the mouse; answers the command chosen, 0 for none.
    virtual long PopupSelect(Point where, long command);
    virtual MenuRef GetMacMenu() { return fMenu; }
    virtual TCFString GetTitle();
    // The widest item in the current port's font.
    virtual short GetWidth();
    virtual short GetNumItems();
    // Empty outside 1 to the number of items.
    virtual TCFString GetItemString(short item);
    virtual long GetItemCommand(short item);
    // The current item in radio style; else the first marked item; 0 when
    // none.
    virtual short GetCheckedItem();
    virtual TCFString GetCurrItemString();
    // Marked, and not an item that leads to a submenu.
    virtual bool ItemIsChecked(short item);
    // Each answers the previous setting.
    virtual bool SetAutoSelect(bool autoSelect);
    virtual bool SetMultiSelect(bool multiSelect);
    virtual bool SetRadioStyle(bool radioStyle);
    virtual short GetHighlightSelection() { return fHighlightSelection; }
    // Re-marks the marked items with the new mark.
    virtual void SetMarkChar(short mark);
    virtual short GetMarkChar() { return fMarkChar; }
    // Out-of-range items change nothing; a change is told with 'POP0'.
    virtual void SelectItem(short item, tPMSelectAction action);
    // The first item whose text matches, ignoring case.
    virtual void SelectItemName(const TCFString& name, tPMSelectAction action);
    virtual void PutTo(CStream& /*stream*/) {}
    virtual void GetFrom(CStream& /*stream*/) {}
    // Leaves the items' enabling and marks to this menu, and with
    // auto-select makes item 1 current.
    virtual void PreparePopup();
    // Items that lead to submenus keep their mark field, the submenu's id.
    virtual void CheckPopupMenuItem(short item, bool on);

    short GetMenuID() const { return fMenuID; }
    long GetLastCommand() const { return fLastCommand; }

protected:
    void IPopupMenuX();
    bool IsSubmenuItem(short item) const;

    MenuRef fMenu = nullptr;
    short fMenuID;
    long fLastCommand = 0;
    bool fAutoSelect;
    bool fMultiSelect;
    short fHighlightSelection = 1;
    bool fRadioStyle;
    short fMarkChar = checkMark;
};
