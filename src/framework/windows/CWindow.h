// The framework's window: a view around one system window, supervised by its
// director. The system window has kind 1001 and this object as its reference
// constant, so events that name the system window find it. The desktop keeps
// the windows in order; a window adds itself to it when made and leaves it
// when deleted.
//
// Every window is also a scriptable object of class 'cwin', an element of the
// application: scripts read and set its bounds, position, visibility, zoom
// and order, and close it.
//
// A window lists the check boxes and radio buttons inside it, so that turning
// one radio button on turns the others off.
#pragma once

#include "carbon/events/CarbonEvents.h"
#include "carbon/windows/HelpTags.h"
#include "carbon/windows/MacWindows.h"
#include "src/framework/controls/CGroupButtonEnclosure.h"
#include "src/framework/scripting/CAppleEventObject.h"
#include "src/framework/views/CView.h"
#include "src/hiview/events/CWindowDeactivator.h"

class CDesktop;
class CDirector;

class CWindow : public CView, public CAppleEventObject, public CGroupButtonEnclosure {
public:
    static constexpr SInt16 kFrameworkWindowKind = 1001;
    static constexpr DescType kWindowClass = 'cwin';

    // A window wants clicks.
    CWindow();
    // A window from 'WIND' templateID, on the desktop, supervised by the
    // director; without a director nothing is made. A template marked visible
    // is selected once set up.
    CWindow(short templateID, bool floating, CDirector* director);
    // Hides a visible window, leaves the desktop, lets go of its director's
    // reference and disposes of the system window.
    ~CWindow() override;

    // Wraps an existing system window, which the window then owns, and joins
    // the desktop.
    // A new invisible system window of the definition id at bounds (global),
    // selected when visible.
    virtual void INewWindow(Rect* bounds, bool visible, short procID, bool floating, bool hasCloseBox,
                            CDesktop* desktop, CDirector* director);
    virtual void IWindowFromRef(WindowRef macWindow, bool floating, CDesktop* desktop, CDirector* director);

    // The framework window of a system window; null for any other window.
    static CWindow* FromMacWindow(WindowRef macWindow);

    // Through the desktop, when the visibility changes.
    void Show() override;
    void Hide() override;
    // Shows or hides the system window; the view's flag follows.
    virtual void ShowOrHide(bool show);
    // Highlights the window and tells the director; a window with a sheet
    // attached stays inactive.
    void Activate() override;
    void Deactivate() override;
    // To the front (through the desktop); the window counts as shown. A
    // floating window is shown but not activated: it becomes active with the
    // desktop or when it is shown.
    virtual void Select();
    // Across the application's suspension: a visible window waits off the
    // screen and comes back to the same global place; a hidden one stays
    // hidden.
    virtual void HideSuspend();
    virtual void ShowResume();
    // A floating window waits off the screen while hidden and is shown again
    // where it stood, or the first time at its show location.
    virtual void ShowFloat();
    virtual void HideFloat();
    virtual void SetShowFloatLoc(Point where);
    // 1000 pixels beyond the desktop's bottom-right corner.
    virtual void MoveOffScreen();
    // Redraws the invalid area at once.
    virtual void Update();
    // Erases what is to be redrawn (unless the window erases nothing) and
    // draws the panes over it.
    virtual void DrawContent();
    // The rectangle, or with none the whole port, in the background.
    virtual void DrawBackground(const Rect* area);
    virtual void DrawBackgroundSelf(const Rect& area);
    // What the panes pass up: the area in the background.
    void EraseBackgroundLongRect(LongRect* area) override;
    // The theme's background with an appearance background, else the colours
    // of the moment again.
    void EstablishBackgroundColors() override;
    bool GetAutoErase() const { return fAutoErase; }
    void SetAutoErase(bool erase) { fAutoErase = erase; }
    bool GetHasAppearanceBackground() const { return fHasAppearanceBackground; }
    void SetHasAppearanceBackground(bool has) { fHasAppearanceBackground = has; }
    void SetDialogBackground(bool dialog) { fDialogBackground = dialog; }
    // The window's port made current, its content's top-left at 0,0.
    void Prepare() override;
    // The frame reaches a pixel beyond the port on every side; the interior
    // and the aperture are the port.
    void GetFrame(LongRect* frame) const override;
    void GetInterior(LongRect* interior) const override;
    void GetAperture(LongRect* aperture) const override;
    void FrameToGlobalR(const LongRect* frameRect, Rect* globalRect) override;
    // A global point in the content.
    bool Contains(Point where) const override;
    virtual bool IsFloating() const { return fFloating; }
    virtual bool IsModal() const { return fModal; }
    virtual void SetModal(bool modal) { fModal = modal; }
    // A window that belongs to a parent window as its sheet.
    virtual bool IsSheet() const;
    // A sheet shown on its parent takes the parent's close box while it is
    // up; hiding it gives the box back.
    virtual void ShowSheetWindow();
    virtual void HideSheetWindow();
    virtual bool IsColor() const { return fColor; }
    virtual bool IsCompositing() const;
    virtual bool IsNibWindow() const { return false; }

