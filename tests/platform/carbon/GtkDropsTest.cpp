// Files dropped from another program onto a window's drawing area: the
// desktop end-to-end test drags a folder from a drag source of its own onto
// the window this test shows ("kavor-drop-target") and names the folder in
// KAVOR_DESKTOP_DROP_EXPECT. Skipped otherwise.
#include "carbon/drag/Drag.h"
#include "carbon/events/Events.h"
#include "carbon/gtk/GtkServices.h"
#include "carbon/windows/MacWindows.h"

#include "appleevents/MessageFileURL.h"
#include "base/MacErrors.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the two drag handlers record. They reach it through the pointer given at installation, so
// it has to outlive their registration.
struct Seen {
    std::vector<DragTrackingMessage> messages;
    std::vector<std::string> dropped;
};

// Keeps a message only when it differs from the last one, since the in-window message may come any
// number of times while the pointer moves. Enter, in, in, in, leave is stored as enter, in, leave,
// which makes the sequence comparable.
OSErr Track(DragTrackingMessage message, WindowRef, void* seen, DragRef) {
    auto& messages = static_cast<Seen*>(seen)->messages;
    if (messages.empty() || messages.back() != message) messages.push_back(message);
    return noErr;
}

// Walks the drag's items, which count from 1, and skips those that offer no file URL. The size is
// asked for first so that the string can be made to fit before the data is copied into it.
OSErr Receive(WindowRef, void* seen, DragRef drag) {
    UInt16 items = 0;
    CountDragItems(drag, &items);
    for (UInt16 i = 1; i <= items; ++i) {
        DragItemRef item = 0;
        GetDragItemReferenceNumber(drag, i, &item);
        Size size = 0;
        if (GetFlavorDataSize(drag, item, typeFileURL, &size) != noErr) continue;
        std::string url(size_t(size), '\0');
        GetFlavorData(drag, item, typeFileURL, url.data(), &size, 0);
        static_cast<Seen*>(seen)->dropped.push_back(url);
    }
    return noErr;
}

TEST(GtkDropsTest, AFolderDroppedFromAnotherProgramArrivesAsAFileURLItem) {
    const char* expected = std::getenv("KAVOR_DESKTOP_DROP_EXPECT");
    if (!expected) GTEST_SKIP() << "run by the desktop end-to-end test, which drags the folder";
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    GtkServices::Install();
    Rect bounds{100, 400, 400, 800};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window), noErr);
    ShowWindow(window);
    Seen seen;
    ASSERT_EQ(InstallTrackingHandler(Track, window, &seen), noErr);
    ASSERT_EQ(InstallReceiveHandler(Receive, window, &seen), noErr);

    GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(top), "kavor-drop-target");
    GtkWidget* area = gtk_drawing_area_new();
    // A Rect lists top, left, bottom, right, so these bounds make an area 400 wide and 300 high,
    // with its window moved to 400, 100.
    gtk_widget_set_size_request(area, bounds.right - bounds.left, bounds.bottom - bounds.top);
    gtk_container_add(GTK_CONTAINER(top), area);
    // Ties the model's window to the GTK area; the drop reaches the area, while the handlers are
    // registered on the window.
    GtkServices::AttachWindow(window, area);
    gtk_window_move(GTK_WINDOW(top), bounds.left, bounds.top);
    gtk_widget_show_all(top);

    // Each pass runs the program's event loop, which is where the handlers get called. Only a
    // recorded file URL ends it; a drop without one leaves the test waiting.
    while (seen.dropped.empty()) {
        EventRecord event{};
        WaitNextEvent(0, &event, 6, nullptr);
    }
    EXPECT_EQ(seen.dropped, std::vector<std::string>{MessageFileURL::FromPath(expected)});
    // The loop stops after the pass that recorded the drop, so both leave messages must have come
    // by then, each in its place.
    const std::vector<DragTrackingMessage> heard = {kDragTrackingEnterHandler, kDragTrackingEnterWindow,
                                                    kDragTrackingInWindow, kDragTrackingLeaveWindow,
                                                    kDragTrackingLeaveHandler};
    EXPECT_EQ(seen.messages, heard);
    // The handlers go while the window still exists and before seen, which they point to, leaves
    // scope.
    RemoveTrackingHandler(Track, window);
    RemoveReceiveHandler(Receive, window);
    gtk_widget_destroy(top);
    DisposeWindow(window);
}

} // namespace
