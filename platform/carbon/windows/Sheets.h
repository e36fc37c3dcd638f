// Sheets: windows shown on a parent window. Headless, a sheet is put to the
// interaction policy when it is shown; a chosen button is kept as the command
// of the sheet, for the loop that waits on the sheet, and sent to the window
// the sheet is shown on as a command event (kEventCommandProcess).
#pragma once

#include "base/MacTypes.h"
#include "carbon/dialogs/Dialogs.h"
#include "carbon/windows/WindowRefs.h"

enum : UInt32 {
    kHICommandOK = 'ok  ',
    kHICommandCancel = 'not!',
    kHICommandOther = 'othr',
};

using HIViewRef = ControlRef;
using HIViewPartCode = ControlPartCode;

OSStatus ShowSheetWindow(WindowRef inSheet, WindowRef inParentWindow);
OSStatus HideSheetWindow(WindowRef inSheet);
OSStatus GetSheetWindowParent(WindowRef inSheet, WindowRef* outParentWindow);
EventTargetRef GetWindowEventTarget(WindowRef inWindow);
// The front visible window of the application (MacWindows.h); null when none
// is shown. A sheet shown on a window of the order stands in front of it.
WindowRef FrontWindow();
Boolean IsWindowVisible(WindowRef window);

// The command of the button chosen on the sheet; false while none is.
Boolean GetSheetWindowChosenCommand(WindowRef inSheet, UInt32* outCommand);
// Clicks a button of a dialog or sheet as the user would.
OSStatus HIViewSimulateClick(HIViewRef inView, HIViewPartCode inPartToClick, UInt32 inModifiers,
                             ControlPartCode* outPartClicked);
