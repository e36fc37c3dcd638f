/*
 * Keeps the order, activation and mouse handling of the program's windows consistent between two
 * front-first lists and the system's own window order. Selecting, showing and hiding change both
 * orders and then settle fTopWindow and fTopFloat, which the click and cursor code reads to tell
 * what is in front. Activation passes from the old top window to the new one, but with a system
 * window in front or the program in the background mainly the directors' flags change. Clicks and
 * cursor moves start from the system's FindWindow and go to the window hit, or to the desktop
 * itself.
 */
#include "src/framework/windows/CDesktop.h"

#include "carbon/drawing/Cursors.h"
#include "carbon/menus/Menus.h"
#include "carbon/processes/Sound.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/windows/CWindow.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

CDesktop* gDesktop = nullptr;

namespace {

constexpr short kWindowsBlockSize = 3;
constexpr short kSameClickSlop = 4;
constexpr short kBeepLength = 3;

// Null counts as no system window, so the result of FrontWindow can be passed in when nothing is
// shown.
bool IsSystemWindow(WindowRef window) {
    return window && GetWindowKind(window) < 0;
}

bool SystemWindowInFront() {
    return IsSystemWindow(FrontWindow());
}

// The visible system windows that stand in front of every other visible
// window, front first.
std::vector<WindowRef> SystemWindowsInFront() {
    std::vector<WindowRef> front;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        if (!IsWindowVisible(w)) continue;
        // The first visible window of another kind ends the search. With system A, a hidden
        // window, a document and system B in that order, only A is returned.
        if (!IsSystemWindow(w)) break;
        front.push_back(w);
    }
    return front;
}

// A director is active or not through its window. One made active while the
// program is behind is marked to come back active when the program resumes.
void PokeDirectorActive(CWindow* window, bool active) {
    // A null window or one without a director is skipped, so callers can pass fTopWindow
    // unchecked.
    CDirector* director = window ? window->GetDirector() : nullptr;
    if (!director) return;
    director->PokeActive(active);
    director->PokeSuspendedActive(active && gInBackground);
}

bool IsModalNonSheet(const CWindow* window) {
    return window && window->IsModal() && !window->IsSheet();
}

} // namespace

CDesktop::CDesktop()
    : CView(gApplication), fWindows(new CPtrArray_CWindow(kWindowsBlockSize)),
      fFloats(new CPtrArray_CWindow(kWindowsBlockSize)) {
    fVisible = true;
    fActive = true;
    fWantsClicks = true;
    fPort = CreateNewPort();
}

// Each window leaves its list as it goes; the disposal clears its slot first,
// so the window finds nothing to remove.
CDesktop::~CDesktop() {
    // Cleared before the windows are deleted, so that neither pointer is left aimed at a deleted
    // window.
    fTopWindow = nullptr;
    fTopFloat = nullptr;
    fWindows->DisposeItems();
    fFloats->DisposeItems();
    delete fWindows;
    delete fFloats;
    if (fPort) DisposePort(fPort);
    if (gDesktop == this) gDesktop = nullptr;
}

CPtrArray_CWindow* CDesktop::ListOf(CWindow* window) const {
    return window->IsFloating() ? fFloats : fWindows;
}

// --- Adding and removing

void CDesktop::AddWind(CWindow* window) {
    // Listing a window makes it neither visible nor active, and the top pointers stay as they are
    // until ShowWind or SelectWind runs.
    if (window->IsFloating())
        fFloats->InsertAt(window, 1);
    else
        fWindows->Add(window);
}

void CDesktop::RemoveWind(CWindow* window) {
    if (window->IsVisible()) HideWind(window);
    CPtrArray_CWindow* list = ListOf(window);
    if (list) list->Remove(window);
    // Recomputed once the window is off the list, so the search cannot find it again. This also
    // covers a top window that was already invisible, for which HideWind was not called.
    if (fTopWindow == window) fTopWindow = FirstVisibleWindow();
    if (fTopFloat == window) CalcTopFloat();
}

// --- Selecting

void CDesktop::SelectWind(CWindow* window) {
    bool systemInFront = SystemWindowInFront();
    // A window that is already on top needs no work, except when a system window stands before it
    // and has to be moved away first.
    if (!systemInFront && (window == fTopWindow || window == fTopFloat)) return;
    if (systemInFront) {
        CWindow* last = fWindows->LastItem();
        // The system windows are collected before the first one moves, as SendBehind changes the
        // order being walked. With no ordinary window listed the null argument sends them behind
        // everything.
        for (WindowRef system : SystemWindowsInFront())
            SendBehind(system, last ? last->GetMacWindow() : nullptr);
    }
    if (window->IsFloating()) {
        if (window != fTopFloat) SelectFloating(window);
        return;
    }
    if (window != fTopWindow) SelectOrdinary(window, systemInFront);
}

