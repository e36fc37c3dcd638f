/*
 * Runs a pop-up menu from opening to the chosen command. Construction has gBartender add the menu,
 * then takes the mark character and the current item from the marks found in it. PopupSelect puts
 * the menu in the menu list just for the time it is open, sends the chosen command to the
 * supervisor, and then either passes the choice to SelectItem or broadcasts it directly.
 * SelectItem keeps the marks and fHighlightSelection together and broadcasts only real changes.
 */
#include "src/framework/controls/CPopupMenu.h"

#include "base/MacErrors.h"
#include "carbon/drawing/Appearance.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/menus/CBartender.h"

#include <algorithm>
#include <utility>

namespace {

constexpr short kEscapeChar = 27;

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

MenuItemIndex Index(short item) { return MenuItemIndex(item); }

} // namespace

CPopupMenu::CPopupMenu(short menuID, CBureaucrat* supervisor, bool autoSelect, bool multiSelect, bool radioStyle)
    : CBureaucrat(supervisor), fMenuID(menuID), fAutoSelect(autoSelect), fMultiSelect(multiSelect),
      fRadioStyle(radioStyle) {
    // PreparePopup and the other virtual methods reached from here run in this class's versions,
    // since a subclass is not yet constructed at this point.
    IPopupMenuX();
}

CPopupMenu::~CPopupMenu() {
    // The global is tested because the menu may outlive gBartender.
    if (fMenu && gBartender) gBartender->RemoveMenu(fMenuID);
}

void CPopupMenu::IPopupMenuX() {
    gBartender->AddMenu(fMenuID, false, 0);
    fMenu = FailNILRes(gBartender->FindMacMenu(fMenuID));
    for (short item = 1; item <= GetNumItems(); ++item) {
        CharParameter mark = noMark;
        GetItemMark(fMenu, Index(item), &mark);
        // The first marked item decides which character is used for marking from now on. A submenu
        // item's mark field holds an id and must not be taken for a mark.
        if (mark != noMark && !IsSubmenuItem(item)) {
            fMarkChar = mark;
            break;
        }
    }
    // In radio style this gives back the initial value 1; otherwise it is the first marked item,
    // or 0 without marks.
    fHighlightSelection = GetCheckedItem();
    PreparePopup();
}

void CPopupMenu::PreparePopup() {
    gBartender->SetDimOption(fMenuID, kDimNone);
    gBartender->SetUnchecking(fMenuID, !fAutoSelect);
    if (fAutoSelect && GetNumItems() > 0) {
        // Marked directly and not through SelectItem, so this first choice is not broadcast.
        CheckPopupMenuItem(1, true);
        fHighlightSelection = 1;
    }
}

void CPopupMenu::AppendResNames(ResType type) { AppendResMenu(fMenu, type); }

void CPopupMenu::CheckCmdKey(char theChar, unsigned char, EventRecord* event, long* command, short* item) {
    *command = 0;
    *item = 0;
    // Escape, 27, has the same value as hMenuCmd, which submenu items carry in their key field.
    // Without this test, Command-Escape would match such an item.
    if (!event || !(event->modifiers & cmdKey) || theChar == kEscapeChar) return;
    // Menu keys are compared as capitals, so Command-c finds the item whose key is C.
    char key = UpperCase(theChar);
    for (short i = 1; i <= GetNumItems(); ++i) {
        CharParameter itemKey = 0;
        GetItemCmd(fMenu, Index(i), &itemKey);
        // The cast to UInt8 keeps a character above 127 from becoming a negative number that could
        // not equal the item's key.
        if (itemKey == CharParameter(UInt8(key))) {
            *command = gBartender->FindCmdNumber(fMenuID, i);
            *item = i;
            return;
        }
    }
}

// Blocks until the mouse button is released. The order matters: the menu is out of the list again
// and the temporary mark is gone before the command is sent.
long CPopupMenu::PopupSelect(Point where, long command) {
    gBartender->UpdateAllMenus();
    // Starts from the highlighted item; a command other than 0 has gBartender look up the item to
    // open at instead.
    short current = fHighlightSelection;
    if (command != 0) {
        short menuID = 0;
        MenuRef menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &current);
    }
    // With nothing current, the menu opens at its first item.
    if (current == 0 && GetNumItems() > 0) current = 1;
    bool showMark = fRadioStyle && current > 0;
    // In radio style the mark is set just before the menu opens and cleared once it closes.
    if (showMark) SetItemMark(fMenu, Index(current), CharParameter(fMarkChar));
    // A menu of the same id already in the list (one of the bar's) stays
    // where it is; only a menu this call put there is taken out again.
    bool inserted = GetMenuHandle(fMenuID) == nullptr;
    if (inserted) InsertMenu(fMenu, hierMenu);
    // PopUpMenuSelect takes the vertical coordinate before the horizontal one.
    MenuResult result = PopUpMenuSelect(fMenu, where.v, where.h, current);
    if (inserted) DeleteMenu(fMenuID);
    if (showMark) SetItemMark(fMenu, Index(current), noMark);

    // The result holds the menu id in the high word and the item in the low word: 0x00800003 is
    // item 3 of menu 128.
    short chosenMenu = short(result >> 16);
    short chosenItem = short(result & 0xFFFF);
    // A zero in either half means nothing was chosen: no command is sent, nothing is broadcast and
    // fLastCommand keeps its value.
    if (chosenMenu == 0 || chosenItem == 0) return 0;
    long chosenCommand = gBartender->FindCmdNumber(chosenMenu, chosenItem);
    if (chosenCommand != 0 && fSupervisor) fSupervisor->DoCommand(chosenCommand);
    fLastCommand = chosenCommand;
    // A choice from a submenu carries that submenu's id, and its item number means nothing in this
    // menu, so it is broadcast without touching the marks. In single selection, choosing the
    // current item again sends its command but broadcasts nothing, as SelectItem sees no change.
    if (fAutoSelect && chosenMenu == fMenuID)
        SelectItem(chosenItem, kPMSelectToggle);
    else
        BroadcastChange(kItemChanged, &chosenItem);
    return chosenCommand;
}

