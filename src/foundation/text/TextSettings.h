// Font numbers by name and the system-font switches that pop-up menus use to
// draw in their own font.
#pragma once

#include "base/MacTypes.h"

// The family number of a font name; 0 for the system font's name (case and
// diacritics ignored), -1 when no font has the name.
void GetFontNumber(ConstStr255Param name, short* number);

// Sets the system font family and size; when either changes, text measuring
// starts afresh.
void TCLSetSystemFont(short family, short size);
void TCLGetSystemFont(short* family, short* size);
// Nothing to undo: the settings stay until set again.
void TCLResetSystemFont();

// The next drawing in inverse mode uses the highlight colour.
void TCLSetHiliteMode();