// The window goes just behind the last leading modal window, or to the very front when there is
// none. fTopWindow is not touched, so an ordinary window stays the top one while a floating window
// comes forward.
void CDesktop::SelectFloating(CWindow* window) {
    bool visible = false;
    if (CWindow* lastModal = GetLastModal(&visible))
        SendBehind(window->GetMacWindow(), lastModal->GetMacWindow());
    else
        BringToFront(window->GetMacWindow());
    fFloats->BringFront(window);
    window->ShowOrHide(true);
    fTopFloat = window;
}

void CDesktop::SelectOrdinary(CWindow* window, bool systemInFront) {
    bool modalNonSheet = IsModalNonSheet(window);
    bool modalVisible = false;
    // Looked up before the list changes, as both placements need the modal windows that led the
    // list beforehand.
    CWindow* lastModal = GetLastModal(&modalVisible);
    PlaceInSystemOrder(window, lastModal, modalNonSheet);
    PlaceInList(window, lastModal, modalNonSheet);
    if (!window->IsSheet()) window->ShowOrHide(true);
    // While a modal window is visible, a window that is not modal, or a sheet, is only placed and
    // does not become fTopWindow. The modal window thus remains the active one.
    if (modalVisible && !modalNonSheet) return;
    MakeTop(window, systemInFront);
}

// The system has no layers of its own here: a window is placed behind the
// modal and floating windows by hand. A sheet's parent follows it, as the
// sheet is attached to the parent's title bar.
void CDesktop::PlaceInSystemOrder(CWindow* window, CWindow* lastModal, bool modalNonSheet) {
    WindowRef macWindow = window->GetMacWindow();
    CWindow* lastFloat = fFloats->LastItem();
    // A modal window that is no sheet goes above even the floating windows. Other windows go
    // behind the last floating one, or without floating windows a plain window stops behind the
    // last modal one and a sheet comes to the front.
    if (lastModal && !window->IsModal() && !window->IsSheet() && !lastFloat)
        SendBehind(macWindow, lastModal->GetMacWindow());
    else if (lastFloat && !modalNonSheet)
        SendBehind(macWindow, lastFloat->GetMacWindow());
    else
        BringToFront(macWindow);
    if (CWindow* parent = window->GetSheetWindowParent()) SendBehind(parent->GetMacWindow(), macWindow);
}

void CDesktop::PlaceInList(CWindow* window, CWindow* lastModal, bool modalNonSheet) {
    // The window is taken out first, so the index of lastModal is right for the insertion. From
    // M1, M2, A, B, selecting B leaves M1, M2, A; M2 has index 2, so B goes in at 3 and gives M1,
    // M2, B, A.
    fWindows->Remove(window);
    if (lastModal && !modalNonSheet)
        fWindows->InsertAt(window, fWindows->FindIndex(lastModal) + 1);
    else
        fWindows->InsertAt(window, 1);
    CWindow* parent = window->GetSheetWindowParent();
    if (parent && fWindows->Includes(parent)) {
        // The window's index is looked up after the parent is removed, as the removal can shift
        // it. With sheet S in front of D and its parent P, the list S, D, P becomes S, P, D.
        fWindows->Remove(parent);
        fWindows->InsertAt(parent, fWindows->FindIndex(window) + 1);
    }
}

// With a system window in front only the directors change, as the system
// keeps its own window active. Behind another program the windows are left
// as they are and only the directors follow.
void CDesktop::MakeTop(CWindow* window, bool systemWindowInFront) {
    CWindow* oldTop = fTopWindow;
    fTopWindow = window;
    if (systemWindowInFront) {
        if (oldTop) {
            HiliteWindow(oldTop->GetMacWindow(), false);
            PokeDirectorActive(oldTop, false);
        }
        PokeDirectorActive(window, true);
        return;
    }
    if (gInBackground) {
        // Every ordinary window's director is switched off first, which also clears its mark to
        // come back active. Only the new top window's director is then marked for the program's
        // return.
        for (long index = 1; index <= fWindows->GetNumItems(); ++index)
            PokeDirectorActive(fWindows->NthItem(index), false);
        PokeDirectorActive(window, true);
        return;
    }
    if (oldTop && oldTop != window) oldTop->Deactivate();
    window->Activate();
}

// --- Showing and hiding

CWindow* CDesktop::FirstVisibleWindow() const {
    for (long index = 1; index <= fWindows->GetNumItems(); ++index)
        if (CWindow* w = fWindows->NthItem(index); w && w->IsVisible()) return w;
    return nullptr;
}

