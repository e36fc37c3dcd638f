/*
 * GTK's drag signals on a drawing area drive a single foreign drag, whose progress is kept in one
 * static DropState. The first motion or drop requests the file list, OnDataReceived turns the
 * reply into a DragRef and starts the model's drag, and later motions move it. Delivery needs both
 * the drop signal and the data, in whichever order they come: OnDrop calls Drop if the data is
 * already there, otherwise OnDataReceived does. Forget empties the state after a drop, after a
 * leave that no motion or drop followed, and before a new drag.
 */
#include "carbon/gtk/GtkDrops.h"
#include "carbon/gtk/GtkTextScale.h"

#include "appleevents/MessageFileURL.h"
#include "carbon/drag/DragInternal.h"
#include "carbon/gtk/UriList.h"
#include "carbon/windows/WindowRecord.h"

#include "base/MacErrors.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kUriListTarget = "text/uri-list";

// The one drag from outside that is over the program's windows. GTK says
// "leave" before "drop" and before the drag moves into another of our
// windows, so a leave only ends the drag once the loop has had its turn.
struct DropState {
    // Begin takes a reference, which Forget gives back. The pointer identifies the drag, so it
    // must not be freed while it is compared.
    GdkDragContext* context = nullptr;
    DragRef drag = nullptr;
    Point mouse{};
    bool asked = false;
    // Set once a reply has come, even one that held no usable files. Answered without a live drag
    // therefore means that the drag is refused.
    bool answered = false;
    bool dropping = false;
    guint32 dropTime = 0;
    guint leaveSource = 0;
    // The program is taking the drop: what GTK says meanwhile, in the loops
    // the program runs while adding, is about a drag that is over.
    bool delivering = false;
};

DropState& State() {
    static DropState state;
    return state;
}

// The position inside the area is scaled to model units first; the window's bounds are in those
// units already and are added unscaled.
Point GlobalOf(WindowRef window, gint x, gint y) {
    return Point{SInt16(window->bounds.top + GtkTextScale::PointToModel(y)),
                 SInt16(window->bounds.left + GtkTextScale::PointToModel(x))};
}

// The pending idle goes first so that it cannot end the next drag, and the foreign drag is
// abandoned before its DragRef is disposed. It can be called on an empty state.
void Forget() {
    DropState& s = State();
    if (s.leaveSource) g_source_remove(s.leaveSource);
    carbon_internal::AbandonForeignDrag();
    if (s.drag) DisposeDrag(s.drag);
    if (s.context) g_object_unref(s.context);
    s = DropState{};
}

void Begin(GdkDragContext* context, GtkWidget* area, guint32 time) {
    Forget();
    DropState& s = State();
    s.context = GDK_DRAG_CONTEXT(g_object_ref(context));
    s.asked = true;
    // The reply comes through OnDataReceived, which ignores data for any context but the stored
    // one, so the state must be filled in before this request.
    gtk_drag_get_data(area, context, gdk_atom_intern_static_string(kUriListTarget), time);
}

void Finish(bool taken) {
    DropState& s = State();
    // This must come before Forget, which releases the context and resets dropTime.
    gtk_drag_finish(s.context, taken, FALSE, s.dropTime);
    Forget();
}

void Drop() {
    DropState& s = State();
    if (s.delivering) return;
    // Set before the receive handlers run, since they may turn the loop and bring further drag
    // signals here. Forget, called by Finish, clears it.
    s.delivering = true;
    // A list without usable files leaves no live drag; the source is then still answered, with a
    // failure.
    OSErr status = carbon_internal::IsForeignDragLive() ? carbon_internal::DropForeignDrag() : userCanceledErr;
    Finish(status == noErr);
}

gboolean LeaveLater(gpointer) {
    DropState& s = State();
    // The source removes itself by its return value, so its id is cleared first to keep Forget
    // from removing it as well.
    s.leaveSource = 0;
    if (!s.dropping) Forget();
    return G_SOURCE_REMOVE;
}

