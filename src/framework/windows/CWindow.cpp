/*
 * Wraps one Carbon window as a view. The system window is made or adopted first, then tied to its
 * object through the refcon, entered with the desktop and given a Carbon handler that turns system
 * events into method calls. The desktop takes part in showing, hiding, ordering and dragging, and
 * the director in activation and closing. Panes are refitted when the bounds-changed event comes
 * back, not where a new size is asked for. Locations set to kNoLocation mean that the window is
 * not waiting off the screen. Apple events read and change the same state through the same
 * methods.
 */
#include "src/framework/windows/CWindow.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "carbon/drawing/Appearance.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowEvents.h"
#include "carbon/windows/WindowTemplates.h"
#include "resources/Resources.h"
#include "src/foundation/graphics/LongGeometry.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/views/CPane.h"
#include "src/framework/borders/UTCLAppearance.h"
#include "src/framework/windows/UWindowZoom.h"
#include "src/framework/windows/UWindows.h"
#include "src/framework/core/CApplication.h"
#include "src/foundation/system/CPreferences.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CProperty.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// The smallest height and width a window gets until SetSizeRect gives it other limits.
constexpr short kMinimumSize = 100;
// Added to the right and bottom edges of the desktop, so a window moved there shows on no screen.
constexpr short kOffScreenDistance = 1000;
constexpr SInt16 kThemeDepth = 16;
constexpr ThemeBrush kSheetBackgroundBrush = 50;
constexpr RGBColor kLightGrey{0xEFEF, 0xEFEF, 0xEFEF};

bool SamePoint(Point a, Point b) { return a.h == b.h && a.v == b.v; }

// A window whose class cannot be read counts as no sheet.
bool IsSheetClass(WindowRef window) {
    WindowClass windowClass = 0;
    if (GetWindowClass(window, &windowClass) != noErr) return false;
    return windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass;
}

// A shown sheet on the window covers it: the window stays inactive in the
// framework's sense while the sheet is up.
bool HasSheetAttached(WindowRef parent) {
    // The walk takes in sheets that exist but are hidden, so visibility is tested as well: a sheet
    // waiting to be shown covers nothing.
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        WindowRef sheetParent = nullptr;
        if (IsSheetClass(w) && IsWindowVisible(w) && GetSheetWindowParent(w, &sheetParent) == noErr &&
            sheetParent == parent)
            return true;
    }
    return false;
}

} // namespace

CWindow::CWindow() : CAppleEventObject(false) {
    fWantsClicks = true;
}

// Without a director the constructor stops early: there is no system window, no event handler and
// no entry made through AddWind. Methods that use fMacWindow need the full path.
CWindow::CWindow(short templateID, bool floating, CDirector* director) : CWindow() {
    IView(gDesktop, director);
    fDesktop = gDesktop;
    if (!director) return;
    Handle resource = FailNILRes(GetResource('WIND', templateID));
    // A WIND template begins with the bounds in bytes 0 to 7, the big-endian procID in bytes 8 and
    // 9 and the visible flag in byte 10, so 11 bytes are the least that can be read.
    if (GetHandleSize(resource) < 11) Fail(resNotFound);
    // The flag is cleared in the loaded resource so that GetNewCWindow makes the window hidden. It
    // must not appear before IWindowX has tied it to this object; Select shows it afterwards.
    bool visible = (*resource)[10] != 0;
    (*resource)[10] = 0;
    fProcID = short(ReadBE16(*resource + 8));
    fFloating = floating;
    // The loaded template outlives this call and may serve another window, so its visible flag is
    // put back whether or not the window could be made.
    try {
        MakeMacWindow(templateID);
    } catch (...) {
        (*resource)[10] = char(visible);
        throw;
    }
    (*resource)[10] = char(visible);
    IWindowX();
    if (visible) Select();
}

// The order counts: MakeNewMacWindow reads fFloating for the window's place and fDesktop for a
// sheet's parent, and IWindowX needs the finished system window.
void CWindow::INewWindow(Rect* bounds, bool visible, short procID, bool floating, bool hasCloseBox,
                         CDesktop* desktop, CDirector* director) {
    IView(desktop, director);
    fDesktop = desktop;
    fFloating = floating;
    fProcID = procID;
    MakeNewMacWindow(bounds, procID, hasCloseBox);
    IWindowX();
    if (visible) Select();
}

void CWindow::MakeMacWindow(short templateID) {
    // The former allocation setting is put back before FailNIL looks at the window, so a failure
    // there cannot leave the setting changed.
    Boolean could = SetAllocation(true);
    // A floating window opens in front of its class; for the others a null position puts the
    // window behind.
    WindowRef window = GetNewCWindow(templateID, nullptr, fFloating ? kFirstWindowOfClass : nullptr);
    SetAllocation(could);
    fMacWindow = FailNIL(window);
    fMacPort = GetWindowPort(window);
    UpdateZoomBounds();
}

void CWindow::MakeNewMacWindow(Rect* bounds, short procID, bool hasCloseBox) {
    // The parent is the desktop's top window at this moment, so it is read before the new window
    // exists. With no desktop or no top window the parent stays null and IsSheet answers false,
    // whatever the procID.
    if (procID == kWindowSheetProc || procID == kWindowSimpleProc)
        fSheetParent = fDesktop ? fDesktop->GetTopWindow() : nullptr;
    Boolean could = SetAllocation(true);
    // Made hidden, like the window from a template, so that it first appears through the framework
    // once it is registered.
    WindowRef window = NewCWindow(nullptr, bounds, reinterpret_cast<const unsigned char*>(""), false, procID,
                                  fFloating ? kFirstWindowOfClass : nullptr, hasCloseBox, 0);
    SetAllocation(could);
    fMacWindow = FailNIL(window);
    fMacPort = GetWindowPort(window);
    UpdateZoomBounds();
}

// The director is told first that its window is going, so that it holds no
// pointer to a window the desktop deleted.
CWindow::~CWindow() {
    if (CDirector* director = GetDirector(); director && director->GetWindow() == this)
        director->SetWindow(nullptr);
    // The handler holds a bare pointer to this object. It goes first, so that events raised by the
    // hiding and disposing below do not reach an object being destroyed.
    if (fCarbonHandler) RemoveEventHandler(fCarbonHandler);
    // Saved before anything is hidden: WaitsOffScreen reads the visible flag, and a window on the
    // screen must store where it stands.
    if (fMacWindow) SaveWindowStateToPreferences();
    // A visible sheet is taken down by its own path, which gives the parent its close box back and
    // may activate it again.
    if (IsVisible() && IsSheet() && fMacWindow) HideSheetWindow();
    if (IsVisible() && fDesktop) Hide();
    // The desktop lets go of the window before the system window is disposed of, so it does not
    // list one whose WindowRef is dead.
    if (fDesktop) fDesktop->RemoveWind(this);
    if (fMacWindow) DisposeWindow(fMacWindow);
}

