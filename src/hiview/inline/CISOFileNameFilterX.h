// ISO file names (8.3 with an optional version): d-characters, or DOS
// characters when the disc allows them, with "." and ";" for the extension
// and the version. A name that does not fit is offered its 8.3 form.
#pragma once

#include "src/hiview/inline/CInlineTextFilter.h"

class CISOFileNameFilterX : public CInlineTextFilter {
public:
    unsigned long ConvertChar(unsigned long c, const TCFString& text, const SInlineRefCon* refCon,
                              bool typed) override;
    // A valid file name passes. Interactively, alert 7014 offers the
    // corrected name: taking it puts it in text and accepts; declining
    // keeps the field open.
    long Validate(TCFString& text, const SInlineRefCon* refCon, bool interactive) override;

    void SetAllowDosNames(bool allow) { fAllowDosNames = allow; }

private:
    bool fAllowDosNames = false;
};