    // --- Help tags
    // The system asks a window for its tag through this callback; only the
    // framework's windows answer.
    static OSStatus CWindowTooltipCallback(WindowRef window, Point globalMouse, HMContentRequest request,
                                           HMContentProvidedType* provided, HMHelpContentRec* content);
    // The pane under the point names the tag, then the chain of command may
    // change it; disposing releases the texts handed out.
    virtual OSStatus HandleHMContentRequest(Point globalMouse, HMContentRequest request,
                                            HMContentProvidedType* provided, HMHelpContentRec* content);
    virtual CWindow* GetSheetWindowParent() const { return fSheetParent; }
    virtual void SetSheetWindowParent(CWindow* parent) { fSheetParent = parent; }
    virtual WindowRef GetMacWindow() const { return fMacWindow; }
    // The content rectangle, global.
    virtual void GetBounds(Rect* bounds) const;
    // Content size limits: top the minimum height, left the minimum width,
    // bottom the maximum height, right the maximum width. A new window may be
    // from 100 x 100 to the size of the desktop. The standard state of a
    // resizable window is kept within the maximum.
    virtual void SetSizeRect(const Rect* sizeRect);
    void GetSizeRect(Rect* sizeRect) const { *sizeRect = fSizeRect; }
    // The global content rectangle the window zooms out to.
    virtual void SetStdState(const Rect* stdState);
    // The maximum size, height then width.
    virtual Point GetWindowIdealSize() const;
    // The content's top-left to a global place, without activating; the zoom
    // states move along.
    virtual void Move(short h, short v);
    // Within the size limits, with an update.
    virtual void ChangeSize(short width, short height);
    virtual void Drag(EventRecord* event);
    // Through the grow box, within the size limits.
    virtual void Resize(EventRecord* event);
    // Part 0 zooms to the other state. Zooming out remembers the bounds;
    // zooming in without the zoom attributes returns to them.
    virtual void Zoom(WindowPartCode part);
    // The bounds of the moment become those zooming in returns to.
    virtual void UpdateZoomBounds();
    WindowPartCode GetZoomState() const { return fZoomState; }
    // Hides a window that hides on close; otherwise the director closes it.
    virtual void Close();
    // With all, whether every given attribute is set; otherwise whether any is.
    virtual bool TestWindowAttributes(WindowAttributes attributes, bool all) const;
    // Platform errors are thrown.
    virtual void ChangeWindowAttributes(WindowAttributes setThese, WindowAttributes clearThese);
    virtual WindowClass GetWindowClass() const;
    // The system window's title; platform errors are thrown.
    virtual void SetTitle(const TCFString& title);
    virtual TCFString GetTitle() const;
    virtual bool IsDrawerWindow() const;
    // The supervisor, when it is a director.
    CDirector* GetDirector() const;

    // --- The window's place and size kept in the preferences under these
    // keys; an empty key (the default) keeps nothing.
    void SetWindowPositionPrefsPropertyName(TCFString key) { fPositionPrefsKey = key; }
    void SetWindowSizePrefsPropertyName(TCFString key) { fSizePrefsKey = key; }
    // Moves and sizes the window as kept, then keeps its drag region at least
    // partly on the screen, and cascades it when another window of its class
    // stands at the same place. A failure to read leaves it as it is. The
    // flag is the caller's and changes nothing here.
    virtual void RestoreWindowStateFromPreferences(bool flag);

    // Whether the click that activates the window also acts on it.
    bool GetActClick() const { return fActClick; }
    void SetActClick(bool acts) { fActClick = acts; }
    // The close box hides the window instead of closing it.
    void SetHideOnClose(bool hide) { fHideOnClose = hide; }

    // What the desktop calls for the parts of a click.
    virtual void UserDrag(EventRecord* event);
    virtual void UserResize(EventRecord* event);
    virtual void UserClose();
    virtual void UserZoom(WindowPartCode part);
    // The event's place is made local to the content in place.
    void DispatchClick(EventRecord* event) override;
    // True when the click started a drag.
    bool DispatchDrag(EventRecord* event, Point where) override;
    // where is global; the region becomes the content's.
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;

