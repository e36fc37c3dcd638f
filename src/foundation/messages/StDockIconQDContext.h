// Drawing into the application's Dock tile for the length of a scope.
#pragma once

#include "carbon/drawing/QuickDraw.h"

class StDockIconQDContext {
public:
    StDockIconQDContext();
    ~StDockIconQDContext();
    StDockIconQDContext(const StDockIconQDContext&) = delete;
    StDockIconQDContext& operator=(const StDockIconQDContext&) = delete;

    // The tile's port; null where the system has no Dock.
    CGrafPtr GetCGrafPtr() const { return fPort; }
    // Shows what was drawn.
    void Flush();

private:
    CGrafPtr fPort = nullptr;
};
