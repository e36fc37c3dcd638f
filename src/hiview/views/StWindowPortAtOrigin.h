// The window's port made current with its origin at (0, 0) for the scope;
// the previous port, and the window port's clip and origin, come back after.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "carbon/windows/MacWindows.h"
#include "src/hiview/views/StRegion.h"

class StWindowPortAtOrigin {
public:
    explicit StWindowPortAtOrigin(WindowRef window) {
        GetPort(&fSavedPort);
        if (!window) return;
        SetPortWindowPort(window);
        GetClip(fSavedClip);
        GetPortBounds(GetWindowPort(window), &fSavedBounds);
        SetOrigin(0, 0);
        fRestore = true;
    }
    ~StWindowPortAtOrigin() {
        if (fRestore) {
            SetOrigin(fSavedBounds.left, fSavedBounds.top);
            SetClip(fSavedClip);
        }
        SetPort(fSavedPort);
    }
    StWindowPortAtOrigin(const StWindowPortAtOrigin&) = delete;
    StWindowPortAtOrigin& operator=(const StWindowPortAtOrigin&) = delete;

private:
    GrafPtr fSavedPort = nullptr;
    StRegion fSavedClip;
    Rect fSavedBounds{};
    bool fRestore = false;
};
