#include "carbon/gtk/GtkDesktop.h"

#include "carbon/ModelInput.h"
#include "carbon/drawing/Cursors.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/events/CarbonEvents.h"
#include "carbon/events/EventQueue.h"
#include "carbon/gtk/GtkHelpTags.h"
#include "carbon/gtk/GtkKeys.h"
#include "carbon/gtk/GtkMenuBarMirror.h"
#include "carbon/gtk/GtkProxyIcon.h"
#include "carbon/gtk/GtkTextScale.h"
#include "carbon/gtk/GtkServices.h"
#include "carbon/windows/Drawers.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowEvents.h"
#include "carbon/windows/WindowOrder.h"
#include "carbon/windows/WindowRecord.h"

#include "appleevents/AEDataModel.h"
#include "corefoundation/CFInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// A resizable window may be made smaller than the program made it; the
// program's own size limits apply once its handlers hear of the change.
constexpr int kSmallestResizable = 32;
// Where a decorated window's frame begins above its content, so that the
// content lands near the model's place on desktops that honour positions.
constexpr int kTitleBarHeight = 22;
constexpr UInt16 kVerticalAxis = 1;
constexpr UInt16 kHorizontalAxis = 0;

GtkDesktop* gCurrent = nullptr;

short Width(const Rect& r) { return short(r.right - r.left); }
short Height(const Rect& r) { return short(r.bottom - r.top); }

bool IsDialogClass(WindowClass c) {
    return c == kAlertWindowClass || c == kMovableAlertWindowClass || c == kModalWindowClass ||
           c == kMovableModalWindowClass;
}

bool IsSheetClass(WindowClass c) { return c == kSheetWindowClass || c == kSheetAlertWindowClass; }

// A document window without a title of its own goes by the program's name;
// sheets, drawers and tags stay nameless, as they hang on their window.
std::string TitleOf(WindowRef window) {
    std::string title = CFStringToUTF8(window->title);
    return title.empty() && window->windowClass == kDocumentWindowClass ? "Kavor" : title;
}

Point GlobalOf(WindowRef window, double x, double y) {
    return Point{short(window->bounds.top + GtkTextScale::PointToModel(y)),
                 short(window->bounds.left + GtkTextScale::PointToModel(x))};
}

EventModifiers WithButtonState(EventModifiers modifiers) {
    return Button() ? modifiers : EventModifiers(modifiers | btnState);
}

// A 'CURS' cursor: black where the data has a bit, white where only the mask
// has one, clear elsewhere; the leftmost pixel is a row's high bit.
GdkCursor* CursorFromBits(GdkDisplay* display, const Cursor& cursor) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < 16; ++row) {
        auto* pixels = reinterpret_cast<uint32_t*>(data + row * stride);
        UInt16 bits = UInt16(cursor.data[row]), mask = UInt16(cursor.mask[row]);
        for (int column = 0; column < 16; ++column) {
            UInt16 bit = UInt16(0x8000 >> column);
            pixels[column] = (bits & bit) ? 0xFF000000u : (mask & bit) ? 0xFFFFFFFFu : 0;
        }
    }
    cairo_surface_mark_dirty(surface);
    GdkCursor* made = gdk_cursor_new_from_surface(display, surface, std::clamp<int>(cursor.hotSpot.h, 0, 15),
                                                  std::clamp<int>(cursor.hotSpot.v, 0, 15));
    cairo_surface_destroy(surface);
    return made;
}

struct PendingSize {
    GtkDesktop* desktop;
    WindowRef window;
};

// A window that fits the work area of the screen it is placed on (the
// nearest one) is kept wholly on it, so that its bottom bar and close box
// stay in reach; one larger than the area keeps its top left corner on it.
void KeepOnScreen(int& left, int& top, int width, int height) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, left, top) : nullptr;
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    left = std::max(area.x, std::min(left, area.x + area.width - width));
    top = std::max(area.y, std::min(top, area.y + area.height - height));
}

} // namespace

GtkDesktop::GtkDesktop() : fMenuBar(std::make_unique<GtkMenuBarMirror>()), fMainThread(g_thread_self()) {
    gCurrent = this;
    carbon_internal::SetPresenterObserver(this);
}

