// A model window shown by the GTK presenter, for gtk_desktop_e2e.py: it
// draws a picture into a window's backing store, writes the backing store
// as the headless presenter dumps it, shows the window and serves the loop
// until SIGTERM. Exits 77 when GTK finds no display.
// Usage: gtk_window_probe PNG
#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/gtk/GtkPresenter.h"
#include "carbon/windows/MacWindows.h"

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t gStop = 0;

void Stop(int) { gStop = 1; }

void DrawPicture() {
    Rect all{0, 0, 240, 360};
    EraseRect(&all);
    const RGBColor colours[] = {{0xFFFF, 0, 0}, {0, 0x8000, 0}, {0, 0, 0xFFFF}, {0x8000, 0x8000, 0x8000}};
    for (short i = 0; i < 4; ++i) {
        Rect band{short(20 + i * 50), short(20 + i * 30), short(60 + i * 50), short(200 + i * 30)};
        RGBForeColor(&colours[i]);
        PaintRect(&band);
    }
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    PenSize(3, 3);
    Rect ring{30, 220, 200, 340};
    FrameOval(&ring);
    MoveTo(10, 230);
    LineTo(350, 10);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gtk_window_probe PNG\n");
        return 2;
    }
    if (!GtkPresenter::Start()) return 77;
    std::signal(SIGTERM, Stop);
    Rect bounds{120, 80, 360, 440};
    WindowRef window = nullptr;
    if (CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &bounds, &window) != noErr) return 1;
    SetWindowTitleWithCFString(window, CFSTR("Kavor probe"));
    SetPortWindowPort(window);
    DrawPicture();
    if (HeadlessPresenter::DumpWindowPNG(window, argv[1]) != noErr) return 1;
    ShowWindow(window);
    EventRecord event;
    while (!gStop)
        if (WaitNextEvent(everyEvent, &event, 6, nullptr) && event.what == updateEvt) {
            // The picture is in the backing store already.
            BeginUpdate(window);
            EndUpdate(window);
        }
    DisposeWindow(window);
    return 0;
}
