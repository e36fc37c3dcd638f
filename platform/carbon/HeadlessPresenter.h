// The headless presenter: the desktop without a display. It stands for the
// user's hands on the model (clicks at global points, keys by virtual key
// code and modifiers, menu choices, the program coming to the front or going
// behind) and for the eyes (a window's backing store as a PNG file, the
// beeps, the menu bar's drawings). Tests, --headless and server mode use it.
// Its mouse and activation go to the model through ModelInput, which the
// GTK presenter shares. Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/events/Events.h"
#include "carbon/menus/Menus.h"
#include "carbon/windows/WindowRefs.h"

#include <vector>

struct OpaqueDragRef;

class HeadlessPresenter {
public:
    // Moves the mouse there; a window's parts are found with FindWindow.
    static void MoveMouse(Point global);
    // A mouse-down then a mouse-up at the point.
    static void Click(Point global, EventModifiers modifiers = 0);
    static void MouseDown(Point global, EventModifiers modifiers = 0);
    static void MouseUp(Point global, EventModifiers modifiers = 0);
    // A mouse-down at from with the button held: the next DragWindow,
    // ResizeWindow, TrackGoAway or TrackBox follows the mouse to to, where
    // the button comes up (a mouse-up is queued there).
    static void Drag(Point from, Point to, EventModifiers modifiers = 0);
    // A mouse-down at the path's first point with the button held: the next
    // TrackDrag follows the path (global points), a tracking message at each
    // point and a tick of the clock from one to the next, and the button
    // comes up at the last point, where the drag drops, or on the trash.
    static void DragAlong(const std::vector<Point>& path, bool toTrash = false, EventModifiers modifiers = 0);
    // A drag made outside the program (files from the desktop, another
    // program's items), carried the same way along the path and dropped at
    // its end; noErr when the program took it, else userCanceledErr.
    static OSErr DragIn(OpaqueDragRef* drag, const std::vector<Point>& path);
    // A key-down then a key-up of the key, its character given by the
    // keyboard layout under the modifiers (cmdKey, shiftKey, optionKey,
    // controlKey, alphaLock).
    static void PressKey(UInt16 virtualKeyCode, EventModifiers modifiers = 0);
    // Each character of the UTF-8 text as a key-down then a key-up: its Mac
    // Roman character, on the US key that gives it (with Shift added when the
    // key needs it) or on key 0 when none does; characters Mac Roman lacks
    // are left out. A focused view hears each as a raw key ('kchr', 'kuni',
    // 'kmod', 'kcod').
    static void TypeText(const char* utf8, EventModifiers modifiers = 0);
    // The next MenuSelect answers the item, and a mouse-down in the menu bar
    // is posted for the program to track it.
    static void ChooseMenuItem(MenuID menuID, MenuItemIndex item);
    // Sends the application target 'appl' 1 (activated) or 2 (deactivated).
    static OSStatus SetApplicationActive(bool active);
    // The window's backing store as a PNG file; -5600 for no window, ioErr
    // when the file cannot be written.
    static OSStatus DumpWindowPNG(WindowRef window, const char* path);
    // SysBeep calls since the program started.
    static UInt32 BeepCount();
    static UInt32 MenuBarDrawCount();
};