CWindow* CDesktop::CalcTopFloat() {
    fTopFloat = nullptr;
    for (long index = 1; index <= fFloats->GetNumItems(); ++index)
        if (CWindow* w = fFloats->NthItem(index); w && w->IsVisible()) {
            fTopFloat = w;
            break;
        }
    return fTopFloat;
}

void CDesktop::ShowWind(CWindow* window) {
    window->ShowOrHide(true);
    if (window->IsFloating()) {
        // A floating window is activated whenever it is shown, whether or not it becomes the top
        // one, and no other window is deactivated for it.
        window->Activate();
        CalcTopFloat();
        return;
    }
    CWindow* oldTop = fTopWindow;
    // Relies on the window having been made visible above. A window shown behind another visible
    // one does not become the top and is not activated here.
    fTopWindow = FirstVisibleWindow();
    if (fTopWindow != window) return;
    if (oldTop && oldTop != window) oldTop->Deactivate();
    window->Activate();
}

void CDesktop::HideWind(CWindow* window) {
    window->ShowOrHide(false);
    if (window->IsFloating()) {
        if (fTopFloat == window) CalcTopFloat();
        return;
    }
    window->Deactivate();
    if (fTopWindow != window) return;
    fTopWindow = FirstVisibleWindow();
    // Checked after the hiding, so that a system window just behind the hidden one now counts as
    // in front. That window is selected and only the director of the new top window becomes
    // active.
    std::vector<WindowRef> system = SystemWindowsInFront();
    if (!system.empty()) {
        SelectWindow(system.front());
        PokeDirectorActive(fTopWindow, true);
    } else if (fTopWindow) {
        if (gInBackground)
            PokeDirectorActive(fTopWindow, true);
        else
            fTopWindow->Activate();
    }
}

// --- Dragging and updating

void CDesktop::DragWind(CWindow* window, EventRecord* event) {
    bool inFront = window == fTopWindow || window == fTopFloat;
    if (!inFront && !(event->modifiers & cmdKey)) {
        // A sheet is selected in place of its parent, and the placement brings the parent along
        // right behind it.
        CWindow* sheet = GetWindowSheetWindow(window);
        SelectWind(sheet ? sheet : window);
    }
    // The button may have come up while the window was being selected, in which case there is
    // nothing to drag.
    if (StillDown()) {
        DragWindow(window->GetMacWindow(), event->where, nullptr);
        ForceNextPrepare();
    }
}

void CDesktop::UpdateWindows() {
    RgnHandle update = NewRgn();
    for (long index = 1; index <= fWindows->GetNumItems(); ++index) {
        CWindow* w = fWindows->NthItem(index);
        GetWindowRegion(w->GetMacWindow(), kWindowUpdateRgn, update);
        if (!EmptyRgn(update)) w->Update();
    }
    DisposeRgn(update);
}

// --- The list of ordinary windows

CWindow* CDesktop::GetTopSheetWindow() const {
    for (long index = 1; index <= fWindows->GetNumItems(); ++index)
        if (CWindow* w = fWindows->NthItem(index); w->IsSheet()) return w;
    return nullptr;
}

CWindow* CDesktop::GetWindowSheetWindow(CWindow* window) const {
    for (long index = 1; index <= fWindows->GetNumItems(); ++index)
        if (CWindow* w = fWindows->NthItem(index); w->IsSheet() && w->GetSheetWindowParent() == window)
            return w;
    return nullptr;
}

CWindow* CDesktop::GetLastModal(bool* visible) const {
    CWindow* last = nullptr;
    bool anyVisible = false;
    for (long index = 1; index <= fWindows->GetNumItems(); ++index) {
        CWindow* w = fWindows->NthItem(index);
        // A sheet or plain window ends the leading group. For hidden M1, visible M2, a sheet and a
        // document the result is M2 with visible true; a hidden modal window still counts for the
        // position.
        if (!IsModalNonSheet(w)) break;
        last = w;
        anyVisible = anyVisible || w->IsVisible();
    }
    if (visible) *visible = anyVisible;
    return last;
}

CWindow* CDesktop::NthWindow(long index) const {
    return fWindows->NthItem(index);
}

long CDesktop::GetWindowIndex(CWindow* window) const {
    return fWindows->FindIndex(window);
}

long CDesktop::GetNumWindows() const {
    return fWindows->GetNumItems();
}

void CDesktop::DoForEachWindow(WindowAction action, void* data) {
    for (long index = 1; index <= fWindows->GetNumItems(); ++index)
        action(fWindows->NthItem(index), data);
}

