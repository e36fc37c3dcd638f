// The framework's window: a view around one system window, supervised by its
// director. The system window has kind 1001 and this object as its reference
// constant, so events that name the system window find it. The desktop keeps
// the windows in order; a window adds itself to it when made and leaves it
// when deleted.
#pragma once

#include "carbon/windows/MacWindows.h"
#include "src/framework/CView.h"

class CDesktop;
class CDirector;

class CWindow : public CView {
public:
    static constexpr SInt16 kFrameworkWindowKind = 1001;

    // A window wants clicks.
    CWindow();
    // Hides a visible window, leaves the desktop, lets go of its director's
    // reference and disposes of the system window.
    ~CWindow() override;

    // Wraps an existing system window, which the window then owns, and joins
    // the desktop.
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
    // To the front (through the desktop); the window counts as shown.
    virtual void Select();
    // Redraws the invalid area at once.
    virtual void Update();
    // Erases what is to be redrawn; subclasses draw over it.
    virtual void DrawContent();
    // The window's port made current, its content's top-left at 0,0.
    void Prepare() override;
    // A global point in the content.
    bool Contains(Point where) const override;
    virtual bool IsFloating() const { return fFloating; }
    virtual bool IsModal() const { return fModal; }
    virtual void SetModal(bool modal) { fModal = modal; }
    // A window that belongs to a parent window as its sheet.
    virtual bool IsSheet() const;
    virtual CWindow* GetSheetWindowParent() const { return fSheetParent; }
    virtual void SetSheetWindowParent(CWindow* parent) { fSheetParent = parent; }
    virtual WindowRef GetMacWindow() const { return fMacWindow; }
    // The content rectangle, global.
    virtual void GetBounds(Rect* bounds) const;
    // The supervisor, when it is a director.
    CDirector* GetDirector() const;

    // Whether the click that activates the window also acts on it.
    bool GetActClick() const { return fActClick; }
    void SetActClick(bool acts) { fActClick = acts; }
    // The close box hides the window instead of closing it.
    void SetHideOnClose(bool hide) { fHideOnClose = hide; }

    // What the desktop calls for the parts of a click.
    virtual void UserDrag(EventRecord* event);
    // Within 100 x 100 and the desktop's size.
    virtual void UserResize(EventRecord* event);
    // Hides a window that hides on close; otherwise the director closes it.
    virtual void UserClose();
    virtual void UserZoom(WindowPartCode part);
    // The event's place is made local to the content in place.
    void DispatchClick(EventRecord* event) override;
    // True when the click started a drag.
    bool DispatchDrag(EventRecord* event, Point where) override;
    // where is global; the region becomes the content's.
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;

protected:
    Point ToLocal(Point global) const;

    WindowRef fMacWindow = nullptr;
    CDesktop* fDesktop = nullptr;
    CWindow* fSheetParent = nullptr;
    bool fFloating = false;
    bool fModal = false;
    bool fActClick = false;
    bool fHideOnClose = false;
};
