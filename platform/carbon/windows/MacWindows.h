// The Window Manager: an in-memory model of the program's windows on the
// virtual screen. Each window has a class, attributes, a kind and a reference
// constant, a place in one front-to-back order, a content rectangle in global
// coordinates and a port whose pixels (32-bit ARGB, Cairo) are its backing
// store in local coordinates (the content's top-left is 0,0). The front
// visible window that is not floating is the active one: whenever that
// changes, a deactivate event for the old and an activate event for the new
// are posted. Invalidating part of a visible window posts one update event
// for it; BeginUpdate takes the update region into the port's visible region
// and clears it. Windows stand in event messages as 32-bit numbers
// (GetWindowEventMessage). The Carbon events each window's handlers are sent
// are in WindowEvents.h. Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/windows/WindowRefs.h"
#include "corefoundation/CFString.h"

struct FSSpec;

using WindowClass = UInt32;
using WindowAttributes = UInt32;
using WindowPartCode = SInt16;
using WindowRegionCode = UInt16;
using SRefCon = long;

enum : WindowClass {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kHelpWindowClass = 10,
    kSheetWindowClass = 11,
    kToolbarWindowClass = 12,
    kPlainWindowClass = 13,
    kOverlayWindowClass = 14,
    kSheetAlertWindowClass = 15,
    kAltPlainWindowClass = 16,
    kDrawerWindowClass = 20,
};

enum : WindowAttributes {
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = 1 << 0,
    kWindowHorizontalZoomAttribute = 1 << 1,
    kWindowVerticalZoomAttribute = 1 << 2,
    kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
    kWindowCollapseBoxAttribute = 1 << 3,
    kWindowResizableAttribute = 1 << 4,
    kWindowSideTitlebarAttribute = 1 << 5,
    kWindowNoUpdatesAttribute = 1 << 16,
    kWindowNoActivatesAttribute = 1 << 17,
    kWindowCompositingAttribute = 1 << 19,
    kWindowStandardHandlerAttribute = 1 << 25,
    // Growing the window follows the mouse with the window itself, each step
    // a change of its bounds, instead of an outline sized at the end.
    kWindowLiveResizeAttribute = 1 << 28,
    kWindowStandardDocumentAttributes = kWindowCloseBoxAttribute | kWindowFullZoomAttribute |
                                        kWindowCollapseBoxAttribute | kWindowResizableAttribute,
    kWindowStandardFloatingAttributes = kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute,
};

// What FindWindow finds under a point.
enum : WindowPartCode {
    inNoWindow = 0,
    inDesk = 0,
    inMenuBar = 1,
    inSysWindow = 2,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8,
};

// Window kinds: negative kinds are the system's windows.
enum : SInt16 {
    kDialogWindowKind = 2,
    kApplicationWindowKind = 8,
};

enum : WindowRegionCode {
    kWindowTitleBarRgn = 0,
    kWindowTitleTextRgn = 1,
    kWindowCloseBoxRgn = 2,
    kWindowZoomBoxRgn = 3,
    kWindowDragRgn = 5,
    kWindowGrowRgn = 6,
    kWindowCollapseBoxRgn = 7,
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
    kWindowUpdateRgn = 34,
    kWindowGlobalPortRgn = 40,
};

inline constexpr OSStatus errInvalidWindowRef = -5600;
inline constexpr OSStatus errUnsupportedWindowAttributesForClass = -5601;
inline constexpr OSStatus errWindowDoesNotHaveProxy = -5602;
inline constexpr OSStatus errInvalidWindowPtr = -5600;

// The window is made invisible, behind every other window. contentBounds is
// global.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow);
void DisposeWindow(WindowRef window);

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setTheseAttributes,
                                WindowAttributes clearTheseAttributes);
SInt16 GetWindowKind(WindowRef window);
void SetWindowKind(WindowRef window, SInt16 kind);
SRefCon GetWRefCon(WindowRef window);
void SetWRefCon(WindowRef window, SRefCon data);
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
// A new reference (an empty string for an untitled window).
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);
// The mark of a window whose document has unsaved changes.
OSStatus SetWindowModified(WindowRef window, Boolean modified);
Boolean IsWindowModified(WindowRef window);
// The proxy icon of a document window: the document's file, shown in the
// title area (on the display, the window's icon is the file's).
// errWindowDoesNotHaveProxy when there is none.
OSStatus SetWindowProxyFSSpec(WindowRef window, const FSSpec* inFile);
OSStatus GetWindowProxyFSSpec(WindowRef window, FSSpec* outFile);
OSStatus RemoveWindowProxy(WindowRef window);

