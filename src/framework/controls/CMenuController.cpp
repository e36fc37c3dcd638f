/*
 * Keeps a Menu Manager menu and the control that shows it in step. The methods here that add or
 * delete items change the menu first, then call SetMenuMinMax to fit the control's range to the
 * new count, and where needed shift the current item, which is stored only as the control's value.
 * Item commands come from gBartender when it knows the menu's id, otherwise from the table that
 * SetMenuID fills. Setters count themselves in the controller, so nested operations share one
 * lending of the menu.
 */
#include "src/framework/controls/CMenuController.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/views/CControl.h"

// One empty menu serves all controllers, which is why SetMacMenuH refuses ownership of it:
// disposing of it for one would take it from the others.
MenuRef CMenuController::sEmptyMenuH = nullptr;

namespace {

MenuItemIndex Index(short item) { return MenuItemIndex(item); }

} // namespace

CMenuController::~CMenuController() {
    if (fMenu && fOwnsMenu) DisposeMenu(fMenu);
}

MenuRef CMenuController::GetEmptyMenuH() {
    if (!sEmptyMenuH) sEmptyMenuH = FailNILRes(GetMenu(kEmptyMenuID));
    return sEmptyMenuH;
}

// The command table is emptied first, so kNoMenuID leaves neither a menu nor old commands behind.
// The new menu is handed over as owned.
void CMenuController::SetMenuID(short menuID) {
    MenuRef menu = nullptr;
    fCommands.clear();
    if (menuID != kNoMenuID) {
        menu = GetMenu(menuID);
        if (!menu) Fail(kNilObjectErr);
        MenuEntry entry;
        entry.menuID = menuID;
        entry.menu = menu;
        gBartender->ExtractCommands(&entry);
        fCommands = entry.commands;
    }
    SetMacMenuH(menu, true);
}

short CMenuController::GetMenuID() const { return fMenu ? ::GetMenuID(fMenu) : kNoMenuID; }

void CMenuController::SetMacMenuH(MenuRef menu, bool owns) {
    if (!menu || menu == sEmptyMenuH) owns = false;
    // Setting the same menu again must stop here, since going on would dispose of an owned menu
    // and then keep using it.
    if (menu == fMenu) {
        fOwnsMenu = owns;
        return;
    }
    if (fMenu && fOwnsMenu) DisposeMenu(fMenu);
    fMenu = menu;
    fOwnsMenu = owns;
    SetMenuMinMax();
    fControl->Refresh();
}

// Fits the control's range to the menu: five items give 1 to 5, an empty menu gives 0 to 0. Any
// change in the number of items has to be followed by this.
void CMenuController::SetMenuMinMax() {
    if (!fMenu) {
        fControl->SetMaxValue(0);
        fControl->SetMinValue(0);
        return;
    }
    ControlRef control = fControl->GetMacControl();
    bool visible = control && IsControlVisible(control);
    // The control is hidden while its maximum and minimum change one after the other, so the state
    // in between is not drawn. A control that was already hidden stays hidden.
    if (visible) HideControl(control);
    short oldMaximum = fControl->GetMaxValue();
    short count = short(CountMenuItems(fMenu));
    fControl->SetMaxValue(count);
    fControl->SetMinValue(count > 0 ? 1 : 0);
    if (visible) ShowControl(control);
    // Going from no items to some changes what the control shows even if its value does not
    // change, so a redraw is asked for.
    if (oldMaximum == 0 && count > 0) fControl->Refresh();
}

void CMenuController::SetCurrentMenuItem(short item, bool sendCommand) {
    fControl->SetValue(item);
    if (!sendCommand) return;
    // A command of 0 means the item has none, and nothing is sent.
    if (long command = GetItemTCLCommand(item)) fControl->DoCommand(command);
}

short CMenuController::GetCurrentMenuItem() { return fControl->GetValue(); }

long CMenuController::GetItemTCLCommand(short item) {
    short menuID = GetMenuID();
    // An index of 0 or more means gBartender knows this id, and its answer then takes precedence
    // over the local table.
    if (gBartender && gBartender->FindMenuIndex(menuID) >= 0) return gBartender->FindCmdNumber(menuID, item);
    // Items count from 1 and the table from 0: item 1 reads entry 0, and with three commands item
    // 4 answers 0.
    if (item < 1 || size_t(item) > fCommands.size()) return 0;
    return fCommands[size_t(item - 1)];
}

void CMenuController::SetMenuItemText(short item, const TCFString& text) {
    FailOSErr(SetMenuItemTextWithCFString(fMenu, Index(item), text.StringRef()));
    // Only the current item's text shows in the closed control, so other items need no redraw.
    if (item == GetCurrentMenuItem()) fControl->Refresh();
}

void CMenuController::SetMenuItemStyle(short item, Style style) { SetItemStyle(fMenu, Index(item), style); }

TCFString CMenuController::GetMenuItemText(short item) {
    if (!fMenu) return TCFString();
    CFStringRef text = nullptr;
    FailOSErr(CopyMenuItemTextAsCFString(fMenu, Index(item), &text));
    return TCFString::Adopt(text);
}

void CMenuController::AppendMenu(const TCFString& text, bool asText) {
    if (asText) {
        FailOSErr(AppendMenuItemTextWithCFString(fMenu, text.StringRef(), kMenuItemAttrIgnoreMeta, 0, nullptr));
    } else {
        Str255 data;
        text.PString(data, 255);
        ::AppendMenu(fMenu, data);
    }
    SetMenuMinMax();
}

