// A dialog field of ISO a-characters (the identifiers of a volume's
// descriptor): small letters become capitals, anything else that is no
// a-character beeps and is dropped, and a text with any other character is
// explained and refused.
#pragma once

#include "src/framework/dialogs/CVersatileTextFilter.h"

class CISOACharsFilter : public CVersatileTextFilter {
public:
    char ConvertChar(CVersatileDialogText* field, char ch) override;
    bool Validate(CVersatileDialogText* field) override;
};
