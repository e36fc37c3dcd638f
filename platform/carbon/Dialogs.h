// The Dialog Manager's alerts: an 'ALRT' resource names its 'DITL' item list
// and which button is the default; the static texts show the four shared
// parameters ^0..^3 set with ParamText.
//
// This build has no screen to put an alert on: each alert is described to the
// interaction policy (InteractionPolicy.h), which answers it, and is written
// as one line on stderr with the button it was answered with. No events reach
// the alert, so a modal filter is never called.
#pragma once

#include "base/MacTypes.h"

using DialogRef = struct OpaqueDialogPtr*;
using DialogPtr = DialogRef;
using DialogItemIndex = SInt16;
using DialogItemType = SInt16;
struct EventRecord;

using ModalFilterProcPtr = Boolean (*)(DialogRef theDialog, EventRecord* theEvent, DialogItemIndex* itemHit);
using ModalFilterUPP = ModalFilterProcPtr;

// Item kinds of a 'DITL' item list.
enum : DialogItemType {
    kUserDialogItem = 0,
    kButtonDialogItem = 4,
    kCheckBoxDialogItem = 5,
    kRadioButtonDialogItem = 6,
    kResourceControlDialogItem = 7,
    kStaticTextDialogItem = 8,
    kEditTextDialogItem = 16,
    kIconDialogItem = 32,
    kPictureDialogItem = 64,
    kItemDisableBit = 128,
};

// Sets ^0..^3 for the alerts that follow; a null parameter keeps its text.
void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2,
               ConstStr255Param param3);

// Show alert alertID and answer the 'DITL' item number of the button chosen,
// or -1 when the 'ALRT' or its 'DITL' cannot be read. The default button is
// item 1, or item 2 when bit 3 of the alert's stages word is set; the other of
// the two, when it is a button, is the cancel button.
DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex StopAlert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex NoteAlert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex CautionAlert(SInt16 alertID, ModalFilterUPP modalFilter);
