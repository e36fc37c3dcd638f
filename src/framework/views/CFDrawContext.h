// How CFDraw draws a text: the theme font, the draw state (inactive draws
// dimmed), the justification and whether lines wrap.
#pragma once

#include "carbon/drawing/Appearance.h"

struct CFDrawContext {
    CFDrawContext(ThemeFontID fontID = kThemeSystemFont, ThemeDrawState drawState = kThemeStateActive,
                  void* cgContext = nullptr)
        : font(fontID), state(drawState), context(cgContext) {}

    CFDrawContext& SetFont(ThemeFontID fontID) {
        font = fontID;
        return *this;
    }
    // 0 default, 1 centred, -1 flush right, -2 flush left.
    CFDrawContext& SetJustification(short just) {
        justification = just;
        return *this;
    }
    CFDrawContext& SetWrap(bool wrapLines) {
        wrap = wrapLines;
        return *this;
    }

    ThemeFontID font;
    ThemeDrawState state;
    // Drawing goes to the current QuickDraw port; there is no other context
    // to draw into in this build.
    void* context;
    short justification = 0;
    bool wrap = false;
};