// Adopts a window made elsewhere, such as one from a nib. Ownership passes to this object, whose
// destructor disposes of the window.
void CWindow::IWindowFromRef(WindowRef macWindow, bool floating, CDesktop* desktop, CDirector* director) {
    IView(desktop, director);
    fMacWindow = macWindow;
    fMacPort = GetWindowPort(macWindow);
    fFloating = floating;
    fDesktop = desktop;
    IWindowX();
    UpdateZoomBounds();
}

// The shared last step of the three ways to set up a window. fMacWindow, fDesktop, fFloating and,
// for a sheet, fSheetParent must be set before it runs.
void CWindow::IWindowX() {
    // The refcon leads from the system window back to this object, and the kind marks the refcon
    // as ours. FromMacWindow relies on the two together.
    SetWRefCon(fMacWindow, reinterpret_cast<SRefCon>(this));
    SetWindowKind(fMacWindow, kFrameworkWindowKind);
    Rect desk;
    GetRegionBounds(GetGrayRgn(), &desk);
    // fSizeRect is not a place but a pair of limits: top and left are the least height and width,
    // bottom and right the greatest. A desktop from 20 to 768 down and 0 to 1024 across gives 100,
    // 100, 748, 1024.
    fSizeRect = Rect{kMinimumSize, kMinimumSize, short(desk.bottom - desk.top), short(desk.right - desk.left)};
    if (fDesktop) fDesktop->AddWind(this);
    static const EventTypeSpec kEveryWindow[] = {
        {kEventClassWindow, kEventWindowBoundsChanged},  {kEventClassWindow, kEventWindowActivated},
        {kEventClassWindow, kEventWindowDeactivated},    {kEventClassWindow, kEventWindowClose},
        {kEventClassWindow, kEventWindowZoom},           {kEventClassWindow, kEventWindowGetMaximumSize},
        {kEventClassWindow, kEventWindowGetMinimumSize}, {kEventClassWindow, kEventWindowGetIdealSize},
        {kEventClassWindow, kEventWindowConstrain},      {kEventClassCommand, kEventCommandProcess},
    };
    // Copied into a vector because the list differs from window to window: the update event is
    // left out for nib windows, and sheets add the draw-content event.
    std::vector<EventTypeSpec> events(std::begin(kEveryWindow), std::end(kEveryWindow));
    // A nib window's views draw themselves.
    if (IsNibWindow())
        SetAutoErase(false);
    else
        events.push_back({kEventClassWindow, kEventWindowUpdate});
    if (IsSheet()) events.push_back({kEventClassWindow, kEventWindowDrawContent});
    // One routine pointer serves all windows. It is made on first use and kept, while the object
    // itself travels as the handler's user data.
    static EventHandlerUPP handler = NewEventHandlerUPP(&CWindow::HandleCarbonEvent);
    InstallEventHandler(GetWindowEventTarget(fMacWindow), handler, events.size(), events.data(), this,
                        &fCarbonHandler);
    ::ChangeWindowAttributes(fMacWindow, kWindowLiveResizeAttribute, 0);
    UpdateZoomBounds();
    // The callback gets no user data, so one routine pointer is enough; it finds the object
    // through FromMacWindow.
    static HMWindowContentUPP tooltips = NewHMWindowContentUPP(&CWindow::CWindowTooltipCallback);
    FailOSErr(HMInstallWindowContentCallback(fMacWindow, tooltips));
}

// Nothing the window does here lets an exception out into the system.
OSStatus CWindow::HandleCarbonEvent(EventHandlerCallRef callRef, EventRef event, void* data) {
    auto* window = static_cast<CWindow*>(data);
    // The class is tested before the kind, as kinds are unique only within a class:
    // kEventCommandProcess and kEventWindowUpdate are both 1, and a command would otherwise be
    // taken for an update.
    if (GetEventClass(event) == kEventClassCommand) return window->HandleCarbonProcessCommand(callRef, event);
    switch (GetEventKind(event)) {
    case kEventWindowUpdate:
        return window->HandleCarbonUpdate();
    case kEventWindowDrawContent:
        return window->HandleCarbonDrawContent();
    case kEventWindowBoundsChanged:
        return window->HandleCarbonBoundsChanged(event);
    case kEventWindowActivated:
        return window->HandleCarbonActivate();
    case kEventWindowDeactivated:
        return window->HandleCarbonDeactivate();
    case kEventWindowZoom:
        return window->HandleCarbonZoom();
    case kEventWindowConstrain:
        return window->HandleCarbonWindowConstrain();
    // Answered with noErr even after a failure, since the system's standard handler would
    // otherwise dispose of the window itself. The object is not touched after UserClose, as
    // closing may end its life.
    case kEventWindowClose:
        try {
            window->UserClose();
        } catch (...) {
        }
        return noErr;
    case kEventWindowGetIdealSize:
        return window->AnswerDimensions(event, window->GetWindowIdealSize());
    case kEventWindowGetMinimumSize:
        // A Point holds the vertical value first, so top and left of fSizeRect go in as height and
        // width.
        return window->AnswerDimensions(event, Point{window->fSizeRect.top, window->fSizeRect.left});
    case kEventWindowGetMaximumSize:
        return window->AnswerDimensions(event, Point{window->fSizeRect.bottom, window->fSizeRect.right});
    default:
        return eventNotHandledErr;
    }
}

// The event is reported as not handled even after drawing, so handlers further along still see it.
OSStatus CWindow::HandleCarbonUpdate() {
    try {
        Update();
    } catch (...) {
    }
    return eventNotHandledErr;
}

// Installed for sheets alone. There is no BeginUpdate here, so DrawContent works with the visible
// region as the system has set it.
OSStatus CWindow::HandleCarbonDrawContent() {
    try {
        Prepare();
        DrawContent();
    } catch (...) {
    }
    return eventNotHandledErr;
}

