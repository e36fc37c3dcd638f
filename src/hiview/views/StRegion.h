// A QuickDraw region for the length of a scope.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/core/Fail.h"

class StRegion {
public:
    StRegion() : fRegion(FailNIL(NewRgn())) {}
    ~StRegion() { DisposeRgn(fRegion); }
    StRegion(const StRegion&) = delete;
    StRegion& operator=(const StRegion&) = delete;
    operator RgnHandle() const { return fRegion; }

private:
    RgnHandle fRegion;
};
