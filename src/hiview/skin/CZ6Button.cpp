/*
 * Reaches the Z6Button behind a view handle and forwards the caption's setup to it.
 */
#include "src/hiview/skin/CZ6Button.h"

#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/skin/Z6Button.h"

Z6Button* CZ6Button::GetZ6Button() const { return GetTViewFromControl<Z6Button>(*this, true); }

void CZ6Button::InitializeCaption(bool centre, const ControlFontStyleRec* style) const {
    GetZ6Button()->InitializeCaption(centre, style);
}