OSStatus CWindow::HandleCarbonBoundsChanged(EventRef event) {
    Rect current, previous;
    OSStatus err =
        GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof current, nullptr, &current);
    if (err == noErr)
        err = GetEventParameter(event, kEventParamPreviousBounds, typeQDRectangle, nullptr, sizeof previous, nullptr,
                                &previous);
    if (err != noErr) return err;
    // The event carries whole rectangles, but the panes need the change in size. Going from 300 to
    // 340 high gives 40; a plain move gives 0 and 0, and AdjustSubviews then returns at once.
    short heightChange = short((current.bottom - current.top) - (previous.bottom - previous.top));
    short widthChange = short((current.right - current.left) - (previous.right - previous.left));
    try {
        AdjustSubviews(heightChange, widthChange);
        ForceNextPrepare();
        // A new size is redrawn at once instead of waiting for an update event, which keeps the
        // content in step during live resizing. A nib window's views draw themselves.
        if ((heightChange || widthChange) && IsVisible() && !IsNibWindow()) Update();
        // While Zoom runs, the size reported is the zoomed one. Recording it would overwrite the
        // bounds the window has to return to.
        if (!fZooming) UpdateZoomBounds();
    } catch (...) {
    }
    return eventNotHandledErr;
}

OSStatus CWindow::HandleCarbonActivate() {
    // Select and Activate can raise another activation event for this window. The flag ends that
    // round here.
    if (fInActivateHandler) return eventNotHandledErr;
    fInActivateHandler = true;
    try {
        CWindow* sheet = fDesktop ? fDesktop->GetWindowSheetWindow(this) : nullptr;
        // A window activated while the application is in the background brings the application
        // back first; no window is selected in this branch.
        if (gInBackground) {
            if (gApplication) gApplication->Resume();
        } else if (sheet && sheet->IsVisible()) {
            // The system activates the window under a sheet; the keys stay
            // the sheet's.
            sheet->Select();
        } else {
            Select();
            Activate();
        }
    } catch (...) {
    }
    // Cleared after the catch, so a failure cannot leave the handler shut off.
    fInActivateHandler = false;
    return eventNotHandledErr;
}

OSStatus CWindow::HandleCarbonDeactivate() {
    if (fInDeactivateHandler) return eventNotHandledErr;
    fInDeactivateHandler = true;
    try {
        WindowRef front = FrontWindow();
        // A negative window kind marks a window of the system, such as a desk accessory. The
        // application then gives way as a whole instead of deactivating one window.
        if (front && GetWindowKind(front) < 0) {
            if (gApplication) gApplication->Suspend();
        } else {
            Deactivate();
        }
    } catch (...) {
    }
    fInDeactivateHandler = false;
    return eventNotHandledErr;
}

// Taken, so that the system does not zoom the window a second time.
OSStatus CWindow::HandleCarbonZoom() {
    try {
        // Part 0 names no direction and lets Zoom choose the opposite of the last one.
        Zoom(0);
    } catch (...) {
    }
    return noErr;
}

// A window the framework keeps hidden may wait off the screen on purpose
// (suspended, or a hidden floating window): it is left there.
OSStatus CWindow::HandleCarbonWindowConstrain() {
    if (!IsVisible()) return eventNotHandledErr;
    return ConstrainWindowToScreen(fMacWindow, kWindowTitleBarRgn,
                                   kWindowConstrainMayResize | kWindowConstrainMoveRegardlessOfFit, nullptr, nullptr);
}

// Failures end here: the user gets an alert, and the caller gets the error code, or -9999 for an
// exception that is not an LException.
OSStatus CWindow::HandleCarbonProcessCommand(EventHandlerCallRef callRef, EventRef event) {
    HICommand command{};
    // With no readable command in the event there is nothing to process, so it is left to other
    // handlers.
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) != noErr)
        return eventNotHandledErr;
    try {
        return ProcessHICommand(command, callRef, event);
    } catch (const LException& e) {
        ErrorAlert(e);
        return e.GetErrorCode();
    } catch (...) {
        constexpr OSStatus kUnknownFailure = -9999;
        ErrorAlert(kUnknownFailure, nullptr);
        return kUnknownFailure;
    }
}

OSStatus CWindow::AnswerDimensions(EventRef event, Point dimensions) {
    return SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof dimensions, &dimensions);
}

// The kind is checked before the refcon is read, as another window's refcon may hold anything.
// Callers must allow for null.
CWindow* CWindow::FromMacWindow(WindowRef macWindow) {
    if (!macWindow || GetWindowKind(macWindow) != kFrameworkWindowKind) return nullptr;
    return reinterpret_cast<CWindow*>(GetWRefCon(macWindow));
}

// Null when the supervisor is missing or is not a director; callers test for that.
CDirector* CWindow::GetDirector() const {
    return dynamic_cast<CDirector*>(GetSupervisor());
}

// Having a parent decides this, not the window class, so it holds before the sheet is first shown
// too.
bool CWindow::IsSheet() const {
    return fSheetParent != nullptr;
}

void CWindow::ShowSheetWindow() {
    if (IsVisible() || !fSheetParent) return;
    // The parent loses its close box so that it cannot be closed under its sheet. What it had is
    // remembered, so that a parent without one does not gain it later.
    fParentHadCloseBox = fSheetParent->TestWindowAttributes(kWindowCloseBoxAttribute, true);
    if (fParentHadCloseBox) fSheetParent->ChangeWindowAttributes(0, kWindowCloseBoxAttribute);
    ::ShowSheetWindow(fMacWindow, fSheetParent->GetMacWindow());
    Show();
}

// The window the sheet covered takes the keys back when it is the one in
// front, also when it was not the desktop's top window (a sheet over a modal
// dialog), which hiding alone would leave inactive.
void CWindow::HideSheetWindow() {
    ::HideSheetWindow(fMacWindow);
    if (fParentHadCloseBox && fSheetParent) fSheetParent->ChangeWindowAttributes(kWindowCloseBoxAttribute, 0);
    // Cleared so that hiding twice does not give the parent a close box a second time.
    fParentHadCloseBox = false;
    Hide();
    if (fSheetParent && fSheetParent->IsVisible() && !gInBackground &&
        FrontNonFloatingWindow() == fSheetParent->GetMacWindow())
        fSheetParent->Activate();
}

// The answer starts as not provided, so the returns below that find no tip are already complete.
OSStatus CWindow::CWindowTooltipCallback(WindowRef window, Point globalMouse, HMContentRequest request,
                                         HMContentProvidedType* provided, HMHelpContentRec* content) {
    *provided = kHMContentNotProvided;
    CWindow* framework = FromMacWindow(window);
    if (!framework) return noErr;
    return framework->HandleHMContentRequest(globalMouse, request, provided, content);
}