void CMenuController::InsertMenuItem(const TCFString& text, short afterItem) {
    short count = short(CountMenuItems(fMenu));
    // Brings the position into 0 to count: with five items, -1 becomes 0 (before the first) and 9
    // becomes 5 (after the last).
    afterItem = afterItem < 0 ? 0 : afterItem > count ? count : afterItem;
    short current = GetCurrentMenuItem();
    // The item goes in under a placeholder and gets its real text in a second step, which takes
    // the text literally, so characters with a special meaning in menu item strings stay plain
    // text.
    FailOSErr(InsertMenuItemTextWithCFString(fMenu, CFSTR("X"), Index(afterItem), 0, 0));
    FailOSErr(SetMenuItemTextWithCFString(fMenu, Index(afterItem + 1), text.StringRef()));
    SetMenuMinMax();
    // With item 4 current, an insertion after item 2 moves that item to 5, so the value follows
    // it. An insertion after item 4 itself leaves the value alone.
    if (afterItem < current) SetCurrentMenuItem(short(current + 1), false);
}

void CMenuController::DeleteMenuItem(short item) {
    // Read before the deletion and the new range, as the comparisons below need the old number.
    short current = GetCurrentMenuItem();
    ::DeleteMenuItem(fMenu, Index(item));
    SetMenuMinMax();
    if (item == current) {
        SetCurrentMenuItem(1, false);
        // If item 1 was current and is deleted, the value is 1 before and after while the text
        // differs, so the redraw is asked for explicitly.
        fControl->Refresh();
    } else if (item < current) {
        // The items below the deleted one move up by one: with item 3 current, deleting item 1
        // makes it item 2.
        SetCurrentMenuItem(short(current - 1), false);
    }
}

void CMenuController::DeleteAllMenuItems() {
    while (CountMenuItems(fMenu) > 0)
        ::DeleteMenuItem(fMenu, 1);
    SetMenuMinMax();
}

void CMenuController::AppendResMenu(ResType type) {
    ::AppendResMenu(fMenu, type);
    SetMenuMinMax();
}

void CMenuController::InsertResMenu(ResType type, short afterItem) {
    short current = GetCurrentMenuItem();
    short before = short(CountMenuItems(fMenu));
    ::InsertResMenu(fMenu, type, afterItem);
    // The number of resources found is not known beforehand, so it is taken from the difference in
    // counts. If three names go in after item 1 while item 2 is current, the current item becomes
    // 5.
    short added = short(CountMenuItems(fMenu) - before);
    SetMenuMinMax();
    if (added > 0 && afterItem < current) SetCurrentMenuItem(short(current + added), false);
}

// Works on the menu alone; the control's range and current item are not touched.
short CMenuController::AdjustMacMenuItemCount(MenuRef menu, short count) {
    short before = short(CountMenuItems(menu));
    while (CountMenuItems(menu) < count)
        AppendMenuItemTextWithCFString(menu, CFSTR(" "), 0, 0, nullptr);
    while (CountMenuItems(menu) > count)
        ::DeleteMenuItem(menu, 1);
    return before;
}

// The Menu Manager marks an item that leads to a submenu with hMenuCmd in its command key field.
bool CMenuController::IsSubmenuItem(short item) const {
    CharParameter key = 0;
    GetItemCmd(fMenu, Index(item), &key);
    return key == hMenuCmd;
}

bool CMenuController::ItemIsChecked(short item) {
    CharParameter mark = noMark;
    GetItemMark(fMenu, Index(item), &mark);
    return mark != noMark && !IsSubmenuItem(item);
}

void CMenuController::CheckPopupMenuItem(short item, bool check) {
    // Writing a mark here would overwrite the id of the submenu the item leads to.
    if (IsSubmenuItem(item)) return;
    SetItemMark(fMenu, Index(item), check ? CharParameter(fMarkChar) : CharParameter(noMark));
}

short CMenuController::GetMarkCharFromMenu() {
    short mark = checkMark;
    for (short item = 1; item <= short(CountMenuItems(fMenu)); ++item) {
        CharParameter itemMark = noMark;
        GetItemMark(fMenu, Index(item), &itemMark);
        if (itemMark != noMark && !IsSubmenuItem(item)) mark = itemMark;
    }
    return mark;
}

// The new mark is kept for later checking too, not just put on the items marked now.
void CMenuController::SetMarkChar(short markChar) {
    fMarkChar = markChar;
    for (short item = 1; item <= short(CountMenuItems(fMenu)); ++item)
        if (ItemIsChecked(item)) SetItemMark(fMenu, Index(item), CharParameter(markChar));
}

// --- StPopupMenuSetter

CMenuController::StPopupMenuSetter::StPopupMenuSetter(CMenuController* controller, MenuRef menu)
    : fController(controller), fMenu(menu) {
    if (!fMenu) return;
    // Loaded now because the destructor uses sEmptyMenuH directly; a failed load is thus raised
    // here, before the lending is counted.
    GetEmptyMenuH();
    // Only the outermost setter lends the menu. An inner one just raises the count and leaves
    // fInserted false.
    if (fController->fLendings++ > 0) return;
    // A menu of the same id already in the list (one of the bar's) is left
    // where it is; only the menu put there here is taken out again.
    fInserted = GetMenuHandle(::GetMenuID(fMenu)) == nullptr;
    if (fInserted) InsertMenu(fMenu, hierMenu);
    fController->SetControlMenuData(fMenu);
}

CMenuController::StPopupMenuSetter::~StPopupMenuSetter() {
    // A setter without a menu was never counted, so it must not lower the count. Setters have to
    // end in the reverse order of their making, because only the outermost knows whether it
    // inserted the menu.
    if (!fMenu || --fController->fLendings > 0) return;
    // The control lets go of the menu before the menu leaves the list.
    fController->SetControlMenuData(sEmptyMenuH);
    if (fInserted) DeleteMenu(::GetMenuID(fMenu));
}