CWindow* CDesktop::FirstSuccessWindow(WindowTest test, void* data) {
    for (long index = 1; index <= fWindows->GetNumItems(); ++index)
        if (CWindow* w = fWindows->NthItem(index); test(w, data)) return w;
    return nullptr;
}

// The list moves with the system's order, so that the window is found at
// its new index; to the front is a selection.
bool CDesktop::SetIndex(CWindow* window, long index) {
    long current = GetWindowIndex(window);
    if (index == current) return true;
    index = std::max(1L, std::min(index, GetNumWindows()));
    CWindow* there = NthWindow(index);
    if (there && there->IsModal() && !window->IsModal()) return false;
    if (index == 1) {
        SelectWind(window);
        return true;
    }
    // Moving forward, the window goes behind the one before its new place; moving back, behind the
    // one now there, as the others close up. In A, B, C, D, taking D to 2 sends it behind A, while
    // taking A to 3 sends it behind C and gives B, C, A, D.
    if (index < current)
        SendBehind(window->GetMacWindow(), NthWindow(index - 1)->GetMacWindow());
    else
        SendBehind(window->GetMacWindow(), there->GetMacWindow());
    fWindows->Remove(window);
    fWindows->InsertAt(window, index);
    return true;
}

// --- Extent

void CDesktop::GetBounds(Rect* bounds) const {
    GetRegionBounds(GetGrayRgn(), bounds);
}

void CDesktop::GetAperture(LongRect* aperture) const {
    Rect bounds;
    GetBounds(&bounds);
    *aperture = LongRect{bounds.top, bounds.left, bounds.bottom, bounds.right};
}

bool CDesktop::Contains(Point where) const {
    return PtInRgn(where, GetGrayRgn());
}

// --- The view

void CDesktop::Show() {
    if (IsVisible()) return;
    // Set before the windows are shown, as a window's ReallyVisible depends on the desktop's flag.
    PokeVisible(true);
    for (long index = 1; index <= fFloats->GetNumItems(); ++index)
        fFloats->NthItem(index)->Show();
    for (long index = 1; index <= fWindows->GetNumItems(); ++index)
        fWindows->NthItem(index)->Show();
}

void CDesktop::Hide() {
    if (!IsVisible()) return;
    PokeVisible(false);
    for (long index = 1; index <= fWindows->GetNumItems(); ++index)
        fWindows->NthItem(index)->Hide();
    for (long index = 1; index <= fFloats->GetNumItems(); ++index)
        fFloats->NthItem(index)->Hide();
    if (gGopher == this && gApplication) gApplication->BecomeGopher(true);
}

void CDesktop::Activate() {
    // The flag is set before the windows are activated, and Deactivate clears it last, so the
    // desktop counts as active while its windows change state. Of the ordinary windows only the
    // top one is involved.
    PokeActive(true);
    for (long index = 1; index <= fFloats->GetNumItems(); ++index)
        fFloats->NthItem(index)->Activate();
    if (fTopWindow) fTopWindow->Activate();
}

void CDesktop::Deactivate() {
    for (long index = 1; index <= fFloats->GetNumItems(); ++index)
        fFloats->NthItem(index)->Deactivate();
    if (fTopWindow) fTopWindow->Deactivate();
    PokeActive(false);
}

bool CDesktop::HitSamePart(Point first, Point second) {
    // Each axis is tested by itself: from (10, 10), a second click at h 14, v 6 is the same part,
    // while one at h 15 is not.
    return std::abs(first.h - second.h) <= kSameClickSlop && std::abs(first.v - second.v) <= kSameClickSlop;
}

void CDesktop::Prepare() {
    if (fPort) SetPort(fPort);
    CView::Prepare();
}

// --- Clicks