OSStatus CWindow::HandleHMContentRequest(Point globalMouse, HMContentRequest request,
                                         HMContentProvidedType* provided, HMHelpContentRec* content) {
    // The strings handed out below carry a reference of their own, which is given up here once the
    // system is done with them. Clearing the field keeps a repeated call from releasing it twice.
    if (request == kHMDisposeContent) {
        for (HMHelpContent& part : content->content)
            if (part.contentType == kHMCFStringContent && part.tagCFString) {
                CFRelease(part.tagCFString);
                part.tagCFString = nullptr;
            }
        return noErr;
    }
    if (request != kHMSupplyContent) return noErr;
    // Help requests can arrive while another port is current, and Prepare changes the port, so
    // port and device are saved and put back.
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    Prepare();
    Point local = ToLocal(globalMouse);
    TCFString tip, expanded;
    Rect hot{0, 0, 0, 0};
    // The search works in window coordinates, and hot comes back in them too.
    FindViewTooltips(local, &hot, tip, expanded);
    FindWindowTooltips(this, local, &hot, tip, expanded);
    if (!tip.IsEmpty()) {
        Point topLeft = TopLeft();
        // The system wants the hot rectangle in global coordinates. With the content's corner at
        // 100 down and 200 across, top 10, left 20, bottom 30, right 80 becomes 110, 220, 130,
        // 280.
        OffsetRect(&hot, topLeft.h, topLeft.v);
        content->version = kMacHelpVersion;
        content->tagSide = kHMDefaultSide;
        content->absHotRect = hot;
        // Retained because the reference outlives the local strings; the dispose request above
        // releases it. The second entry is the expanded tip, marked as having no content when
        // there is none.
        content->content[0] = HMHelpContent{kHMCFStringContent, tip.Retain()};
        content->content[1] = expanded.IsEmpty() ? HMHelpContent{kHMNoContent, nullptr}
                                                 : HMHelpContent{kHMCFStringContent, expanded.Retain()};
        *provided = kHMContentProvided;
    }
    SetGWorld(savedPort, savedDevice);
    return noErr;
}

bool CWindow::IsCompositing() const {
    return TestWindowAttributes(kWindowCompositingAttribute, true);
}

// The content region in global coordinates, without title bar or frame. TopLeft, Contains and
// ToLocal build on it.
void CWindow::GetBounds(Rect* bounds) const {
    GetWindowBounds(fMacWindow, kWindowContentRgn, bounds);
}

bool CWindow::Contains(Point where) const {
    Rect content;
    GetBounds(&content);
    // Left and top belong to the window, right and bottom do not, so a point on a shared edge is
    // in one window and not in two.
    return where.h >= content.left && where.h < content.right && where.v >= content.top &&
           where.v < content.bottom;
}

Point CWindow::TopLeft() const {
    Rect content;
    GetBounds(&content);
    return Point{content.top, content.left};
}

bool CWindow::TestWindowAttributes(WindowAttributes attributes, bool all) const {
    WindowAttributes has = 0;
    ::GetWindowAttributes(fMacWindow, &has);
    // With all set, each asked bit must be there; otherwise one is enough. A window with a close
    // box but no grow box, asked for both, gives false in the first case and true in the second.
    return all ? (has & attributes) == attributes : (has & attributes) != 0;
}

void CWindow::ChangeWindowAttributes(WindowAttributes setThese, WindowAttributes clearThese) {
    if (OSStatus err = ::ChangeWindowAttributes(fMacWindow, setThese, clearThese)) throw LException(err);
}

WindowClass CWindow::GetWindowClass() const {
    WindowClass windowClass = 0;
    if (OSStatus err = ::GetWindowClass(fMacWindow, &windowClass)) throw LException(err);
    return windowClass;
}

void CWindow::SetTitle(const TCFString& title) {
    if (OSStatus err = SetWindowTitleWithCFString(fMacWindow, title.StringRef())) throw LException(err);
}

TCFString CWindow::GetTitle() const {
    CFStringRef title = nullptr;
    if (OSStatus err = CopyWindowTitleAsCFString(fMacWindow, &title)) throw LException(err);
    TCFString result(title);
    // CopyWindowTitleAsCFString hands over a reference, which is given up once the result has been
    // built.
    CFRelease(title);
    return result;
}

bool CWindow::IsDrawerWindow() const {
    return GetWindowClass() == kDrawerWindowClass;
}

Point CWindow::ToLocal(Point global) const {
    Rect content;
    GetBounds(&content);
    // With the content's corner at 50 down and 80 across, the global point 60 down, 100 across
    // becomes 10 down, 20 across.
    return Point{short(global.v - content.top), short(global.h - content.left)};
}

// --- Showing, ordering, activation

void CWindow::Show() {
    // Returning early tells the desktop once for each real change, not for each call.
    if (IsVisible()) return;
    CView::Show();
    if (fDesktop) fDesktop->ShowWind(this);
}

void CWindow::Hide() {
    if (!IsVisible()) return;
    CView::Hide();
    if (fDesktop) fDesktop->HideWind(this);
}

// The system side of showing and hiding. ShowHide leaves highlighting and window order alone.
void CWindow::ShowOrHide(bool show) {
    ShowHide(fMacWindow, show);
    // Tested before PokeVisible changes the flag: a window just coming into view has its whole
    // port marked for redrawing, while one already visible is spared it.
    if (show && !IsVisible()) {
        Rect all;
        GetWindowPortBounds(fMacWindow, &all);
        InvalWindowRect(fMacWindow, &all);
    }
    PokeVisible(show);
}

void CWindow::Select() {
    // A drawer follows its parent's place in the order, so the desktop does not select it; it is
    // still marked visible.
    if (fDesktop && !IsDrawerWindow()) fDesktop->SelectWind(this);
    PokeVisible(true);
}

// Hides the window while the application is suspended by moving it away. The system window stays
// shown, and the framework's flag alone says hidden.
void CWindow::HideSuspend() {
    if (!IsVisible()) return;
    CView::Hide();
    Prepare();
    ForceNextPrepare();
    // Read before the move, or the place to come back to would be the one off the screen.
    fSuspendLocation = TopLeft();
    MoveOffScreen();
}

