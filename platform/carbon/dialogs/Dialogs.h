// The Dialog Manager's alerts: an 'ALRT' resource names its 'DITL' item list
// and which button is the default; the static texts show the four shared
// parameters ^0..^3 set with ParamText.
//
// This build has no screen to put an alert on: each alert is described to the
// interaction policy (InteractionPolicy.h), which answers it, and is written
// as one line on stderr with the button it was answered with. Dialogs from
// 'DLOG' resources live in memory: their items can be read and changed.
#pragma once

#include "base/MacTypes.h"
#include "carbon/windows/WindowRefs.h"
#include "corefoundation/CFString.h"

using DialogRef = struct OpaqueDialogPtr*;
using DialogPtr = DialogRef;
using DialogItemIndex = SInt16;
using DialogItemType = SInt16;
using ControlRef = struct OpaqueControlRef*;
using ControlPartCode = SInt16;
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

// --- Dialogs from 'DLOG' resources and their items

// The dialog of 'DLOG' dialogID with the items of its 'DITL'; null when
// either is missing or malformed (ResError tells which). dStorage must be
// null; behind is not used: there is one layer of windows.
DialogRef GetNewDialog(SInt16 dialogID, void* dStorage, WindowRef behind);
void DisposeDialog(DialogRef theDialog);
WindowRef GetDialogWindow(DialogRef dialog);
// The dialog whose window this is; null for other windows.
DialogRef GetDialogFromWindow(WindowRef window);
DialogItemIndex CountDITL(DialogRef theDialog);
// The kind (with the disabled bit), a handle of the item (its control for
// buttons) and its rectangle; zeroes for an item the dialog lacks.
void GetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType* itemType, Handle* item,
                   Rect* box);
// The title of a button or the text of a text item, by its item handle.
void GetDialogItemText(Handle item, Str255 text);
void SetDialogItemText(Handle item, ConstStr255Param text);
OSErr GetDialogItemAsControl(DialogRef inDialog, SInt16 inItemNo, ControlRef* outControl);
DialogItemIndex GetDialogDefaultItem(DialogRef dialog);
DialogItemIndex GetDialogCancelItem(DialogRef dialog);
OSErr SetDialogDefaultItem(DialogRef theDialog, DialogItemIndex newItem);
OSErr SetDialogCancelItem(DialogRef theDialog, DialogItemIndex newItem);

// Controls of dialogs: the highlighted part (0 none; 10 a pushed button).
enum : ControlPartCode { kControlNoPart = 0, kControlButtonPart = 10 };
void HiliteControl(ControlRef theControl, ControlPartCode hiliteState);
ControlPartCode GetControlHilite(ControlRef inControl);
void GetControlTitle(ControlRef theControl, Str255 title);
// The title in Mac Roman; -50 for a title it cannot express.
OSStatus SetControlTitleWithCFString(ControlRef inControl, CFStringRef inString);
