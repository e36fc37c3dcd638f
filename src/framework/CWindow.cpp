/*
 * Ties a view to one system window. IWindowFromRef stores the object in the system window, and
 * FromMacWindow gets it back from there. Show, Hide, Select and dragging go through the desktop,
 * while ShowOrHide acts on the system window itself. Clicks and drags arrive in global
 * coordinates; the window prepares its port, converts the point and leaves the rest to CView's
 * dispatch.
 */
#include "src/framework/CWindow.h"

#include "carbon/windows/Sheets.h"
#include "src/framework/CDesktop.h"
#include "src/framework/CDirector.h"

#include <algorithm>

namespace {

constexpr short kMinimumSize = 100;

bool IsSheetClass(WindowRef window) {
    WindowClass windowClass = 0;
    // A window whose class cannot be read counts as no sheet.
    if (GetWindowClass(window, &windowClass) != noErr) return false;
    return windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass;
}

// A shown sheet on the window covers it: the window stays inactive in the
// framework's sense while the sheet is up.
bool HasSheetAttached(WindowRef parent) {
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        WindowRef sheetParent = nullptr;
        if (IsSheetClass(w) && IsWindowVisible(w) && GetSheetWindowParent(w, &sheetParent) == noErr &&
            sheetParent == parent)
            return true;
    }
    return false;
}

} // namespace

CWindow::CWindow() {
    fWantsClicks = true;
}

// The director is told first that its window is going, so that it holds no
// pointer to a window the desktop deleted.
CWindow::~CWindow() {
    if (CDirector* director = GetDirector(); director && director->GetWindow() == this)
        director->SetWindow(nullptr);
    // Hiding comes before leaving the desktop and disposing, as it needs both the desktop and the
    // system window. The subviews are deleted afterwards, in CView's destructor, so they must not
    // use the system window there.
    if (IsVisible() && fDesktop) Hide();
    if (fDesktop) fDesktop->RemoveWind(this);
    if (fMacWindow) DisposeWindow(fMacWindow);
}

void CWindow::IWindowFromRef(WindowRef macWindow, bool floating, CDesktop* desktop, CDirector* director) {
    IView(desktop, director);
    fMacWindow = macWindow;
    fFloating = floating;
    fDesktop = desktop;
    SetWRefCon(macWindow, reinterpret_cast<SRefCon>(this));
    SetWindowKind(macWindow, kFrameworkWindowKind);
    // Joined last, when the desktop can already use every field set above.
    if (desktop) desktop->AddWind(this);
}

CWindow* CWindow::FromMacWindow(WindowRef macWindow) {
    // The kind is tested first, because the reference constant of other windows need not be a
    // CWindow pointer.
    if (!macWindow || GetWindowKind(macWindow) != kFrameworkWindowKind) return nullptr;
    return reinterpret_cast<CWindow*>(GetWRefCon(macWindow));
}

CDirector* CWindow::GetDirector() const {
    return dynamic_cast<CDirector*>(GetSupervisor());
}

bool CWindow::IsSheet() const {
    return fSheetParent != nullptr;
}

void CWindow::GetBounds(Rect* bounds) const {
    GetWindowBounds(fMacWindow, kWindowContentRgn, bounds);
}

bool CWindow::Contains(Point where) const {
    Rect content;
    GetBounds(&content);
    // Right and bottom edges are outside: with content from 100 to 300 across, 100 is in and 300
    // is not.
    return where.h >= content.left && where.h < content.right && where.v >= content.top &&
           where.v < content.bottom;
}

Point CWindow::ToLocal(Point global) const {
    Rect content;
    GetBounds(&content);
    // Point holds v before h. With the content's top-left at v 50, h 20, the global point v 80, h
    // 120 becomes v 30, h 100.
    return Point{short(global.v - content.top), short(global.h - content.left)};
}

// --- Showing, ordering, activation

void CWindow::Show() {
    if (IsVisible()) return;
    CView::Show();
    if (fDesktop) fDesktop->ShowWind(this);
}