// Order. FrontWindow is the front visible window (Sheets.h declares it);
// GetNextWindow the next window behind, visible or not; GetWindowList the
// frontmost, visible or not.
WindowRef FrontNonFloatingWindow();
WindowRef GetWindowList();
WindowRef GetNextWindow(WindowRef window);
// Brings the window to the front, shows nothing.
void BringToFront(WindowRef window);
// Behind behindWindow; null sends it to the back.
void SendBehind(WindowRef window, WindowRef behindWindow);
// Brings it to the front and makes it the active window.
void SelectWindow(WindowRef window);
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
// ShowHide keeps the window's place; ShowWindow and HideWindow do too, and
// the active window changes when the front one does.
void ShowHide(WindowRef window, Boolean showFlag);
Boolean IsWindowActive(WindowRef window);
void HiliteWindow(WindowRef window, Boolean fHilite);
Boolean IsWindowHilited(WindowRef window);
// Collapsing sends the window to the Dock: it leaves the screen (invisible,
// never active) until expanded, when it shows again where it was.
OSStatus CollapseWindow(WindowRef window, Boolean collapse);
Boolean IsWindowCollapsed(WindowRef window);
Boolean IsValidWindowPtr(WindowRef window);

// Where things are. A window's title bar is 22 pixels above its content
// (16 for floating and utility windows; none for plain, alert, modal, sheet
// and drawer windows); in it the close box covers 7..19 from the left and the
// zoom box 47..59, each 3..19 from the bar's top; a resizable window's grow
// box is the content's bottom-right 15 by 15 pixels. Points above the menu
// bar's height are in the menu bar; a system window (negative kind) answers
// inSysWindow; no window, inDesk with a null window.
WindowPartCode FindWindow(Point thePoint, WindowRef* window);
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds);
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* globalBounds);
void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front);
void SizeWindow(WindowRef window, short w, short h, Boolean fUpdate);
// Toggles between the user and the standard state (zoomed fills the screen
// below the menu bar unless a standard state was set); partCode inZoomOut
// zooms out, keeping the bounds as the user state unless the window stands in
// its standard state already, inZoomIn back to the user state.
void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front);
Boolean IsWindowInStandardState(WindowRef window, Point* idealSize, Rect* idealStandardState);
// The zoom states, global content rectangles.
OSStatus SetWindowStandardState(WindowRef window, const Rect* inStdState);
OSStatus GetWindowStandardState(WindowRef window, Rect* outStdState);
OSStatus SetWindowUserState(WindowRef window, const Rect* inUserState);
OSStatus GetWindowUserState(WindowRef window, Rect* outUserState);

// Following the mouse. Headless the button comes up at once after a click,
// so these move, size or confirm only along a drag the presenter holds
// (HeadlessPresenter::Drag); each then lets the button go at the drag's end.
// DragWindow moves the window by the drag, its title bar kept within
// limitRect (null: the screen), and leaves the order alone: selecting is the
// caller's choice. ResizeWindow sizes it by the drag within the minimum
// (top-left) and maximum (bottom-right) of sizeConstraints and answers
// whether the size changed. It and GrowWindow also keep within the minimum
// and maximum sizes the window's handlers answer (kEventWindowGetMinimumSize,
// kEventWindowGetMaximumSize). TrackGoAway and TrackBox answer whether the
// button came up inside the box.
void DragWindow(WindowRef window, Point startPt, const Rect* boundsRect);
Boolean ResizeWindow(WindowRef window, Point startPoint, const Rect* sizeConstraints, Rect* newContentRect);
// GrowWindow follows the same drag: it answers the new content size (height
// in the high word, width in the low) within the minimum (top-left) and
// maximum (bottom-right) of bBox, or 0 when the size would not change. It
// sizes nothing, but for a window with kWindowLiveResizeAttribute, which it
// sizes along the drag; the answer is then the size the window has.
long GrowWindow(WindowRef window, Point startPt, const Rect* bBox);
Boolean TrackGoAway(WindowRef window, Point thePt);
Boolean TrackBox(WindowRef window, Point thePt, WindowPartCode partCode);
// The mouse's next change while the button is down, in the local coordinates
// of port (null: the current port). Along a held drag the mouse moves to the
// drag's end (dragged), then the button comes up there (up, the mouse-up
// taken from the queue); without a drag the button is up where the mouse is.
using MouseTrackingResult = UInt16;
enum : MouseTrackingResult {
    kMouseTrackingMouseDown = 1,
    kMouseTrackingMouseUp = 2,
    kMouseTrackingMouseDragged = 5,
};
OSStatus TrackMouseLocation(GrafPtr port, Point* outPt, MouseTrackingResult* outResult);
// The same with a time-out in seconds (negative: none) and the modifiers. The
// button held with nothing queued waits out the time-out (a virtual clock is
// advanced by it) and answers timed out; without a time-out it answers up, as
// TrackMouseLocation does. With kTrackMouseLocationOptionDontConsumeMouseUp
// a mouse-up answered stays in the queue.
enum : MouseTrackingResult {
    kMouseTrackingTimedOut = 7,
};
enum : UInt32 {
    kTrackMouseLocationOptionDontConsumeMouseUp = 1 << 0,
};
using EventTimeout = double;
OSStatus TrackMouseLocationWithOptions(GrafPtr inPort, UInt32 inOptions, EventTimeout inTimeout, Point* outPt,
                                       UInt32* outModifiers, MouseTrackingResult* outResult);