GtkDesktop::~GtkDesktop() {
    carbon_internal::SetPresenterObserver(nullptr);
    gCurrent = nullptr;
    if (fActiveCheck) g_source_remove(fActiveCheck);
    for (auto& [window, shown] : fShown) gtk_widget_destroy(shown.top);
    if (fGdkCursor) g_object_unref(fGdkCursor);
}

GtkDesktop* GtkDesktop::Current() { return gCurrent; }

GtkWindow* GtkDesktop::TopLevelOf(WindowRef window) const {
    auto it = fShown.find(window);
    if (it == fShown.end() || !gtk_widget_get_visible(it->second.top)) return nullptr;
    return GTK_WINDOW(it->second.top);
}

GtkWidget* GtkDesktop::AreaOf(WindowRef window) const {
    return TopLevelOf(window) ? fShown.at(window).area : nullptr;
}

GtkDesktop::Shown* GtkDesktop::Find(GtkWidget* widget) {
    for (auto& [window, shown] : fShown)
        if (shown.top == widget || shown.area == widget) return &shown;
    return nullptr;
}

// --- The model's windows

GtkDesktop::Shown& GtkDesktop::MakeShown(WindowRef window) {
    WindowClass windowClass = window->windowClass;
    GtkWidget* top = gtk_window_new(windowClass == kHelpWindowClass ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    WindowRef parent = AttachedParentOf(window);
    if (IsSheetClass(windowClass)) {
        gtk_window_set_decorated(GTK_WINDOW(top), FALSE);
        gtk_window_set_type_hint(GTK_WINDOW(top), GDK_WINDOW_TYPE_HINT_DIALOG);
    } else if (windowClass == kDrawerWindowClass) {
        gtk_window_set_decorated(GTK_WINDOW(top), FALSE);
        gtk_window_set_type_hint(GTK_WINDOW(top), GDK_WINDOW_TYPE_HINT_UTILITY);
    } else if (IsDialogClass(windowClass)) {
        parent = fMenuHolder;
        gtk_window_set_type_hint(GTK_WINDOW(top), GDK_WINDOW_TYPE_HINT_DIALOG);
    } else if (carbon_internal::IsFloatingClass(windowClass) && windowClass != kHelpWindowClass) {
        parent = fMenuHolder;
        gtk_window_set_type_hint(GTK_WINDOW(top), GDK_WINDOW_TYPE_HINT_UTILITY);
    } else if (windowClass == kPlainWindowClass) {
        gtk_window_set_decorated(GTK_WINDOW(top), FALSE);
    }
    // Never modal: a click behind a modal dialog goes to the model, which
    // answers it with a beep.
    if (parent && fShown.count(parent)) gtk_window_set_transient_for(GTK_WINDOW(top), GTK_WINDOW(fShown[parent].top));
    gtk_window_set_resizable(GTK_WINDOW(top), (window->attributes & kWindowResizableAttribute) != 0);
    gtk_window_set_title(GTK_WINDOW(top), TitleOf(window).c_str());
    GtkShowProxyIcon(GTK_WINDOW(top), window);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                    GDK_SCROLL_MASK);
    gtk_box_pack_end(GTK_BOX(box), area, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(top), box);

    g_signal_connect(area, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(area, "size-allocate", G_CALLBACK(OnSizeAllocate), this);
    g_signal_connect(area, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(area, "button-release-event", G_CALLBACK(OnButton), this);
    g_signal_connect(area, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(area, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(top, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(top, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect(top, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(top, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(top, "focus-in-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(top, "focus-out-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(top, "window-state-event", G_CALLBACK(OnWindowState), this);

    Shown& shown = fShown[window] = Shown{window, top, box, area};
    GtkServices::AttachWindow(window, area);
    GtkHelpTags::Attach(area, window);
    return shown;
}

// GTK takes the model's size; the model keeps its own place.
void GtkDesktop::FitToModel(const Shown& shown) {
    const Rect& bounds = shown.window->bounds;
    int barHeight = 0;
    if (shown.window == fMenuHolder) gtk_widget_get_preferred_height(fMenuBar->Widget(), nullptr, &barHeight);
    if (shown.window->attributes & kWindowResizableAttribute) {
        gtk_widget_set_size_request(shown.area, kSmallestResizable, kSmallestResizable);
        // The window manager refuses the sizes the program would refuse.
        Rect limits = carbon_internal::UserSizeLimits(shown.window);
        GdkGeometry hints{};
        hints.min_width = std::max<int>(GtkTextScale::ToScreen(limits.left), kSmallestResizable);
        hints.min_height = std::max<int>(GtkTextScale::ToScreen(limits.top), kSmallestResizable) + barHeight;
        hints.max_width = std::max<int>(GtkTextScale::ToScreen(limits.right), hints.min_width);
        hints.max_height = std::max<int>(GtkTextScale::ToScreen(limits.bottom) + barHeight, hints.min_height);
        gtk_window_set_geometry_hints(GTK_WINDOW(shown.top), nullptr, &hints,
                                      GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
        gtk_window_resize(GTK_WINDOW(shown.top), GtkTextScale::ToScreen(Width(bounds)),
                          GtkTextScale::ToScreen(Height(bounds)) + barHeight);
    } else {
        gtk_widget_set_size_request(shown.area, GtkTextScale::ToScreen(Width(bounds)), GtkTextScale::ToScreen(Height(bounds)));
    }
}

void GtkDesktop::PlaceMenuBar() {
    if (fMenuHolder) return;
    for (WindowRef window : carbon_internal::WindowOrder()) {
        auto it = fShown.find(window);
        if (it == fShown.end() || !window->visible || window->windowClass != kDocumentWindowClass) continue;
        fMenuHolder = window;
        gtk_box_pack_start(GTK_BOX(it->second.box), fMenuBar->Widget(), FALSE, FALSE, 0);
        gtk_widget_show_all(fMenuBar->Widget());
        FitToModel(it->second);
        return;
    }
}

void GtkDesktop::WindowShown(WindowRef window) {
    if (!window->port) return;
    Shown& shown = fShown.count(window) ? fShown[window] : MakeShown(window);
    // What hangs on a collapsed window waits for it to come back.
    WindowRef parent = AttachedParentOf(window);
    if (parent && parent->collapsed) return;
    PlaceMenuBar();
    FitToModel(shown);
    WindowMoved(window);
    gtk_widget_show_all(shown.top);
    gtk_window_present(GTK_WINDOW(shown.top));
    for (auto& [attached, other] : fShown)
        if (AttachedParentOf(attached) == window && attached->visible) gtk_widget_show_all(other.top);
    fCursorStale = true; // the new window takes the cursor too
}

// A collapsed window stays the desktop's, iconified where the window manager
// keeps such windows; its drawers and sheets go with it.
void GtkDesktop::WindowHidden(WindowRef window) {
    auto it = fShown.find(window);
    if (it == fShown.end()) return;
    if (!window->collapsed) {
        gtk_widget_hide(it->second.top);
        return;
    }
    if (!it->second.iconified) gtk_window_iconify(GTK_WINDOW(it->second.top));
    for (auto& [attached, other] : fShown)
        if (AttachedParentOf(attached) == window) gtk_widget_hide(other.top);
}

void GtkDesktop::WindowMoved(WindowRef window) {
    auto it = fShown.find(window);
    if (it == fShown.end() || window == fMovingFromGtk) return;
    if (PlaceOnParent(window, it->second)) return;
    bool decorated = gtk_window_get_decorated(GTK_WINDOW(it->second.top)) &&
                     gtk_window_get_window_type(GTK_WINDOW(it->second.top)) == GTK_WINDOW_TOPLEVEL;
    // The model's place is its content's: the menu bar stands above it.
    int barHeight = 0;
    if (window == fMenuHolder) gtk_widget_get_preferred_height(fMenuBar->Widget(), nullptr, &barHeight);
    int top = GtkTextScale::ToScreen(window->bounds.top) - (decorated ? kTitleBarHeight : 0) - barHeight;
    int left = GtkTextScale::ToScreen(window->bounds.left);
    KeepOnScreen(left, top, GtkTextScale::ToScreen(Width(window->bounds)),
                 GtkTextScale::ToScreen(Height(window->bounds)) + barHeight + (decorated ? kTitleBarHeight : 0));
    gtk_window_move(GTK_WINDOW(it->second.top), left, top);
}

// A sheet or drawer keeps its place beside its window's content wherever
// the desktop put that window: the model's offset from the parent, taken
// from the parent's content on the screen.
bool GtkDesktop::PlaceOnParent(WindowRef window, const Shown& shown) {
    WindowRef parent = AttachedParentOf(window);
    auto it = parent ? fShown.find(parent) : fShown.end();
    if (it == fShown.end()) return false;
    GdkWindow* area = gtk_widget_get_window(it->second.area);
    if (!area || !gtk_widget_get_mapped(it->second.area)) return false;
    int x = 0, y = 0;
    gdk_window_get_origin(area, &x, &y);
    gtk_window_move(GTK_WINDOW(shown.top), x + GtkTextScale::ToScreen(window->bounds.left - parent->bounds.left),
                    y + GtkTextScale::ToScreen(window->bounds.top - parent->bounds.top));
    return true;
}

void GtkDesktop::WindowResized(WindowRef window) {
    auto it = fShown.find(window);
    if (it == fShown.end() || window == fSizingFromGtk) return;
    FitToModel(it->second);
    gtk_widget_queue_draw(it->second.area);
}

void GtkDesktop::WindowRetitled(WindowRef window) {
    auto it = fShown.find(window);
    if (it == fShown.end()) return;
    gtk_window_set_title(GTK_WINDOW(it->second.top), TitleOf(window).c_str());
    GtkShowProxyIcon(GTK_WINDOW(it->second.top), window);
}

void GtkDesktop::WindowDisposed(WindowRef window) {
    auto it = fShown.find(window);
    if (it == fShown.end()) return;
    if (window == fFront) fFront = nullptr;
    if (window == fMenuHolder) {
        gtk_container_remove(GTK_CONTAINER(it->second.box), fMenuBar->Widget());
        fMenuHolder = nullptr;
    }
    gtk_widget_destroy(it->second.top);
    fShown.erase(it);
}

void GtkDesktop::WindowAreaDrawn(WindowRef window, const Rect& area) {
    auto it = fShown.find(window);
    if (it == fShown.end()) return;
    // Whole screen pixels around what the model drew.
    double factor = GtkTextScale::Factor();
    int left = int(std::floor(area.left * factor)), top = int(std::floor(area.top * factor));
    gtk_widget_queue_draw_area(it->second.area, left, top, int(std::ceil(area.right * factor)) - left,
                               int(std::ceil(area.bottom * factor)) - top);
}

// What the program drew outside an update shows too, once the loop passes;
// a window nothing drew into since it last showed is left alone, so an idle
// program costs neither itself nor the display any drawing.
void GtkDesktop::LoopPassing() {
    PlaceMenuBar();
    fMenuBar->Sync();
    for (auto& [window, shown] : fShown) {
        if (!window->visible || !window->port) continue;
        UInt32 changes = quickdraw::PortChanges(window->port);
        if (changes == shown.changesShown) continue;
        shown.changesShown = changes;
        gtk_widget_queue_draw(shown.area);
    }
    ApplyCursor();
    RaiseFront();
}

// The program brought a window to the front (its Window menu, a new
// document): the desktop raises it too. What the user raised on the desktop
// reaches the model as a click, which selects the window there.
void GtkDesktop::RaiseFront() {
    WindowRef front = FrontNonFloatingWindow();
    if (front == fFront) return;
    fFront = front;
    auto it = fShown.find(front);
    // Raising never shows: a drawer of a collapsed window stays away.
    if (it != fShown.end() && gtk_widget_get_visible(it->second.top)) gtk_window_present(GTK_WINDOW(it->second.top));
}

void GtkDesktop::InputWanted() {
    if (g_thread_self() != fMainThread) return;
    GdkDisplay* display = gdk_display_get_default();
    while (GdkEvent* event = gdk_display_get_event(display)) {
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
}

void GtkDesktop::MenuBarChanged() { fMenuBarChanged = true; }

void GtkDesktop::Beeped() {
    g_idle_add(
        [](gpointer) -> gboolean {
            gdk_display_beep(gdk_display_get_default());
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

void GtkDesktop::ApplyCursor() {
    const Cursor* cursor = CurrentCursor();
    bool wait = WaitCursorShowing();
    // The program sets its cursor again at every pass; only a different
    // one is worth telling the display about.
    bool same = cursor == fCursor && (!cursor || std::memcmp(cursor, &fCursorBits, sizeof fCursorBits) == 0);
    if (same && wait == fWaitCursor && !fCursorStale) return;
    fCursor = cursor;
    if (cursor) fCursorBits = *cursor;
    fWaitCursor = wait;
    fCursorStale = false;
    if (fGdkCursor) g_object_unref(fGdkCursor);
    GdkDisplay* display = gdk_display_get_default();
    fGdkCursor = wait ? gdk_cursor_new_from_name(display, "wait") : cursor ? CursorFromBits(display, *cursor) : nullptr;
    for (auto& [window, shown] : fShown)
        if (GdkWindow* gdkWindow = gtk_widget_get_window(shown.area)) gdk_window_set_cursor(gdkWindow, fGdkCursor);
}

// The window a sheet or drawer hangs on; null for any other.
WindowRef GtkDesktop::AttachedParentOf(WindowRef window) const {
    if (window->windowClass == kDrawerWindowClass) return GetDrawerParent(window);
    if (!IsSheetClass(window->windowClass)) return nullptr;
    WindowRef parent = nullptr;
    GetSheetWindowParent(window, &parent);
    return parent ? parent : window->parent;
}

// --- GTK's side

// The user (or the window manager) moved a window on the desktop: the model
// hears of its content's new place, as from a drag, so that what it places
// by the window (sheets, alerts, the place kept in the preferences) follows;
// its sheets and drawers go along on the screen.
gboolean GtkDesktop::OnConfigure(GtkWidget* top, GdkEventConfigure* event, gpointer self) {
    auto* desktop = static_cast<GtkDesktop*>(self);
    Shown* shown = desktop->Find(top);
    if (!shown) return FALSE;
    bool moved = !shown->placed || event->x != shown->x || event->y != shown->y;
    shown->placed = true;
    shown->x = event->x;
    shown->y = event->y;
    if (!moved) return FALSE;
    desktop->TellModelPlace(*shown);
    for (auto& [window, other] : desktop->fShown)
        if (desktop->AttachedParentOf(window) == shown->window) desktop->PlaceOnParent(window, other);
    return FALSE;
}

void GtkDesktop::TellModelPlace(const Shown& shown) {
    WindowRef window = shown.window;
    GdkWindow* area = gtk_widget_get_window(shown.area);
    if (AttachedParentOf(window) || !area || !gtk_widget_get_mapped(shown.area)) return;
    int x = 0, y = 0;
    gdk_window_get_origin(area, &x, &y);
    short left = GtkTextScale::ToModel(x), top = GtkTextScale::ToModel(y);
    if (left == window->bounds.left && top == window->bounds.top) return;
    fMovingFromGtk = window;
    carbon_internal::MoveWindowFor(window, left, top, kWindowBoundsChangeUserDrag);
    fMovingFromGtk = nullptr;
}

// The window manager iconified or restored a window (its own buttons, a
// task list): the model collapses it or brings it back, as the Dock would.
gboolean GtkDesktop::OnWindowState(GtkWidget* top, GdkEventWindowState* event, gpointer self) {
    auto* desktop = static_cast<GtkDesktop*>(self);
    Shown* shown = desktop->Find(top);
    if (!shown || !(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
    shown->iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    WindowRef window = shown->window;
    if (shown->iconified != window->collapsed && (window->attributes & kWindowCollapseBoxAttribute))
        CollapseWindow(window, shown->iconified);
    return FALSE;
}

gboolean GtkDesktop::OnDraw(GtkWidget* area, cairo_t* cr, gpointer self) {
    Shown* shown = static_cast<GtkDesktop*>(self)->Find(area);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (!shown || !shown->window->port) return TRUE;
    // Read, not drawn into: taken without counting as a change.
    cairo_surface_t* surface = shown->window->port->surface;
    cairo_surface_flush(surface);
    double factor = GtkTextScale::Factor();
    cairo_scale(cr, factor, factor);
    cairo_set_source_surface(cr, surface, 0, 0);
    // The window drew at the screen's resolution: its pixels go out one for
    // one. Only a surface of another scale (the window moved to a screen of
    // another GDK_SCALE) is resampled, smoothly.
    double screenPixels = factor * gtk_widget_get_scale_factor(area);
    cairo_pattern_set_filter(cairo_get_source(cr), std::abs(shown->window->port->scale - screenPixels) < 1e-9
                                                       ? CAIRO_FILTER_NEAREST
                                                       : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    return TRUE;
}

// The user's resizing reaches the model once GTK has finished laying out.
void GtkDesktop::OnSizeAllocate(GtkWidget* area, GdkRectangle* allocation, gpointer self) {
    auto* desktop = static_cast<GtkDesktop*>(self);
    Shown* shown = desktop->Find(area);
    if (!shown || !(shown->window->attributes & kWindowResizableAttribute)) return;
    const Rect& bounds = shown->window->bounds;
    if (GtkTextScale::ToModel(allocation->width) == Width(bounds) && GtkTextScale::ToModel(allocation->height) == Height(bounds))
        return;
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* pending = static_cast<PendingSize*>(data);
            GtkDesktop* d = pending->desktop;
            auto it = d->fShown.find(pending->window);
            if (gCurrent == d && it != d->fShown.end()) {
                GtkAllocation now;
                gtk_widget_get_allocation(it->second.area, &now);
                // A desktop that ignores the hints still gets no size the
                // program refuses: the window goes back to one it takes.
                Rect limits = carbon_internal::UserSizeLimits(pending->window);
                short width = short(std::clamp<int>(GtkTextScale::ToModel(now.width), limits.left, limits.right));
                short height = short(std::clamp<int>(GtkTextScale::ToModel(now.height), limits.top, limits.bottom));
                d->fSizingFromGtk = pending->window;
                carbon_internal::SizeWindowFor(pending->window, width, height, true, kWindowBoundsChangeUserResize);
                d->fSizingFromGtk = nullptr;
                // The program may have set a size of its own meanwhile.
                it = d->fShown.find(pending->window);
                if (it != d->fShown.end()) {
                    const Rect& taken = pending->window->bounds;
                    if (GtkTextScale::ToScreen(Width(taken)) != now.width || GtkTextScale::ToScreen(Height(taken)) != now.height)
                        d->FitToModel(it->second);
                }
            }
            delete pending;
            return G_SOURCE_REMOVE;
        },
        new PendingSize{desktop, shown->window});
}

// The close box: a go-away click for the model, which closes the window or
// asks first, or beeps while a modal dialog is up.
gboolean GtkDesktop::OnDelete(GtkWidget* top, GdkEvent*, gpointer self) {
    Shown* shown = static_cast<GtkDesktop*>(self)->Find(top);
    if (!shown || !(shown->window->attributes & kWindowCloseBoxAttribute)) return TRUE;
    Rect box;
    if (GetWindowBounds(shown->window, kWindowCloseBoxRgn, &box) != noErr || EmptyRect(&box)) return TRUE;
    Point center{short((box.top + box.bottom) / 2), short((box.left + box.right) / 2)};
    ModelInput::Drag(center, center, carbon_internal::CurrentModifiers() & ~btnState);
    carbon_internal::SetMouseButton(false);
    return TRUE;
}

gboolean GtkDesktop::OnButton(GtkWidget* area, GdkEventButton* event, gpointer self) {
    Shown* shown = static_cast<GtkDesktop*>(self)->Find(area);
    if (!shown || event->button != GDK_BUTTON_PRIMARY) return FALSE;
    // The model counts clicks itself from GTK's double-click time.
    if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) return TRUE;
    Point global = GlobalOf(shown->window, event->x, event->y);
    EventModifiers modifiers = GtkKeys::ModifiersOf(event->state);
    if (event->type == GDK_BUTTON_PRESS)
        ModelInput::MouseDown(global, modifiers);
    else
        ModelInput::MouseUp(global, modifiers);
    return TRUE;
}

gboolean GtkDesktop::OnMotion(GtkWidget* area, GdkEventMotion* event, gpointer self) {
    Shown* shown = static_cast<GtkDesktop*>(self)->Find(area);
    if (shown) ModelInput::MoveMouse(GlobalOf(shown->window, event->x, event->y));
    return FALSE;
}

gboolean GtkDesktop::OnScroll(GtkWidget* area, GdkEventScroll* event, gpointer self) {
    Shown* shown = static_cast<GtkDesktop*>(self)->Find(area);
    if (!shown) return FALSE;
    UInt16 axis = kVerticalAxis;
    SInt32 delta = 0;
    switch (event->direction) {
    case GDK_SCROLL_UP: delta = 1; break;
    case GDK_SCROLL_DOWN: delta = -1; break;
    case GDK_SCROLL_LEFT: axis = kHorizontalAxis; delta = 1; break;
    case GDK_SCROLL_RIGHT: axis = kHorizontalAxis; delta = -1; break;
    default: return FALSE;
    }
    Point where = GlobalOf(shown->window, event->x, event->y);
    UInt32 modifiers = GtkKeys::ModifiersOf(event->state);
    EventRef wheel = nullptr;
    if (CreateEvent(nullptr, kEventClassMouse, kEventMouseWheelMoved, GetCurrentEventTime(), kEventAttributeNone,
                    &wheel) != noErr)
        return TRUE;
    SetEventParameter(wheel, kEventParamMouseWheelAxis, typeMouseWheelAxis, sizeof axis, &axis);
    SetEventParameter(wheel, kEventParamMouseWheelDelta, typeSInt32, sizeof delta, &delta);
    SetEventParameter(wheel, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
    SetEventParameter(wheel, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SendEventToEventTarget(wheel, GetApplicationEventTarget());
    ReleaseEvent(wheel);
    return TRUE;
}

gboolean GtkDesktop::OnKey(GtkWidget* top, GdkEventKey* event, gpointer) {
    bool down = event->type == GDK_KEY_PRESS;
    if (std::optional<UInt16> modifier = GtkKeys::ModifierKeyOf(event->keyval)) {
        KeyboardSetKeyDown(*modifier, down);
        return FALSE;
    }
    // Alt and the first letter of a menu's title open that menu of the menu
    // bar, as in the desktop's other programs.
    if (down && (event->state & GDK_MOD1_MASK) && !(event->state & GDK_CONTROL_MASK) &&
        gtk_window_mnemonic_activate(GTK_WINDOW(top), gdk_keyval_to_lower(event->keyval), GDK_MOD1_MASK))
        return TRUE;
    std::optional<MacKey> key = GtkKeys::KeyOf(event->keyval);
    if (!key) return FALSE;
    UInt32 message = ((UInt32(key->code) << 8) & keyCodeMask) | key->character;
    Point mouse;
    GetGlobalMouse(&mouse);
    EventModifiers modifiers = WithButtonState(GtkKeys::ModifiersOf(event->state));
    carbon_internal::PostEventRecord(EventRecord{EventKind(down ? keyDown : keyUp), message, 0, mouse, modifiers});
    return TRUE;
}

// The program is active while one of its windows has the focus; going from
// one of its windows to another passes through no window at all, so the
// loss is only believed once GTK has settled.
gboolean GtkDesktop::OnFocus(GtkWidget*, GdkEventFocus* event, gpointer self) {
    auto* desktop = static_cast<GtkDesktop*>(self);
    if (event->in) {
        if (desktop->fActiveCheck) g_source_remove(desktop->fActiveCheck);
        desktop->fActiveCheck = 0;
        if (!desktop->fApplicationActive) {
            desktop->fApplicationActive = true;
            ModelInput::SetApplicationActive(true);
        }
    } else if (!desktop->fActiveCheck) {
        desktop->fActiveCheck = g_idle_add(CheckActive, desktop);
    }
    return FALSE;
}

gboolean GtkDesktop::CheckActive(gpointer self) {
    auto* desktop = static_cast<GtkDesktop*>(self);
    desktop->fActiveCheck = 0;
    for (auto& [window, shown] : desktop->fShown)
        if (gtk_window_is_active(GTK_WINDOW(shown.top))) return G_SOURCE_REMOVE;
    if (desktop->fApplicationActive) {
        desktop->fApplicationActive = false;
        KeyboardReleaseAllKeys();
        ModelInput::SetApplicationActive(false);
    }
    return G_SOURCE_REMOVE;
}