    // --- Scripting
    // A close goes to the director; a get-data of the window itself answers
    // its specifier.
    void DoAppleEvent(CAppleEvent* event, AEDesc* result) override;
    virtual void DoCloseEvent(CAppleEvent* event, AEDesc* result);
    // The director's CloneWindow.
    void DoCloneEvent(CAppleEvent* event, AEDesc* result) override;
    // A window has no countable elements and is not deleted by script.
    void DoCountElementsEvent(CAppleEvent* event, AEDesc* result) override;
    void DoDeleteEvent(CAppleEvent* event, AEDesc* result) override;
    void DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) override;
    // A modal window's visibility cannot be set.
    void DoPropertySetDataEvent(DescType property, const AEDesc* data) override;
    // The selection of the director's gopher when that is another
    // scriptable object.
    CAppleEventObject* GetSelection() override;
    // The application's object.
    CAppleEventObject* GetContainer() override;
    DescType GetClassID() override { return kWindowClass; }
    DescType GetDefaultType() override { return 'obj '; }
    TCFString GetElementName() override { return GetTitle(); }
    // The window's own properties, each a property object of its type.
    void AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType keyForm,
                      const AEDesc* keyData, AEDesc* token, long refCon) override;

protected:
    static constexpr Point kNoLocation{32767, 32767};

    // The system window from a template or from a definition id: in front of
    // every window when floating, behind them otherwise. -108 when it cannot
    // be made.
    virtual void MakeMacWindow(short templateID);
    virtual void MakeNewMacWindow(Rect* bounds, short procID, bool hasCloseBox);

    // Makes the window the framework's, sets its size limits, joins the
    // desktop, lets it grow live and installs its Carbon event handlers.
    virtual void IWindowX();
    // The system's events for the window; none lets an exception out.
    static OSStatus HandleCarbonEvent(EventHandlerCallRef callRef, EventRef event, void* window);
    // Drawing, then the system's own handling.
    OSStatus HandleCarbonUpdate();
    OSStatus HandleCarbonDrawContent();
    // The panes follow the size; a window that changed size draws at once.
    OSStatus HandleCarbonBoundsChanged(EventRef event);
    // The application comes back or the window is selected and activated;
    // the application goes behind or the window is deactivated. Not again
    // from within itself.
    OSStatus HandleCarbonActivate();
    OSStatus HandleCarbonDeactivate();
    // The Window menu's Zoom: to the other state, as the zoom box does.
    OSStatus HandleCarbonZoom();
    // Back onto the screen when the screens change.
    OSStatus HandleCarbonWindowConstrain();
    // Up the chain of command; a failure is shown and answered.
    OSStatus HandleCarbonProcessCommand(EventHandlerCallRef callRef, EventRef event);
    OSStatus AnswerDimensions(EventRef event, Point dimensions);
    // Whether the window waits off the screen, hidden at suspend or a hidden
    // floating window, and where it comes back to (global content top-left).
    bool WaitsOffScreen(Point* comesBackTo) const;
    void SaveWindowStateToPreferences();
    Point ToLocal(Point global) const;
    // The content's top-left, global.
    Point TopLeft() const;
    // The panes follow a change of the content's size.
    void AdjustSubviews(short heightChange, short widthChange);
    // Back to the remembered bounds, hidden while it moves.
    void RestoreUnzoomedBounds();
    // Whether the system window has a title bar.
    bool HasTitleBar() const;
    // Whether the content stands exactly in the standard state.
    bool IsZoomedOut() const;
    void SetSelectionFromScript(const AEDesc* data);
    void RenameFromScript(const AEDesc* data);

    WindowRef fMacWindow = nullptr;
    short fProcID = 0;
    bool fColor = true;
    bool fParentHadCloseBox = false;
    CDesktop* fDesktop = nullptr;
    CWindow* fSheetParent = nullptr;
    bool fFloating = false;
    bool fModal = false;
    bool fActClick = false;
    bool fHideOnClose = false;
    Rect fSizeRect{};
    Point fSuspendLocation = kNoLocation;
    Point fShowFloatLocation{40, 40};
    WindowPartCode fZoomState = inZoomIn;
    Rect fUnzoomedBounds{};
    EventHandlerRef fCarbonHandler = nullptr;
    bool fAutoErase = true;
    bool fDialogBackground = false;
    bool fHasAppearanceBackground = false;
    bool fInActivateHandler = false;
    bool fInDeactivateHandler = false;
    // While zooming, the bounds it changes are not those to zoom back to.
    bool fZooming = false;
    TCFString fPositionPrefsKey;
    TCFString fSizePrefsKey;
    // Disables the window's drawers while it is inactive.
    CWindowDeactivator fDeactivator;
};
