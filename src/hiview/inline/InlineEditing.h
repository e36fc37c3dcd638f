// The program-wide side of editing names in place: the switch that stops
// edits while the program must not be interrupted, the one client whose
// edit field exists, and the measures and checks the edits share.
#pragma once

#include "carbon/hiview/HIView.h"
#include "src/foundation/text/TCFString.h"
#include "src/hiview/inline/SInlineRefCon.h"

class CInlineEditClient;
class CInlineTextFilter;

// Enabled while every disable is matched by an enable.
bool IsInlineEditingEnabled();
// Kills a running edit (when enabled) and blocks new ones.
void DisableInlineEditing();
void EnableInlineEditing();

// The client whose edit field exists, or null; at most one at a time.
CInlineEditClient* GetCurrentInlineEditClient();
void SetCurrentInlineEditClient(CInlineEditClient* client);

// Whether the clipboard's text may be pasted into the field: both its 'TEXT'
// and its 'utxt' data must exist, hold no line end and, with a filter, be
// left as they are by the filter.
bool IsTextClipValid(CInlineTextFilter* filter, const TCFString& text, const SInlineRefCon* refCon);
// The box of the text drawn in the theme font: from (0, 0), one line high,
// as wide as the text (2 for an empty one). Answers the width.
short GetTextControlTightBounds(const TCFString& text, ThemeFontID font, Rect* rect);
// Theme fonts 0 to 3 are the control fonts -1 to -4; anything else throws -50.
SInt16 ThemeToControlFontID(ThemeFontID font);
ThemeFontID ControlToThemeFontID(SInt16 font);
