// What a presenter with a display hears of the model: windows shown, hidden,
// moved, resized, retitled and disposed of, drawing to show, the menu bar,
// the beep. The model stays the one truth and calls the observer
// after each change; the headless run installs none. Main thread only,
// but for the beep.
#pragma once

#include "carbon/windows/MacWindows.h"

class PresenterObserver {
public:
    virtual ~PresenterObserver() = default;
    virtual void WindowShown(WindowRef window) = 0;
    virtual void WindowHidden(WindowRef window) = 0;
    virtual void WindowMoved(WindowRef window) = 0;
    virtual void WindowResized(WindowRef window) = 0;
    virtual void WindowRetitled(WindowRef window) = 0;
    // Before the window's port goes.
    virtual void WindowDisposed(WindowRef window) = 0;
    // Drawing reached that part of the window's backing store (local).
    virtual void WindowAreaDrawn(WindowRef window, const Rect& area) = 0;
    // The event loop is about to wait: what the program drew since the last
    // pass, anywhere in its windows, is due on the screen.
    virtual void LoopPassing() = 0;
    // A tracking loop asks whether the button is still down without going
    // through the event loop: the display's input so far is due.
    virtual void InputWanted() = 0;
    // Menus added to or taken from the bar, or the bar drawn again.
    virtual void MenuBarChanged() = 0;
    // SysBeep was called, on any thread.
    virtual void Beeped() = 0;
};

namespace carbon_internal {
// Null takes the observer away.
void SetPresenterObserver(PresenterObserver* observer);
PresenterObserver* CurrentPresenterObserver();
} // namespace carbon_internal
