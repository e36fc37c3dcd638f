// What a name may hold while it is edited in place. The base lets every
// character through and accepts every text.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/hiview/inline/SInlineRefCon.h"

class CInlineTextFilter {
public:
    CInlineTextFilter() = default;
    CInlineTextFilter(const CInlineTextFilter&) = delete;
    CInlineTextFilter& operator=(const CInlineTextFilter&) = delete;
    virtual ~CInlineTextFilter();

    // The character to insert in place of c, 0 to refuse it. typed is true
    // for a key press, false while a paste is being tested.
    virtual unsigned long ConvertChar(unsigned long c, const TCFString& text, const SInlineRefCon* refCon, bool typed);
    // 0 accepts the final text (which it may change); nonzero refuses it.
    // interactive: the user is still there to be told why.
    virtual long Validate(TCFString& text, const SInlineRefCon* refCon, bool interactive);
    // Nonzero undoes the keystroke that produced text.
    virtual long Monitor(const TCFString& text, const SInlineRefCon* refCon);
};
