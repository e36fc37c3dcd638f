// Names of d-characters only (the volume, and folders of a strict ISO
// disc): small letters become capitals, anything else that is no
// d-character is refused, with a beep when typed.
#pragma once

#include "src/hiview/inline/CInlineTextFilter.h"

class CISODCharsFilterX : public CInlineTextFilter {
public:
    unsigned long ConvertChar(unsigned long c, const TCFString& text, const SInlineRefCon* refCon,
                              bool typed) override;
    // Refuses a text with any other character; an interactive refusal
    // selects the field's text and names the first such character in
    // alert 129.
    long Validate(TCFString& text, const SInlineRefCon* refCon, bool interactive) override;

    // Kept for the callers that set it on every ISO filter alike; a
    // d-character name allows no DOS characters whatever it says.
    void SetAllowDosNames(bool allow) { fAllowDosNames = allow; }

private:
    bool fAllowDosNames = false;
};
