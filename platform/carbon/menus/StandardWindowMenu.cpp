/*
 * Builds a Window menu with four fixed items and, below them, a row for each listed window, and
 * carries out the choices made in it. The menus alive are kept in a list that the window-list
 * observer walks to rebuild each one, and the disposal observer takes a menu out before it is
 * deleted. Rebuilding and choosing both go through ListedWindows, so a row's position leads back
 * to its window. The rows hold no window pointer, so the menu must be rebuilt when the windows or
 * their order change.
 */
#include "carbon/menus/StandardWindowMenu.h"
#include "carbon/events/CarbonEvents.h"
#include "carbon/menus/MenuRecord.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowOrder.h"

#include "base/MacErrors.h"

#include <algorithm>
#include <vector>

namespace {

// These numbers must match the order in which CreateStandardWindowMenu appends the items; item 3
// is the separator.
enum : MenuItemIndex { kMinimizeItem = 1, kZoomItem = 2, kBringAllItem = 4, kFixedItems = 4 };

// The window menus alive, kept in step with the window list; a menu leaves
// the list when its last owner releases it.
std::vector<MenuRef>& LiveMenus() {
    // The pointers are not retained; a reference held here would keep the count from reaching 0
    // and the menu from being disposed.
    static std::vector<MenuRef> menus;
    return menus;
}

// A collapsed window is listed even when it is not visible, so that it can be brought back from
// the menu.
bool IsListed(WindowRef w) {
    return w->modelWindow && !w->dialog && w->windowClass == kDocumentWindowClass && (w->visible || w->collapsed);
}

std::vector<WindowRef> ListedWindows() {
    std::vector<WindowRef> listed;
    for (WindowRef w : carbon_internal::WindowOrder())
        if (IsListed(w)) listed.push_back(w);
    return listed;
}

// Null when the front window is not a listed one, for instance a dialog; windows behind it are not
// tried.
WindowRef FrontDocumentWindow() {
    WindowRef front = FrontNonFloatingWindow();
    return front && IsListed(front) ? front : nullptr;
}

void EnableIf(MenuRef menu, MenuItemIndex item, bool enabled) {
    if (enabled)
        EnableMenuItem(menu, item);
    else
        DisableMenuItem(menu, item);
}

// Rows are removed from the end until the fixed items are left, then added anew. The separator
// becomes item 5 and the first window item 6.
void Rebuild(MenuRef menu) {
    while (CountMenuItems(menu) > kFixedItems) DeleteMenuItem(menu, CountMenuItems(menu));
    WindowRef front = FrontDocumentWindow();
    // Without a front document window no attribute is set, which dims both Minimize and Zoom.
    WindowAttributes attributes = front ? front->attributes : 0;
    EnableIf(menu, kMinimizeItem, (attributes & kWindowCollapseBoxAttribute) != 0);
    EnableIf(menu, kZoomItem, (attributes & kWindowFullZoomAttribute) != 0);
    std::vector<WindowRef> windows = ListedWindows();
    // Returning here keeps a separator from ending the menu when there are no windows.
    if (windows.empty()) return;
    AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr);
    for (WindowRef w : windows) {
        CFStringRef title = nullptr;
        CopyWindowTitleAsCFString(w, &title);
        // The index stays 0 when the append fails, and CheckMenuItem then finds no item to mark.
        MenuItemIndex index = 0;
        AppendMenuItemTextWithCFString(menu, title, 0, kHICommandSelectWindow, &index);
        if (title) CFRelease(title);
        CheckMenuItem(menu, index, w == front);
    }
}

void RebuildLiveMenus() {
    for (MenuRef menu : LiveMenus()) Rebuild(menu);
}

// Called for every menu disposed, not just window menus; one that is not in the list changes
// nothing.
void ForgetMenu(MenuRef menu) {
    std::vector<MenuRef>& menus = LiveMenus();
    menus.erase(std::remove(menus.begin(), menus.end(), menu), menus.end());
}

// The window's handlers get the zoom event first. Success or any error other than
// eventNotHandledErr ends the matter, and only an unanswered event leads to ZoomWindow.
void Zoom(WindowRef window) {
    EventRef event = nullptr;
    OSStatus status = CreateEvent(nullptr, kEventClassWindow, kEventWindowZoom, GetCurrentEventTime(), 0, &event);
    if (status == noErr) {
        status = SendEventToEventTarget(event, GetWindowEventTarget(window));
        ReleaseEvent(event);
    }
    if (status != eventNotHandledErr) return;
    // Nobody answered: the system's own handling, to the other state.
    ZoomWindow(window, IsWindowInStandardState(window, nullptr, nullptr) ? inZoomIn : inZoomOut, false);
}

void SelectListed(MenuItemIndex item) {
    std::vector<WindowRef> windows = ListedWindows();
    size_t index = size_t(item - kWindowMenuFirstWindowItem);
    // The subtraction wraps for items before the first window row, so the item is tested before
    // the index is used. The separators also arrive here and are turned away.
    if (item < kWindowMenuFirstWindowItem || index >= windows.size()) return;
    WindowRef window = windows[index];
    // The window is expanded before it is selected.
    if (window->collapsed) CollapseWindow(window, false);
    SelectWindow(window);
}

} // namespace

OSStatus CreateStandardWindowMenu(WindowMenuOptions, MenuRef* outMenu) {
    if (!outMenu) return paramErr;
    MenuRef menu = nullptr;
    OSStatus status = CreateNewMenu(kStandardWindowMenuID, 0, &menu);
    if (status != noErr) return status;
    SetMenuTitleWithCFString(menu, CFSTR("Window"));
    AppendMenuItemTextWithCFString(menu, CFSTR("Minimize"), 0, kHICommandMinimizeWindow, nullptr);
    SetItemCmd(menu, kMinimizeItem, 'M');
    AppendMenuItemTextWithCFString(menu, CFSTR("Zoom"), 0, kHICommandZoomWindow, nullptr);
    AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr);
    AppendMenuItemTextWithCFString(menu, CFSTR("Bring All to Front"), 0, kHICommandBringAllToFront, nullptr);
    Rebuild(menu);
    LiveMenus().push_back(menu);
    // Both observers are set again for each menu created; they are the same functions, so a second
    // menu changes nothing. The caller owns the one reference.
    carbon_internal::SetWindowListObserver(&RebuildLiveMenus);
    carbon_internal::SetMenuDisposalObserver(&ForgetMenu);
    *outMenu = menu;
    return noErr;
}

// False means the menu is not one of these and the caller may handle the choice otherwise. For a
// live window menu the answer is true even when nothing could be done, such as Minimize without a
// front document window.
bool carbon_internal::PerformStandardWindowMenuItem(MenuRef menu, MenuItemIndex item) {
    std::vector<MenuRef>& menus = LiveMenus();
    if (!menu || std::find(menus.begin(), menus.end(), menu) == menus.end()) return false;
    WindowRef front = FrontDocumentWindow();
    switch (item) {
    case kMinimizeItem:
        if (front) CollapseWindow(front, true);
        break;
    case kZoomItem:
        if (front) Zoom(front);
        break;
    case kBringAllItem: {
        ProcessSerialNumber self{0, kCurrentProcess};
        SetFrontProcess(&self);
        break;
    }
    default:
        SelectListed(item);
        break;
    }
    return true;
}
