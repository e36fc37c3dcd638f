// A dialog field of an ISO file name (8.3 with an optional version):
// d-characters, or DOS characters when allowed, with "." and ";". A name
// that does not fit is offered its corrected 8.3 form.
#pragma once

#include "src/framework/dialogs/CVersatileTextFilter.h"

class CISOFileNameFilter : public CVersatileTextFilter {
public:
    char ConvertChar(CVersatileDialogText* field, char ch) override;
    // A valid name is written back and passes. Otherwise alert 7014 offers
    // the corrected name: taking it puts it in the field, selected, and
    // passes; declining fails.
    bool Validate(CVersatileDialogText* field) override;
    virtual void SetAllowDosNames(bool allow) { fAllowDosNames = allow; }

private:
    bool fAllowDosNames = false;
};
