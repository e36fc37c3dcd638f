// A dialog field of ISO d-characters (volume and folder names of a strict
// ISO disc): small letters become capitals, anything else that is no
// d-character beeps and is dropped, and a text with any other character
// (pasted, or set by the program) is explained and refused.
#pragma once

#include "src/framework/dialogs/CVersatileTextFilter.h"

class CISODCharsFilter : public CVersatileTextFilter {
public:
    char ConvertChar(CVersatileDialogText* field, char ch) override;
    bool Validate(CVersatileDialogText* field) override;
    // Kept for dialogs that set it on every ISO filter alike; d-characters
    // allow no DOS characters whatever it says.
    virtual void SetAllowDosNames(bool allow) { fAllowDosNames = allow; }

private:
    bool fAllowDosNames = false;
};
