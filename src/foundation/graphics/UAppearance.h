// The Appearance Manager's drawing state, where the system has version 1.1.
#pragma once

#include "carbon/drawing/Appearance.h"

class UAppearance {
public:
    static constexpr OSStatus kAppearanceMissing = -30580;

    // state is null first; kAppearanceMissing without Appearance 1.1.
    static OSStatus GetThemeDrawingState(ThemeDrawingState* state);
    static OSStatus SetThemeDrawingState(ThemeDrawingState state, bool disposeNow);
};
