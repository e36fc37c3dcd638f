// A 32-bit offscreen world made the current port for as long as it lives;
// the port that was current before comes back after.
#pragma once

#include "base/MacErrors.h"
#include "carbon/drawing/QuickDraw.h"

class CurrentWorld {
public:
    explicit CurrentWorld(Rect bounds) {
        GetGWorld(&fSavedPort, &fSavedDevice);
        fStatus = NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0);
        if (fStatus == noErr) SetGWorld(fWorld, nullptr);
    }
    ~CurrentWorld() {
        SetGWorld(fSavedPort, fSavedDevice);
        if (fWorld) DisposeGWorld(fWorld);
    }
    CurrentWorld(const CurrentWorld&) = delete;
    CurrentWorld& operator=(const CurrentWorld&) = delete;

    QDErr Status() const { return fStatus; }
    GWorldPtr World() const { return fWorld; }

private:
    GWorldPtr fWorld = nullptr;
    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
    QDErr fStatus = noErr;
};