void CWindow::ShowResume() {
    // kNoLocation means that HideSuspend did not put the window away, so a window hidden for
    // another reason stays hidden.
    if (IsVisible() || SamePoint(fSuspendLocation, kNoLocation)) return;
    CView::Show();
    Move(fSuspendLocation.h, fSuspendLocation.v);
    fSuspendLocation = kNoLocation;
}

// A floating window hidden this way keeps its system window shown off the
// screen; one never shown before has its system window shown here.
void CWindow::ShowFloat() {
    // fShowFloatLocation is both the place to return to and the sign that the float is put away.
    // Clearing it below keeps a second call from moving the window again.
    if (!fFloating || SamePoint(fShowFloatLocation, kNoLocation)) return;
    Move(fShowFloatLocation.h, fShowFloatLocation.v);
    fShowFloatLocation = kNoLocation;
    if (!IsWindowVisible(fMacWindow)) {
        ShowHide(fMacWindow, true);
        Rect all;
        GetWindowPortBounds(fMacWindow, &all);
        InvalWindowRect(fMacWindow, &all);
    }
    CView::Show();
    if (fDesktop) fDesktop->CalcTopFloat();
}

void CWindow::HideFloat() {
    // A float already put away is left alone; reading its place again would store the one off the
    // screen.
    if (!fFloating || !SamePoint(fShowFloatLocation, kNoLocation)) return;
    Prepare();
    fShowFloatLocation = TopLeft();
    MoveOffScreen();
    // Forgotten so that ShowResume does not bring back a float that was hidden for itself.
    fSuspendLocation = kNoLocation;
    CView::Hide();
    // Asked for after the visible flag has changed, so the desktop picks the top float from the
    // new state.
    if (fDesktop) fDesktop->CalcTopFloat();
}

void CWindow::SetShowFloatLoc(Point where) {
    // Gives a float that was never shown the place at which ShowFloat will put it; without one
    // ShowFloat does nothing.
    if (fFloating) fShowFloatLocation = where;
}

void CWindow::MoveOffScreen() {
    Rect desk;
    GetRegionBounds(GetGrayRgn(), &desk);
    // On a desktop ending at 1024 across and 768 down the window goes to 2024 across and 1768
    // down.
    MoveWindow(fMacWindow, short(desk.right + kOffScreenDistance), short(desk.bottom + kOffScreenDistance), false);
    ForceNextPrepare();
}

// --- Moving and sizing

void CWindow::SetSizeRect(const Rect* sizeRect) {
    fSizeRect = *sizeRect;
    if (!TestWindowAttributes(kWindowResizableAttribute, true)) return;
    Rect standard;
    GetWindowStandardState(fMacWindow, &standard);
    // The zoomed size is cut to the new maximum. The sum is made in int and narrowed after the
    // smaller value is chosen: with left 10, right 1200 and a maximum width of 800, right becomes
    // 810.
    standard.right = short(std::min<int>(standard.right, standard.left + fSizeRect.right));
    standard.bottom = short(std::min<int>(standard.bottom, standard.top + fSizeRect.bottom));
    SetWindowStandardState(fMacWindow, &standard);
}

void CWindow::SetStdState(const Rect* stdState) {
    SetWindowStandardState(fMacWindow, stdState);
}

Point CWindow::GetWindowIdealSize() const {
    // The ideal size is the greatest one allowed, height first.
    return Point{fSizeRect.bottom, fSizeRect.right};
}

void CWindow::Move(short h, short v) {
    // Taken before the move, since the distance is measured from here.
    Point from = TopLeft();
    Rect user;
    GetWindowUserState(fMacWindow, &user);
    MoveWindow(fMacWindow, h, v, false);
    // The user state is where the system puts the window when it is zoomed back in. It shifts by
    // the same distance: a move from 40 to 100 across shifts it by 60.
    OffsetRect(&user, short(h - from.h), short(v - from.v));
    SetWindowUserState(fMacWindow, &user);
    ForceNextPrepare();
    UpdateZoomBounds();
}

// The panes follow through the bounds-changed event.
void CWindow::ChangeSize(short width, short height) {
    // Cut to the maximum first and raised to the minimum last, so the minimum wins if the two
    // conflict. With a minimum of 100, a width of 50 becomes 100.
    width = std::max(std::min(width, fSizeRect.right), fSizeRect.left);
    height = std::max(std::min(height, fSizeRect.bottom), fSizeRect.top);
    SizeWindow(fMacWindow, width, height, true);
    ForceNextPrepare();
}

void CWindow::AdjustSubviews(short heightChange, short widthChange) {
    if (!fSubviews || (heightChange == 0 && widthChange == 0)) return;
    // The change travels in bottom and right: 40 higher and 25 wider is 0, 0, 40, 25. Subviews
    // that are not panes are passed over.
    Rect delta{0, 0, heightChange, widthChange};
    for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
        if (auto* pane = dynamic_cast<CPane*>(fSubviews->NthItem(index))) pane->AdjustToEnclosure(&delta);
}

void CWindow::Drag(EventRecord* event) {
    if (fDesktop) fDesktop->DragWind(this, event);
    UpdateZoomBounds();
}

// The grow limits' maximum is one beyond the largest size, as the Window
// Manager's own limits are.
void CWindow::Resize(EventRecord* event) {
    Rect limits{fSizeRect.top, fSizeRect.left, short(fSizeRect.bottom + 1), short(fSizeRect.right + 1)};
    // GrowWindow gives 0 when the size did not change. Otherwise the height is in the high word
    // and the width in the low one: 0x012C0190 is 300 high and 400 wide.
    if (long size = GrowWindow(fMacWindow, event->where, &limits)) {
        Rect content;
        GetBounds(&content);
        short width = short(size & 0xFFFF), height = short(size >> 16);
        if (width != content.right - content.left || height != content.bottom - content.top)
            ChangeSize(width, height);
    }
    UpdateZoomBounds();
}

