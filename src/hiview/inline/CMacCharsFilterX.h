// Names on a Mac volume: a colon separates path parts there, so a typed or
// pasted colon becomes a hyphen.
#pragma once

#include "src/hiview/inline/CInlineTextFilter.h"

class CMacCharsFilterX : public CInlineTextFilter {
public:
    unsigned long ConvertChar(unsigned long c, const TCFString& text, const SInlineRefCon* refCon,
                              bool typed) override;
};
