// Standard alerts and sheets: a message, an informative text and up to three
// buttons (default, cancel, other), built from texts rather than resources.
//
// Headless, each alert is put to the interaction policy when it runs (a sheet
// when it is shown) and written as one line on stderr. A policy that leaves
// the alert to its events (kAlertLeftToEvents) has it run on the Event
// Manager's queue: the modal filter sees every event (null events once a
// tick), and without a filter Return or Enter picks the default button,
// Escape or Command-period the cancel button.
#pragma once

#include "base/MacTypes.h"
#include "carbon/dialogs/Dialogs.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/windows/WindowRefs.h"
#include "corefoundation/CFString.h"

// Button positions of a standard alert, which are also its dialog items.
enum : DialogItemIndex {
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3,
    kAlertStdAlertHelpButton = 4,
};

// Where the alert appears; kept, not used without a screen.
enum : UInt16 {
    kWindowDefaultPosition = 0,
    kWindowAlertPositionParentWindow = 0xB00A,
    kWindowAlertPositionMainScreen = 0x300A,
};

enum : UInt32 { kStdCFStringAlertVersionOne = 1 };

// A title of -1 stands for the platform's own "OK" or "Cancel".
inline const CFStringRef kAlertDefaultOKText = reinterpret_cast<CFStringRef>(-1);
inline const CFStringRef kAlertDefaultCancelText = reinterpret_cast<CFStringRef>(-1);

struct AlertStdCFStringAlertParamRec {
    UInt32 version;
    Boolean movable;
    Boolean helpButton;
    CFStringRef defaultText; // null: "OK"
    CFStringRef cancelText;  // null: no cancel button
    CFStringRef otherText;   // null: no other button
    SInt16 defaultButton;    // a button position, 0 none
    SInt16 cancelButton;     // a button position, 0 none
    UInt16 position;
    UInt32 flags;
};

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version);

OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert);
// Runs the alert until a button is chosen, answers its position and disposes
// of the alert.
OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP filterProc, DialogItemIndex* outItemHit);

// Names the 'ALRT' resource the alert stands for, in its stderr line and in
// what the interaction policy is told; 0 when it was built from texts alone.
void SetStandardAlertResourceID(DialogRef alert, SInt16 alertID);

// A sheet: the same alert shown on a parent window. Its buttons send the
// command kHICommandOK, kHICommandCancel or kHICommandOther to notifyTarget.
OSStatus CreateStandardSheet(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, EventTargetRef notifyTarget,
                             DialogRef* outSheet);
