// Names on a Mac volume typed into a dialog field: a colon separates path
// parts there, so a typed colon becomes a hyphen.
#pragma once

#include "src/framework/dialogs/CVersatileTextFilter.h"

class CMacCharsFilter : public CVersatileTextFilter {
public:
    char ConvertChar(CVersatileDialogText* field, char ch) override;
};
