// The dialog text field that item lists name "CISOText": a versatile text
// field that carries one name filter of each kind, so that a dialog can
// give each of its name fields the rule of its volume without making
// filters of its own. It starts without a filter.
#pragma once

#include "src/framework/dialogs/CVersatileDialogText.h"
#include "src/ui/CISOACharsFilter.h"
#include "src/ui/CISODCharsFilter.h"
#include "src/ui/CISOFileNameFilter.h"
#include "src/ui/CMacCharsFilter.h"

class CISOText : public CVersatileDialogText {
public:
    CMacCharsFilter* GetMacCharsFilter() { return &fMacCharsFilter; }
    CISODCharsFilter* GetISODCharsFilter() { return &fISODCharsFilter; }
    CISOFileNameFilter* GetISOFileNameFilter() { return &fISOFileNameFilter; }
    CISOACharsFilter* GetISOACharsFilter() { return &fISOACharsFilter; }

private:
    CMacCharsFilter fMacCharsFilter;
    CISODCharsFilter fISODCharsFilter;
    CISOFileNameFilter fISOFileNameFilter;
    CISOACharsFilter fISOACharsFilter;
};