// The panes follow through the bounds-changed events.
void CWindow::Zoom(WindowPartCode part) {
    // fZoomState holds the last direction, so part 0 turns it round. UpdateZoomBounds resets it to
    // inZoomIn, which makes the first zoom after an ordinary move or resize go outward.
    if (part == 0) part = fZoomState == inZoomIn ? inZoomOut : inZoomIn;
    Prepare();
    // Puts the flag back on each way out, exceptions included. A flag left set would stop the
    // bounds-changed handler from recording bounds.
    struct ZoomingScope {
        bool& flag;
        bool was;
        ~ZoomingScope() { flag = was; }
    } scope{fZooming, fZooming};
    fZooming = true;
    // Windows with full zoom go through UWindowZoom in both directions. The others go that way for
    // zooming out, and zooming in takes them back to the bounds stored here on the way out.
    if (TestWindowAttributes(kWindowFullZoomAttribute, true) || part == inZoomOut) {
        GetBounds(&fUnzoomedBounds);
        // A size with its corner at 0,0, not a place on the screen.
        Rect ideal{0, 0, fSizeRect.bottom, fSizeRect.right};
        UWindowZoom::ZoomTheWindow(fMacWindow, part, &ideal);
    } else {
        RestoreUnzoomedBounds();
    }
    ForceNextPrepare();
    if (fFloating && fDesktop) fDesktop->SelectWind(this);
    fZoomState = part;
}

void CWindow::RestoreUnzoomedBounds() {
    Rect all;
    GetWindowPortBounds(fMacWindow, &all);
    EraseRect(&all);
    Rect now;
    GetBounds(&now);
    // A window that keeps its corner only changes size, so it is not hidden and shown again.
    bool moves = now.top != fUnzoomedBounds.top || now.left != fUnzoomedBounds.left;
    bool shown = IsWindowVisible(fMacWindow);
    if (moves && shown) ShowHide(fMacWindow, false);
    // The system calls are used instead of Move, which ends in UpdateZoomBounds and would replace
    // fUnzoomedBounds before the size is read from it.
    MoveWindow(fMacWindow, fUnzoomedBounds.left, fUnzoomedBounds.top, false);
    if (moves && shown) ShowHide(fMacWindow, true);
    SizeWindow(fMacWindow, short(fUnzoomedBounds.right - fUnzoomedBounds.left),
               short(fUnzoomedBounds.bottom - fUnzoomedBounds.top), true);
}

// Takes the present bounds as the unzoomed ones. It must not run in the middle of a zoom.
void CWindow::UpdateZoomBounds() {
    GetBounds(&fUnzoomedBounds);
    fZoomState = inZoomIn;
}

// --- The preferences

void CWindow::RestoreWindowStateFromPreferences(bool) {
    // Place and size are restored apart, so failing to read one does not lose the other. An empty
    // key means that the value is not kept.
    try {
        if (!fPositionPrefsKey.IsEmpty()) CPreferences::RestoreWindowPosition(*this, fPositionPrefsKey);
    } catch (...) {
    }
    try {
        if (!fSizePrefsKey.IsEmpty()) CPreferences::RestoreWindowSize(*this, fSizePrefsKey);
    } catch (...) {
    }
    // The screens may have changed since the place was saved, so the window is brought back within
    // reach, though part of it may hang over the edge.
    ConstrainWindowToScreen(fMacWindow, kWindowDragRgn, kWindowConstrainStandardOptions | kWindowConstrainAllowPartial,
                            nullptr, nullptr);
    // Windows sharing a saved place would cover one another exactly; when too many do, this one is
    // cascaded instead.
    if (UWindows::TooManyWindowsAtLocation(fMacWindow))
        RepositionWindow(fMacWindow, nullptr, kWindowCascadeOnMainScreen);
}

// A window waiting off the screen keeps the place it comes back to, not the
// one it waits at.
void CWindow::SaveWindowStateToPreferences() {
    try {
        Point away;
        if (!fPositionPrefsKey.IsEmpty()) {
            if (WaitsOffScreen(&away))
                CPreferences::SaveNamedPoint(away, fPositionPrefsKey);
            else
                CPreferences::SaveWindowPosition(*this, fPositionPrefsKey);
        }
    } catch (...) {
    }
    try {
        if (!fSizePrefsKey.IsEmpty()) CPreferences::SaveWindowSize(*this, fSizePrefsKey);
    } catch (...) {
    }
}

bool CWindow::WaitsOffScreen(Point* comesBackTo) const {
    if (IsVisible()) return false;
    // Suspension is looked at first. A float counts as waiting only if its system window is shown:
    // SetShowFloatLoc may have given a place to one that was never put away. When the answer is
    // false, comesBackTo is not written.
    if (!SamePoint(fSuspendLocation, kNoLocation))
        *comesBackTo = fSuspendLocation;
    else if (fFloating && !SamePoint(fShowFloatLocation, kNoLocation) && IsWindowVisible(fMacWindow))
        *comesBackTo = fShowFloatLocation;
    else
        return false;
    return true;
}

void CWindow::Close() {
    // A window that hides on close keeps its object and can be shown again. Otherwise the director
    // decides, and with no director nothing happens.
    if (fHideOnClose)
        Hide();
    else if (CDirector* director = GetDirector())
        director->CloseWind(this);
}

void CWindow::Activate() {
    if (PeekActive()) return;
    // The title bar is highlighted even with a sheet attached, since this step comes before the
    // test below.
    HiliteWindow(fMacWindow, true);
    // A window covered by its sheet stays inactive in the framework's sense,
    // but its drawers come back all the same.
    if (IsSheet() || !HasSheetAttached(fMacWindow)) {
        // Skipped for a covered window, so PeekActive stays false. That lets the call from
        // HideSheetWindow pass the test at the top and finish the activation.
        CView::Activate();
        if (CDirector* director = GetDirector()) director->ActivateWind(this);
    }
    fDeactivator.ReactivateAttachedDrawers();
}

void CWindow::Deactivate() {
    if (!PeekActive()) return;
    HiliteWindow(fMacWindow, false);
    // The reverse of Activate: the director hears of it while the view still counts as active.
    if (CDirector* director = GetDirector()) director->DeactivateWind(this);
    CView::Deactivate();
    fDeactivator.DeactivateAttachedDrawers(*this);
}

// --- Drawing

void CWindow::Prepare() {
    // The port comes first, as SetOrigin acts on the current port. Drawing and coordinate work in
    // the window start from here.
    SetPortWindowPort(fMacWindow);
    SetOrigin(0, 0);
    CView::Prepare();
}

// One pixel beyond the interior on each side: a port 300 high and 400 wide gives -1, -1, 301, 401,
// where GetInterior gives 0, 0, 300, 400.
void CWindow::GetFrame(LongRect* frame) const {
    Rect port;
    GetWindowPortBounds(fMacWindow, &port);
    *frame = LongRect{-1, -1, port.bottom - port.top + 1, port.right - port.left + 1};
}