void CDesktop::DispatchClick(EventRecord* event) {
    WindowRef macWindow = nullptr;
    WindowPartCode part = FindWindow(event->where, &macWindow);
    CWindow* window = CWindow::FromMacWindow(macWindow);
    bool modalUp = IsModalNonSheet(fTopWindow);
    // A modal window that is no sheet refuses clicks on the desktop and on other framework
    // windows, floating ones included. The menu bar and the modal window's own parts still work.
    if (modalUp && part != inMenuBar && (part == inDesk || (window && window != fTopWindow))) {
        SysBeep(kBeepLength);
        return;
    }
    if (part == inMenuBar) {
        if (gBartender) gBartender->UpdateAllMenus();
        MenuResult choice = MenuSelect(event->where);
        // The high word is the menu's ID and the low word the item, so 0x00810003 means item 3 of
        // menu 129. A zero high word means nothing was chosen.
        if (choice >> 16) {
            long command =
                gBartender ? gBartender->FindCmdNumber(short(choice >> 16), short(choice & 0xFFFF)) : 0;
            if (gGopher) gGopher->DoCommand(command);
        }
        // MenuSelect leaves the chosen menu's title highlighted; it stays so while the command
        // runs and is cleared here.
        HiliteMenu(0);
        return;
    }
    if (part == inDesk) {
        ClickDesktop(event);
        return;
    }
    if (!window) return; // a system window, or one the framework does not know
    switch (part) {
    case inContent:
        DispatchContentClick(window, event);
        break;
    case inDrag:
        window->UserDrag(event);
        break;
    case inGrow:
        window->UserResize(event);
        break;
    case inGoAway:
        // The system follows the mouse until the button is released and returns true only if that
        // happens inside the box, so the user can still back out.
        if (TrackGoAway(macWindow, event->where)) window->UserClose();
        break;
    case inZoomIn:
    case inZoomOut:
        if (TrackBox(macWindow, event->where, part)) window->UserZoom(part);
        break;
    default:
        break;
    }
}

void CDesktop::ClickDesktop(EventRecord* event) {
    // Counted before DoClick, so that gClicks already includes this click when DoClick runs.
    CountClicks(this, event);
    DoClick(event->where, short(event->modifiers), long(event->when));
}

// A floating window not in the system's front counts as inactive: the click
// brings it forward first. The click that activates a window acts on it only
// when the window asks for that.
void CDesktop::DispatchContentClick(CWindow* window, EventRecord* event) {
    // The drag is offered before any selection, so content can be dragged out of a window behind
    // without bringing it forward.
    if (window->GetWantsClicks() && window->DispatchDrag(event, event->where)) return;
    bool behind = window->IsFloating() && FrontWindow() != window->GetMacWindow();
    if (!window->IsActive() || behind) {
        window->Select();
        // Needed for a floating window above all, as SelectFloating moves it forward without
        // activating it.
        window->Activate();
        if (!window->GetActClick()) return;
    }
    if (window->GetWantsClicks()) {
        // Pending redraws of the ordinary windows are done before the click is handled. A window
        // that wants no clicks lets the click count as one on the desktop.
        UpdateWindows();
        window->DispatchClick(event);
    } else {
        ClickDesktop(event);
    }
}

// --- The cursor

void CDesktop::DispatchCursor(Point where, RgnHandle mouseRgn) {
    if (gInBackground) return;
    WindowRef macWindow = nullptr;
    WindowPartCode part = FindWindow(where, &macWindow);
    if (part == inMenuBar) {
        InitCursor();
        BitMap screen;
        GetQDGlobalsScreenBits(&screen);
        // The arrow holds over the whole menu bar: a 1024 pixel wide screen starting at (0, 0)
        // with a bar 22 pixels high gives a region 1024 by 22.
        SetRectRgn(mouseRgn, screen.bounds.left, screen.bounds.top, screen.bounds.right,
                   short(screen.bounds.top + GetMBarHeight()));
        return;
    }
    CWindow* window = CWindow::FromMacWindow(macWindow);
    // Title bars and inactive windows fall through to the desktop's arrow.
    if (window && (part == inContent || part == inGrow) && window->IsActive()) {
        window->DispatchCursor(where, mouseRgn);
        return;
    }
    AdjustCursor(where, mouseRgn);
}

// The region is where the arrow stays right: the desktop outside the active
// window's content and the floating windows' contents.
void CDesktop::AdjustCursor(Point, RgnHandle mouseRgn) {
    InitCursor();
    // Copied because the gray region belongs to the system and must not be altered by the steps
    // below.
    CopyRgn(GetGrayRgn(), mouseRgn);
    RgnHandle part = NewRgn();
    if (fTopWindow) {
        GetWindowRegion(fTopWindow->GetMacWindow(), kWindowContentRgn, part);
        DiffRgn(mouseRgn, part, mouseRgn);
    }
    if (fTopFloat)
        for (long index = 1; index <= fFloats->GetNumItems(); ++index) {
            CWindow* w = fFloats->NthItem(index);
            if (!w->IsVisible()) continue;
            GetWindowRegion(w->GetMacWindow(), kWindowStructureRgn, part);
            // The active window's content was cut out first, which may have removed the frame of a
            // floating window lying over it. Adding the whole floating window and then taking out
            // its content puts that frame back.
            UnionRgn(mouseRgn, part, mouseRgn);
            GetWindowRegion(w->GetMacWindow(), kWindowContentRgn, part);
            DiffRgn(mouseRgn, part, mouseRgn);
        }
    DisposeRgn(part);
}