gboolean OnMotion(GtkWidget* area, GdkDragContext* context, gint x, gint y, guint time, gpointer window) {
    DropState& s = State();
    if (s.delivering) {
        gdk_drag_status(context, GdkDragAction(0), time);
        return TRUE;
    }
    // Another context means another drag: Begin drops whatever was left of the old one, its
    // pending leave included.
    if (s.context != context) Begin(context, area, time);
    if (s.leaveSource) {
        g_source_remove(s.leaveSource);
        s.leaveSource = 0;
    }
    s.mouse = GlobalOf(static_cast<WindowRef>(window), x, y);
    bool live = carbon_internal::IsForeignDragLive();
    if (live) carbon_internal::MoveForeignDrag(s.mouse);
    // Until the list has come a copy is accepted provisionally; afterwards only while the model's
    // drag is live.
    gdk_drag_status(context, live || !s.answered ? GDK_ACTION_COPY : GdkDragAction(0), time);
    return TRUE;
}

void OnLeave(GtkWidget*, GdkDragContext* context, guint, gpointer) {
    DropState& s = State();
    if (s.delivering) return;
    if (s.context == context && !s.leaveSource) s.leaveSource = g_idle_add(LeaveLater, nullptr);
}

gboolean OnDrop(GtkWidget* area, GdkDragContext* context, gint x, gint y, guint time, gpointer window) {
    DropState& s = State();
    if (s.delivering) {
        // A second drag dropped during delivery is refused at once. The one being delivered gets
        // its answer from Finish.
        if (s.context != context) gtk_drag_finish(context, FALSE, FALSE, time);
        return TRUE;
    }
    // A drop can arrive for a drag that has no state here, so the list is requested now and Drop
    // waits for it.
    if (s.context != context) Begin(context, area, time);
    if (s.leaveSource) {
        g_source_remove(s.leaveSource);
        s.leaveSource = 0;
    }
    s.dropping = true;
    s.dropTime = time;
    s.mouse = GlobalOf(static_cast<WindowRef>(window), x, y);
    // The drag is moved to the final position before the receive handlers are called.
    if (carbon_internal::IsForeignDragLive()) carbon_internal::MoveForeignDrag(s.mouse);
    if (s.answered) Drop();
    return TRUE;
}

// The items: one for each local file of the list, its URL made anew from
// the checked path.
DragRef DragOfFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) return nullptr;
    std::vector<std::string> urls;
    for (const std::string& path : paths) urls.push_back(MessageFileURL::FromPath(path));
    DragRef drag = nullptr;
    if (NewDrag(&drag) != noErr) return nullptr;
    // On failure the new drag is disposed here, so the caller gets either a filled drag, which it
    // must dispose, or null.
    if (carbon_internal::AddFileURLItems(drag, urls) != noErr) {
        DisposeDrag(drag);
        return nullptr;
    }
    return drag;
}

void OnDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                    gpointer) {
    DropState& s = State();
    if (s.delivering || s.context != context || s.answered) return;
    s.answered = true;
    gint length = gtk_selection_data_get_length(data);
    const guchar* bytes = gtk_selection_data_get_data(data);
    if (length > 0 && bytes)
        s.drag = DragOfFiles(UriList::FilePaths(reinterpret_cast<const char*>(bytes), size_t(length)));
    // The drag starts at the latest mouse position, which may be newer than the request. If it
    // cannot start, the pointer is cleared so that Forget does not dispose it twice.
    if (s.drag && carbon_internal::BeginForeignDrag(s.drag, s.mouse) != noErr) {
        DisposeDrag(s.drag);
        s.drag = nullptr;
    }
    // Called even when no drag came of the data, because the source still waits for
    // gtk_drag_finish.
    if (s.dropping) Drop();
}

} // namespace

void GtkDrops::Attach(WindowRef window, GtkWidget* area) {
    if (!window || !area) return;
    GtkTargetEntry target{const_cast<gchar*>(kUriListTarget), 0, 0};
    // With no defaults GTK neither answers motion nor fetches or finishes a drop by itself; the
    // handlers below do all of it.
    gtk_drag_dest_set(area, GtkDestDefaults(0), &target, 1, GDK_ACTION_COPY);
    g_signal_connect(area, "drag-motion", G_CALLBACK(OnMotion), window);
    g_signal_connect(area, "drag-leave", G_CALLBACK(OnLeave), window);
    g_signal_connect(area, "drag-drop", G_CALLBACK(OnDrop), window);
    g_signal_connect(area, "drag-data-received", G_CALLBACK(OnDataReceived), window);
}
