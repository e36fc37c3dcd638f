// The desktop of the GTK presenter: a top-level GtkWindow for each shown
// model window, whose drawing area paints the window's backing store, with
// GDK's input turned into the model's events. The model keeps the window
// order and its own global positions (a desktop may give none); GTK follows
// it, and only the user's moving, resizing, closing and minimizing go back
// to the model, as the model's own moves, size changes, go-away clicks and
// collapsing. Main thread only, but for the
// beep.
#pragma once

#include "carbon/drawing/Cursors.h"
#include "carbon/windows/PresenterObserver.h"

#include <gtk/gtk.h>

#include <map>
#include <memory>

class GtkMenuBarMirror;

class GtkDesktop : public PresenterObserver {
public:
    GtkDesktop();
    ~GtkDesktop() override;

    static GtkDesktop* Current();

    GtkWindow* TopLevelOf(WindowRef window) const;
    GtkWidget* AreaOf(WindowRef window) const;

    void WindowShown(WindowRef window) override;
    void WindowHidden(WindowRef window) override;
    void WindowMoved(WindowRef window) override;
    void WindowResized(WindowRef window) override;
    void WindowRetitled(WindowRef window) override;
    void WindowDisposed(WindowRef window) override;
    void WindowAreaDrawn(WindowRef window, const Rect& area) override;
    void LoopPassing() override;
    void InputWanted() override;
    void MenuBarChanged() override;
    void Beeped() override;

private:
    struct Shown {
        WindowRef window;
        GtkWidget* top;
        GtkWidget* box;
        GtkWidget* area;
        // Where the desktop last put the top-level, once it has said.
        bool placed = false;
        bool iconified = false;
        int x = 0, y = 0;
        // The port's count of changes when it was last put on the screen.
        UInt32 changesShown = 0;
    };

    Shown& MakeShown(WindowRef window);
    void PlaceMenuBar();
    void FitToModel(const Shown& shown);
    bool PlaceOnParent(WindowRef window, const Shown& shown);
    // The content's place on the screen becomes the model's.
    void TellModelPlace(const Shown& shown);
    void ApplyCursor();
    void RaiseFront();
    Shown* Find(GtkWidget* widget);
    WindowRef AttachedParentOf(WindowRef window) const;

    static gboolean OnDraw(GtkWidget* area, cairo_t* cr, gpointer self);
    static void OnSizeAllocate(GtkWidget* area, GdkRectangle* allocation, gpointer self);
    static gboolean OnConfigure(GtkWidget* top, GdkEventConfigure* event, gpointer self);
    static gboolean OnDelete(GtkWidget* top, GdkEvent* event, gpointer self);
    static gboolean OnButton(GtkWidget* area, GdkEventButton* event, gpointer self);
    static gboolean OnMotion(GtkWidget* area, GdkEventMotion* event, gpointer self);
    static gboolean OnScroll(GtkWidget* area, GdkEventScroll* event, gpointer self);
    static gboolean OnKey(GtkWidget* top, GdkEventKey* event, gpointer self);
    static gboolean OnWindowState(GtkWidget* top, GdkEventWindowState* event, gpointer self);
    static gboolean OnFocus(GtkWidget* top, GdkEventFocus* event, gpointer self);
    static gboolean CheckActive(gpointer self);

    std::map<WindowRef, Shown> fShown;
    std::unique_ptr<GtkMenuBarMirror> fMenuBar;
    WindowRef fMenuHolder = nullptr;
    // The model's front window as the desktop last raised it.
    WindowRef fFront = nullptr;
    bool fMenuBarChanged = true;
    // While the model takes a size from GTK, GTK is not told it back.
    WindowRef fSizingFromGtk = nullptr;
    WindowRef fMovingFromGtk = nullptr;
    bool fApplicationActive = false;
    guint fActiveCheck = 0;
    GThread* fMainThread;
    const void* fCursor = nullptr;
    bool fWaitCursor = false;
    Cursor fCursorBits{};
    bool fCursorStale = true;
    GdkCursor* fGdkCursor = nullptr;
};