TCFString CPopupMenu::GetTitle() {
    CFStringRef title = nullptr;
    FailOSErr(CopyMenuTitleAsCFString(fMenu, &title));
    return TCFString::Adopt(title);
}

short CPopupMenu::GetWidth() {
    short width = 0;
    for (short item = 1; item <= GetNumItems(); ++item) {
        Point bounds{0, 0};
        SInt16 baseline = 0;
        TCFString text = GetItemString(item);
        // Measures in the current port's font, so the caller has to set port and font first. An
        // item that cannot be measured is passed over, and a menu without items gives 0.
        if (GetThemeTextDimensions(text.StringRef(), kThemeCurrentPortFont, 0, false, &bounds, &baseline) == noErr)
            width = std::max(width, bounds.h);
    }
    return width;
}

short CPopupMenu::GetNumItems() { return fMenu ? short(CountMenuItems(fMenu)) : 0; }

TCFString CPopupMenu::GetItemString(short item) {
    if (item < 1 || item > GetNumItems()) return TCFString();
    CFStringRef text = nullptr;
    if (CopyMenuItemTextAsCFString(fMenu, Index(item), &text) != noErr || !text) return TCFString();
    return TCFString::Adopt(text);
}

long CPopupMenu::GetItemCommand(short item) { return gBartender->FindCmdNumber(fMenuID, item); }

short CPopupMenu::GetCheckedItem() {
    if (!fMenu) return 0;
    // In radio style the marks are no guide while the menu is closed, so the stored item is
    // answered.
    if (fRadioStyle) return fHighlightSelection;
    for (short item = 1; item <= GetNumItems(); ++item)
        if (ItemIsChecked(item)) return item;
    return 0;
}

TCFString CPopupMenu::GetCurrItemString() {
    short item = GetCheckedItem();
    return item == 0 ? TCFString() : GetItemString(item);
}

bool CPopupMenu::IsSubmenuItem(short item) const {
    CharParameter key = 0;
    GetItemCmd(fMenu, Index(item), &key);
    return key == hMenuCmd;
}

bool CPopupMenu::ItemIsChecked(short item) {
    CharParameter mark = noMark;
    GetItemMark(fMenu, Index(item), &mark);
    return mark != noMark && !IsSubmenuItem(item);
}

bool CPopupMenu::SetAutoSelect(bool autoSelect) { return std::exchange(fAutoSelect, autoSelect); }

bool CPopupMenu::SetMultiSelect(bool multiSelect) { return std::exchange(fMultiSelect, multiSelect); }

bool CPopupMenu::SetRadioStyle(bool radioStyle) { return std::exchange(fRadioStyle, radioStyle); }

void CPopupMenu::SetMarkChar(short mark) {
    fMarkChar = mark;
    for (short item = 1; item <= GetNumItems(); ++item)
        if (ItemIsChecked(item)) SetItemMark(fMenu, Index(item), CharParameter(mark));
}

void CPopupMenu::CheckPopupMenuItem(short item, bool on) {
    if (IsSubmenuItem(item)) return;
    SetItemMark(fMenu, Index(item), on ? CharParameter(fMarkChar) : CharParameter(noMark));
}

void CPopupMenu::SelectItem(short item, tPMSelectAction action) {
    if (item < 1 || item > GetNumItems()) return;
    bool changed = false;
    if (fMultiSelect) {
        bool was = ItemIsChecked(item);
        // Toggle turns the present state around; otherwise only kPMSelectOn gives a mark. For a
        // marked item, toggle and off both clear it, and on changes nothing.
        bool on = action == kPMSelectToggle ? !was : action == kPMSelectOn;
        if (on != was) {
            CheckPopupMenuItem(item, on);
            changed = true;
        }
        // Outside radio style the highlighted item becomes the first marked one: with items 2 and
        // 5 marked it is 2, and clearing the last mark makes it 0.
        fHighlightSelection = GetCheckedItem();
    } else {
        // In single selection an item cannot be switched off, only replaced by another, so
        // toggling acts like switching on.
        if (action == kPMSelectOff || item == fHighlightSelection) return;
        // 0 means no item is highlighted, so there is no mark to remove.
        if (fHighlightSelection > 0) CheckPopupMenuItem(fHighlightSelection, false);
        CheckPopupMenuItem(item, true);
        fHighlightSelection = item;
        changed = true;
    }
    // The receiver gets a pointer to the member itself, which shows a later selection if one is
    // made while the news is being handled.
    if (changed) BroadcastChange(kItemChanged, &fHighlightSelection);
}

// Stops at the first match, so a later item with the same text cannot be reached by name. Without
// a match nothing changes.
void CPopupMenu::SelectItemName(const TCFString& name, tPMSelectAction action) {
    for (short item = 1; item <= GetNumItems(); ++item) {
        CFStringRef text = nullptr;
        if (CopyMenuItemTextAsCFString(fMenu, Index(item), &text) != noErr || !text) continue;
        if (TCFString::Adopt(text).EqualString(name, false, false)) {
            SelectItem(item, action);
            return;
        }
    }
}