using WindowConstrainOptions = UInt32;
enum : WindowConstrainOptions {
    kWindowConstrainMayResize = 1 << 0,
    kWindowConstrainMoveRegardlessOfFit = 1 << 1,
    kWindowConstrainAllowPartial = 1 << 2,
    kWindowConstrainCalcOnly = 1 << 3,
    kWindowConstrainStandardOptions = kWindowConstrainMoveRegardlessOfFit,
};
// Moves the window so that its region (title bar, drag region, structure,
// ...) lies within the screen: inScreenRect, or with none the window
// positioning bounds of the screen that shows the most of the window (the
// main screen when none does). A region that does not fit is moved only with
// kWindowConstrainMoveRegardlessOfFit (to the screen's top-left) or, with
// kWindowConstrainMayResize, made to fit by shrinking the content first. With
// kWindowConstrainAllowPartial a region that shows at least partly on the
// screen stays where it is. kWindowConstrainCalcOnly moves nothing.
// outStructure, when given, receives the structure where the window stands
// (or would stand).
OSStatus ConstrainWindowToScreen(WindowRef window, WindowRegionCode regionCode, WindowConstrainOptions options,
                                 const Rect* inScreenRect, Rect* outStructure);

using WindowPositionMethod = UInt32;
enum : WindowPositionMethod {
    kWindowCenterOnMainScreen = 1,
    kWindowCenterOnParentWindow = 2,
    kWindowCenterOnParentWindowScreen = 3,
    kWindowCascadeOnMainScreen = 4,
    kWindowCascadeOnParentWindow = 5,
    kWindowCascadeOnParentWindowScreen = 6,
    kWindowAlertPositionOnMainScreen = 7,
    kWindowAlertPositionOnParentWindow = 8,
    kWindowAlertPositionOnParentWindowScreen = 9,
};
// Centred, cascaded 20 pixels below and right of the parent (or of the
// screen's top-left below the menu bar), or in the alert position (centred
// across, a third of the free height down). There is one screen, so a
// parent's screen is the main screen. -50 for an unknown method.
OSStatus RepositionWindow(WindowRef window, WindowRef parentWindow, WindowPositionMethod method);

// The desktop: the screen below the menu bar. Owned by the platform.
RgnHandle GetGrayRgn();
// Coordinates of the current port: a window's port is local to its content's
// top-left, any other port is global.
void GetMouse(Point* mouseLoc);
void GlobalToLocal(Point* pt);
void LocalToGlobal(Point* pt);
Rect* GetWindowPortBounds(WindowRef window, Rect* bounds);

// The port and its updates.
CGrafPtr GetWindowPort(WindowRef window);
void SetPortWindowPort(WindowRef window);
WindowRef GetWindowFromPort(CGrafPtr port);
OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
OSStatus InvalWindowRgn(WindowRef window, RgnHandle region);
OSStatus ValidWindowRect(WindowRef window, const Rect* bounds);
// Copies the update region (global coordinates, as the platform answers it).
OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn);
void BeginUpdate(WindowRef window);
void EndUpdate(WindowRef window);

// Windows in the messages of activate and update events.
UInt32 GetWindowEventMessage(WindowRef window);
// Null for a number no window has now.
WindowRef GetWindowFromEventMessage(UInt32 message);