void CWindow::GetInterior(LongRect* interior) const {
    Rect port;
    GetWindowPortBounds(fMacWindow, &port);
    *interior = LongRect{0, 0, port.bottom - port.top, port.right - port.left};
}

void CWindow::GetAperture(LongRect* aperture) const {
    GetInterior(aperture);
}

void CWindow::FrameToGlobalR(const LongRect* frameRect, Rect* globalRect) {
    LongToQDRect(frameRect, globalRect);
    Point topLeft = TopLeft();
    OffsetRect(globalRect, topLeft.h, topLeft.v);
}

void CWindow::Update() {
    GrafPtr saved;
    GetPort(&saved);
    Prepare();
    // BeginUpdate narrows the visible region to the part needing redrawing and empties the update
    // region. EndUpdate must follow to restore the visible region.
    BeginUpdate(fMacWindow);
    DrawContent();
    EndUpdate(fMacWindow);
    SetPort(saved);
    // The port has just been handed back to its former owner, so the next Prepare has to set
    // everything again.
    ForceNextPrepare();
}

// During an update the port's visible region is what is to be redrawn.
void CWindow::DrawContent() {
    Rect port;
    GetWindowPortBounds(fMacWindow, &port);
    // The clip is opened to the whole port, as earlier drawing may have left it narrower.
    ClipRect(&port);
    EstablishBackgroundColors();
    RgnHandle visible = NewRgn();
    GetPortVisibleRegion(GetWindowPort(fMacWindow), visible);
    Rect area;
    GetRegionBounds(visible, &area);
    DisposeRgn(visible);
    if (fAutoErase) DrawBackground(&area);
    if (!fSubviews) return;
    // Panes are drawn after the background, in list order, so a later pane lies over an earlier
    // one.
    for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
        if (auto* pane = dynamic_cast<CPane*>(fSubviews->NthItem(index))) Pane_Draw(pane, &area);
}

void CWindow::DrawBackground(const Rect* area) {
    Rect all;
    // No area means the whole port.
    if (!area) area = GetWindowPortBounds(fMacWindow, &all);
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    RgnHandle limit = NewRgn();
    RectRgn(limit, area);
    // The old clip is kept as an outer limit, so erasing touches only what is both in the area and
    // in the caller's clip.
    SectRgn(savedClip, limit, limit);
    SetClip(limit);
    DrawBackgroundSelf(*area);
    SetClip(savedClip);
    DisposeRgn(limit);
    DisposeRgn(savedClip);
}

// Erased with the origin at 0,0, as a pane may have moved it.
void CWindow::DrawBackgroundSelf(const Rect& area) {
    EstablishBackgroundColors();
    Rect port;
    // The port's top left is the origin in force. It is needed to convert the area and to put the
    // origin back at the end.
    GetPortBounds(GetWindowPort(fMacWindow), &port);
    Rect erase = area;
    // With the origin at 30 down, an area from 40 to 60 becomes 10 to 30, the same pixels once the
    // origin is 0,0.
    OffsetRect(&erase, short(-port.left), short(-port.top));
    SetOrigin(0, 0);
    EraseRect(&erase);
    SetOrigin(port.left, port.top);
}

// Erases on request: fAutoErase is not consulted here, as it is in DrawContent.
void CWindow::EraseBackgroundLongRect(LongRect* area) {
    Prepare();
    Rect qd;
    LongToQDRect(area, &qd);
    DrawBackground(&qd);
}

void CWindow::EstablishBackgroundColors() {
    if (fHasAppearanceBackground && UTCLAppearance::HasAppearance()) {
        if (fDialogBackground) {
            // Being a sheet goes before being active, so a sheet keeps one background in both
            // states.
            ThemeBrush brush = IsSheet()      ? kSheetBackgroundBrush
                               : PeekActive() ? ThemeBrush(kThemeBrushDialogBackgroundActive)
                                              : ThemeBrush(kThemeBrushDialogBackgroundInactive);
            SetThemeBackground(brush, kThemeDepth, true);
        } else {
            RGBBackColor(&kLightGrey);
        }
        return;
    }
    RGBColor back, fore;
    GetBackColor(&back);
    GetForeColor(&fore);
    RGBBackColor(&back);
    RGBForeColor(&fore);
}

// --- The user's actions

void CWindow::UserDrag(EventRecord* event) {
    Drag(event);
}

void CWindow::UserResize(EventRecord* event) {
    Resize(event);
}

// The close event from the system comes in here, and Close chooses between hiding and closing.
void CWindow::UserClose() {
    Close();
}

void CWindow::UserZoom(WindowPartCode part) {
    Zoom(part);
}

// --- Events

void CWindow::DispatchClick(EventRecord* event) {
    Prepare();
    // Changed in the caller's record, which holds window coordinates from here on.
    event->where = ToLocal(event->where);
    CView::DispatchClick(event);
}

bool CWindow::DispatchDrag(EventRecord* event, Point where) {
    Prepare();
    // Only the separate point is converted; the event record is passed on as it came.
    return CView::DispatchDrag(event, ToLocal(where));
}

void CWindow::DispatchCursor(Point where, RgnHandle mouseRgn) {
    Rect content;
    GetBounds(&content);
    // The region starts as the whole content in global coordinates, although the point passed
    // along with it is local.
    RectRgn(mouseRgn, &content);
    CView::DispatchCursor(ToLocal(where), mouseRgn);
}

// --- Scripting

namespace {

// The window's properties and the type of each one's value.
struct WindowProperty {
    DescType code;
    DescType type;
};
// A property code found here gets a token bound to this window with the type listed. Other codes,
// such as 'pidx' and 'pnam', are left to the base class.
constexpr WindowProperty kWindowProperties[] = {
    {'hclb', typeBoolean}, {'imod', typeBoolean}, {'isfl', typeBoolean}, {'iszm', typeBoolean},
    {'pmod', typeBoolean}, {'prsz', typeBoolean}, {'ptit', typeBoolean}, {'pvis', typeBoolean},
    {'pzum', typeBoolean}, {'pbnd', typeQDRectangle}, {'ppos', typeQDPoint}, {'sele', 'obj '},
};

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

} // namespace

void CWindow::AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass,
                           DescType keyForm, const AEDesc* keyData, AEDesc* token, long refCon) {
    if (desiredClass == typeProperty) {
        DescType code = GetProperty(keyData);
        for (const WindowProperty& property : kWindowProperties) {
            if (property.code != code) continue;
            (new CProperty(this, code, property.type))->MakeToken(token);
            return;
        }
    }
    CAppleEventObject::AccessObject(desiredClass, container, containerClass, keyForm, keyData, token, refCon);
}

