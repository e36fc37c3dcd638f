// How a static text is made editable in place: the client that runs its
// edits, the owner's reference words, the character filter and the longest
// text allowed (in UTF-16 units; only a value above 0 limits). The filter
// passes to the view's attachment, which deletes it.
#pragma once

#include "src/hiview/inline/SInlineRefCon.h"

class CInlineTextFilter;

struct SInlineParams {
    CInlineEditClient* client = nullptr;
    SInlineRefCon refCon;
    CInlineTextFilter* filter = nullptr;
    SInt32 maxLength = -1;
};