void CWindow::Hide() {
    if (!IsVisible()) return;
    CView::Hide();
    if (fDesktop) fDesktop->HideWind(this);
}

void CWindow::ShowOrHide(bool show) {
    ShowHide(fMacWindow, show);
    // This tests the flag as it was before the call, so the flag is updated only at the end. A
    // window newly shown has its whole port marked for redrawing.
    if (show && !IsVisible()) {
        Rect all;
        GetWindowPortBounds(fMacWindow, &all);
        InvalWindowRect(fMacWindow, &all);
    }
    PokeVisible(show);
}

void CWindow::Select() {
    if (fDesktop) fDesktop->SelectWind(this);
    PokeVisible(true);
}

void CWindow::Activate() {
    if (PeekActive()) return;
    HiliteWindow(fMacWindow, true);
    // The window is highlighted but its flag stays false, so a later Activate gets past the first
    // test and finishes the work once the sheet is gone.
    if (!IsSheet() && HasSheetAttached(fMacWindow)) return;
    CView::Activate();
    if (CDirector* director = GetDirector()) director->ActivateWind(this);
}

void CWindow::Deactivate() {
    if (!PeekActive()) return;
    HiliteWindow(fMacWindow, false);
    // The director is told while the window still counts as active, the reverse of the order in
    // Activate.
    if (CDirector* director = GetDirector()) director->DeactivateWind(this);
    CView::Deactivate();
}

// --- Drawing

void CWindow::Prepare() {
    SetPortWindowPort(fMacWindow);
    CView::Prepare();
}

void CWindow::Update() {
    GrafPtr saved;
    GetPort(&saved);
    Prepare();
    BeginUpdate(fMacWindow);
    DrawContent();
    EndUpdate(fMacWindow);
    SetPort(saved);
    // The caller's port is current again, although Prepare recorded this window as the prepared
    // view.
    ForceNextPrepare();
}

// During an update the port's visible region is what is to be redrawn.
void CWindow::DrawContent() {
    RgnHandle visible = NewRgn();
    GetPortVisibleRegion(GetWindowPort(fMacWindow), visible);
    Rect area;
    GetRegionBounds(visible, &area);
    DisposeRgn(visible);
    // The bounding box may be larger than the region, but drawing in the port is clipped to the
    // visible region anyway.
    EraseRect(&area);
}

// --- The user's actions

void CWindow::UserDrag(EventRecord* event) {
    if (fDesktop) fDesktop->DragWind(this, event);
}

void CWindow::UserResize(EventRecord* event) {
    Rect desk;
    GetRegionBounds(GetGrayRgn(), &desk);
    // The limits are minimum height, minimum width, maximum height and maximum width. A desktop
    // region 1024 wide and 768 high gives 100, 100, 768, 1024.
    Rect limits{kMinimumSize, kMinimumSize, short(desk.bottom - desk.top), short(desk.right - desk.left)};
    Rect newContent;
    if (ResizeWindow(fMacWindow, event->where, &limits, &newContent)) ForceNextPrepare();
}

void CWindow::UserClose() {
    if (fHideOnClose)
        Hide();
    else if (CDirector* director = GetDirector())
        director->CloseWind(this);
}

void CWindow::UserZoom(WindowPartCode part) {
    ZoomWindow(fMacWindow, part, false);
    ForceNextPrepare();
}

// --- Events

void CWindow::DispatchClick(EventRecord* event) {
    Prepare();
    // The caller's record is changed, so it must not be passed through here twice.
    event->where = ToLocal(event->where);
    CView::DispatchClick(event);
}

bool CWindow::DispatchDrag(EventRecord* event, Point where) {
    Prepare();
    // Only the separate point is converted; event->where is left as it came.
    return CView::DispatchDrag(event, ToLocal(where));
}

void CWindow::DispatchCursor(Point where, RgnHandle mouseRgn) {
    Rect content;
    GetBounds(&content);
    // Set from the global rectangle before the point is made local, so the region stays in global
    // coordinates.
    RectRgn(mouseRgn, &content);
    CView::DispatchCursor(ToLocal(where), mouseRgn);
}