void CWindow::DoAppleEvent(CAppleEvent* event, AEDesc* result) {
    if (event->GetEventClass() == kAECoreSuite && event->GetEventID() == kAEClose) {
        DoCloseEvent(event, result);
        return;
    }
    // Getting the window itself gives a reference to it, not its contents.
    if (event->GetEventClass() == kAECoreSuite && event->GetEventID() == kAEGetData) {
        MakeSelfSpecifier(result);
        return;
    }
    CAppleEventObject::DoAppleEvent(event, result);
}

void CWindow::DoCloseEvent(CAppleEvent* event, AEDesc* result) {
    CDirector* director = GetDirector();
    // FailEvent has to leave by an exception, as the director is used straight after it.
    if (!director) FailEvent();
    director->DoCloseEvent(event, result);
}

void CWindow::DoCloneEvent(CAppleEvent* event, AEDesc* result) {
    CDirector* director = GetDirector();
    if (!director) FailEvent();
    director->CloneWindow(this, event, result);
}

void CWindow::DoCountElementsEvent(CAppleEvent*, AEDesc*) { FailEvent(); }

void CWindow::DoDeleteEvent(CAppleEvent*, AEDesc*) { FailEvent(); }

bool CWindow::HasTitleBar() const {
    Rect bar{};
    // A window without a title bar gives an error or an empty region, and both count as none.
    return GetWindowBounds(fMacWindow, kWindowTitleBarRgn, &bar) == noErr && !EmptyRect(&bar);
}

bool CWindow::IsZoomedOut() const {
    Rect content, standard;
    GetBounds(&content);
    // The real bounds are compared, since fZoomState records the last direction and not whether
    // the window still fills its standard state.
    return GetWindowStandardState(fMacWindow, &standard) == noErr && SameRect(content, standard);
}

void CWindow::DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) {
    Rect content;
    GetBounds(&content);
    switch (property) {
    case 'ppos': {
        // The position is the corner of the content, as it is for Move, so a value read here can
        // be set again unchanged.
        Point topLeft{content.top, content.left};
        CreateDesc(typeQDPoint, &topLeft, sizeof topLeft, result);
        return;
    }
    case 'pbnd':
        CreateDesc(typeQDRectangle, &content, sizeof content, result);
        return;
    case 'hclb': CreateBooleanDesc(TestWindowAttributes(kWindowCloseBoxAttribute, true), result); return;
    case 'isfl': CreateBooleanDesc(IsFloating(), result); return;
    case 'pmod': CreateBooleanDesc(IsModal(), result); return;
    case 'prsz': CreateBooleanDesc(TestWindowAttributes(kWindowResizableAttribute, true), result); return;
    // Full zoom is made of a horizontal and a vertical bit. One of them is enough here, while Zoom
    // asks for both.
    case 'iszm': CreateBooleanDesc(TestWindowAttributes(kWindowFullZoomAttribute, false), result); return;
    case 'ptit': CreateBooleanDesc(HasTitleBar(), result); return;
    case 'pvis': CreateBooleanDesc(IsVisible(), result); return;
    case 'pzum': CreateBooleanDesc(IsZoomedOut(), result); return;
    case 'sele': {
        CAppleEventObject* selection = GetSelection();
        // An empty selection is an error for the script, not an empty reference.
        if (!selection) Fail(errAENoUserSelection);
        selection->MakeSelfSpecifier(result);
        return;
    }
    default:
        CAppleEventObject::DoPropertyGetDataEvent(property, requestedType, result);
    }
}

void CWindow::DoPropertySetDataEvent(DescType property, const AEDesc* data) {
    switch (property) {
    case 'pbnd': {
        Rect bounds;
        GetDescRect(data, &bounds);
        // The move comes first and is taken as given. The size passes through ChangeSize and its
        // limits, so bounds 50 wide come out 100 wide when that is the minimum.
        Move(bounds.left, bounds.top);
        ChangeSize(short(bounds.right - bounds.left), short(bounds.bottom - bounds.top));
        return;
    }
    case 'ppos': {
        Point where;
        GetDescPoint(data, &where);
        Move(where.h, where.v);
        return;
    }
    case 'pidx':
        if (!fDesktop || !fDesktop->SetIndex(this, GetDescLong(data))) FailEvent();
        return;
    case 'pnam':
        RenameFromScript(data);
        return;
    case 'pvis':
        // A script may neither show nor hide a modal window, so this is refused before the value
        // is read.
        if (IsModal()) FailEvent();
        if (GetDescBoolean(data))
            Show();
        else
            Hide();
        return;
    case 'pzum':
        // The script names the direction, so Zoom does not turn round the last one: true zooms out
        // and false zooms in.
        Zoom(GetDescBoolean(data) ? inZoomOut : inZoomIn);
        return;
    case 'sele':
        SetSelectionFromScript(data);
        return;
    default:
        CAppleEventObject::DoPropertySetDataEvent(property, data);
    }
}

void CWindow::RenameFromScript(const AEDesc* data) {
    CDirector* director = GetDirector();
    if (!director) FailEvent();
    // A Pascal string: a length byte and up to 255 characters, which is why the limit is one less
    // than the buffer.
    Str255 name{};
    GetDescString(data, name, 255);
    // The new name goes to the director, not straight to SetTitle.
    director->ChangeName(TCFString(name));
}

void CWindow::SetSelectionFromScript(const AEDesc* data) {
    AEDesc token{typeNull, nullptr};
    Resolve(data, &token);
    // The token is disposed of on both ways out, and the failure is passed on to the script.
    try {
        CAppleEventObject* object = TokenToPtr(&token);
        if (!object) FailEvent();
        object->BecomeSelection();
    } catch (...) {
        DisposeToken(&token);
        throw;
    }
    DisposeToken(&token);
}

CAppleEventObject* CWindow::GetSelection() {
    CDirector* director = GetDirector();
    auto* gopher = director ? dynamic_cast<CAppleEventObject*>(director->GetGopher()) : nullptr;
    // The window may be the gopher itself. Asking it for its selection could lead back here
    // without end, so that case counts as no selection.
    if (!gopher || gopher == this) return nullptr;
    return gopher->GetSelection();
}

CAppleEventObject* CWindow::GetContainer() {
    // Windows sit directly under the application, which ends the chain of containers in a
    // reference to one.
    return GetApplicationObject();
}
