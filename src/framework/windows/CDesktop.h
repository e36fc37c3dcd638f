// The root view of all windows. It keeps two lists, front first: the ordinary
// windows (documents, dialogs, sheets) and the floating ones; it decides which
// window is the active one and keeps the system's window order to its rules
// (floating windows above ordinary ones, modal windows above the rest, a sheet
// next to its parent); it routes mouse-downs to the part of the window hit and
// sets the cursor and the region within which the cursor keeps its shape.
//
// A framework window has kind 1001 and its CWindow as reference constant; a
// system window is one of negative kind.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/graphics/LongRect.h"
#include "src/framework/views/CView.h"

class CWindow;
using CPtrArray_CWindow = TOwningPtrArray<CWindow>;

class CDesktop : public CView {
public:
    using WindowAction = void (*)(CWindow* window, void* data);
    using WindowTest = bool (*)(CWindow* window, void* data);

    // Visible, active and wanting clicks from the start, with a port of its
    // own on the screen.
    CDesktop();
    // Deletes the windows still listed, then its port.
    ~CDesktop() override;

    // A floating window goes to the front of its list, any other to the back.
    virtual void AddWind(CWindow* window);
    // Hides a visible window first.
    virtual void RemoveWind(CWindow* window);
    virtual void SelectWind(CWindow* window);
    virtual void ShowWind(CWindow* window);
    virtual void HideWind(CWindow* window);
    // Selects the window first (its sheet, when it has one) unless it is in
    // front already or Command is held; then the system drags it.
    virtual void DragWind(CWindow* window, EventRecord* event);
    // Every window with something to redraw.
    virtual void UpdateWindows();

    // --- The ordinary windows; indexes from 1.
    // The active window; null when none is visible.
    virtual CWindow* GetTopWindow() const { return fTopWindow; }
    // The first sheet of the list.
    virtual CWindow* GetTopSheetWindow() const;
    // The first sheet of the list whose parent is window.
    virtual CWindow* GetWindowSheetWindow(CWindow* window) const;
    // The last of the modal windows, not sheets, that lead the list; null
    // when the front window is not one. visible: whether any of them is.
    virtual CWindow* GetLastModal(bool* visible) const;
    virtual CWindow* NthWindow(long index) const;
    // 0 when absent.
    virtual long GetWindowIndex(CWindow* window) const;
    virtual long GetNumWindows() const;
    virtual void DoForEachWindow(WindowAction action, void* data);
    virtual CWindow* FirstSuccessWindow(WindowTest test, void* data);
    // Moves the window to the index; false when a modal window is there and
    // the window is not modal.
    virtual bool SetIndex(CWindow* window, long index);

    // --- The floating windows
    // Recomputes the first visible floating window.
    virtual CWindow* CalcTopFloat();
    CWindow* GetTopFloat() const { return fTopFloat; }

    // The desktop's extent: the screen below the menu bar.
    virtual void GetBounds(Rect* bounds) const;
    void GetAperture(LongRect* aperture) const;

    // --- The view
    bool ReallyVisible() const override { return IsVisible(); }
    bool IsActive() const override { return PeekActive(); }
    bool Contains(Point where) const override;
    void Show() override;
    void Hide() override;
    void Activate() override;
    void Deactivate() override;
    void DispatchClick(EventRecord* event) override;
    // Within 4 pixels both ways: a double click's tolerance.
    bool HitSamePart(Point first, Point second) override;
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Prepare() override;

protected:
    void SelectFloating(CWindow* window);
    void SelectOrdinary(CWindow* window, bool systemWindowInFront);
    void PlaceInList(CWindow* window, CWindow* lastModal, bool modalNonSheet);
    void PlaceInSystemOrder(CWindow* window, CWindow* lastModal, bool modalNonSheet);
    void MakeTop(CWindow* window, bool systemWindowInFront);
    void DispatchContentClick(CWindow* window, EventRecord* event);
    void ClickDesktop(EventRecord* event);
    CWindow* FirstVisibleWindow() const;
    CPtrArray_CWindow* ListOf(CWindow* window) const;

    CGrafPtr fPort = nullptr;
    CPtrArray_CWindow* fWindows;
    CPtrArray_CWindow* fFloats;
    CWindow* fTopWindow = nullptr;
    CWindow* fTopFloat = nullptr;
};

// The application's desktop; null until the application makes it.
extern CDesktop* gDesktop;
