// The record behind ControlRef: a dialog's item (what a 'DITL' entry holds,
// with its live state) or a control made in a window from a 'CNTL' resource.
// Shared by the dialog and control calls of this module only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/controls/Controls.h"
#include "carbon/dialogs/Dialogs.h"
#include "carbon/windows/WindowRefs.h"

#include <string>

struct OpaqueDialogPtr;

struct OpaqueControlRef {
    DialogItemType kind = kUserDialogItem; // with kItemDisableBit when disabled
    Rect bounds{};                         // window coordinates
    std::string text;                      // Mac Roman bytes of a title or text
    SInt16 resourceID = 0;
    SInt16 hilite = 0; // control part highlighted, 0 none, 255 inactive
    OpaqueDialogPtr* owner = nullptr;

    // Controls made in a window.
    WindowRef window = nullptr;
    SInt16 procID = 0;
    SInt16 value = 0;
    SInt16 minimum = 0;
    SInt16 maximum = 0;
    SInt32 viewSize = 0;
    bool visible = false;
    SRefCon refCon = 0;
    ControlActionUPP action = nullptr;
};
