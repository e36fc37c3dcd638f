// Dialogs built from 'DLOG' resources and the items of any dialog.
#include "carbon/dialogs/DialogRecord.h"
#include "carbon/dialogs/Dialogs.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"

#include <algorithm>
#include <cstring>

namespace {

// 'DLOG': bounds (8), procID (2), visible (1), pad, goAway (1), pad,
// refCon (4), item list id (2), then the title.
constexpr Size kDialogTemplateItemsOffset = 18;
// The item list id ends at 18 + 2 = 20, so this size covers the fields read below; the title isn't
// read.
constexpr Size kDialogTemplateMinimumSize = 20;

// Item numbers start at 1. Zero, negative numbers and numbers past the last item give null, which
// the callers have to handle.
DialogItemRecord* ItemOf(DialogRef dialog, DialogItemIndex itemNo) {
    if (!dialog || itemNo < 1 || size_t(itemNo) > dialog->items.size()) return nullptr;
    return &dialog->items[size_t(itemNo) - 1];
}

void CopyPString(const std::string& text, Str255 out) {
    // The length byte can hold 255 at most, so longer text is cut there.
    size_t length = std::min<size_t>(text.size(), 255);
    out[0] = UInt8(length);
    std::memcpy(out + 1, text.data(), length);
}

} // namespace

DialogRef GetNewDialog(SInt16 dialogID, void* dStorage, WindowRef) {
    if (dStorage) return nullptr;
    Handle resource = GetResource('DLOG', dialogID);
    if (!resource || !*resource || GetHandleSize(resource) < kDialogTemplateMinimumSize) return nullptr;
    SInt16 itemListID = SInt16(ReadBE16(*resource + kDialogTemplateItemsOffset));
    auto* dialog = new OpaqueDialogPtr;
    if (!carbon_internal::ReadDialogItems(itemListID, dialog->items)) {
        delete dialog;
        return nullptr;
    }
    for (DialogItemRecord& item : dialog->items)
        item.owner = dialog;
    dialog->window.dialog = dialog;
    // Byte 10 is the visible flag, after 8 bytes of bounds and 2 of procID.
    dialog->window.visible = resource[0][10] != 0;
    dialog->defaultItem = dialog->items.empty() ? 0 : 1;
    return dialog;
}

void DisposeDialog(DialogRef theDialog) {
    // The items are part of the dialog, so this has to run while they still exist, before the
    // delete.
    if (theDialog) carbon_internal::ForgetControlTargets(theDialog);
    delete theDialog;
}

WindowRef GetDialogWindow(DialogRef dialog) {
    // The window is a member of the dialog, so this pointer dies with the dialog.
    return dialog ? &dialog->window : nullptr;
}

DialogRef GetDialogFromWindow(WindowRef window) {
    return window ? window->dialog : nullptr;
}

DialogItemIndex CountDITL(DialogRef theDialog) {
    return theDialog ? DialogItemIndex(theDialog->items.size()) : 0;
}

void GetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType* itemType, Handle* item,
                   Rect* box) {
    DialogItemRecord* record = ItemOf(theDialog, itemNo);
    if (itemType) *itemType = record ? record->kind : 0;
    // The handle is the item record's own address and not a Memory Manager handle. It is meant for
    // calls that cast it back, such as GetDialogItemText, and stays valid while the dialog lives
    // and its item vector isn't resized.
    if (item) *item = reinterpret_cast<Handle>(record);
    if (box) *box = record ? record->bounds : Rect{};
}

void GetDialogItemText(Handle item, Str255 text) {
    auto* record = reinterpret_cast<DialogItemRecord*>(item);
    CopyPString(record ? record->text : std::string(), text);
}

void SetDialogItemText(Handle item, ConstStr255Param text) {
    auto* record = reinterpret_cast<DialogItemRecord*>(item);
    // The first byte is the length. A null text leaves the old one in place.
    if (record && text) record->text.assign(reinterpret_cast<const char*>(text + 1), text[0]);
}

OSErr GetDialogItemAsControl(DialogRef inDialog, SInt16 inItemNo, ControlRef* outControl) {
    DialogItemRecord* record = ItemOf(inDialog, inItemNo);
    // An item record is itself a control record, so no separate control is made. For a missing
    // item the caller gets null here and paramErr below.
    if (outControl) *outControl = record;
    return record ? noErr : paramErr;
}

DialogItemIndex GetDialogDefaultItem(DialogRef dialog) {
    return dialog ? dialog->defaultItem : 0;
}

DialogItemIndex GetDialogCancelItem(DialogRef dialog) {
    return dialog ? dialog->cancelItem : 0;
}

OSErr SetDialogDefaultItem(DialogRef theDialog, DialogItemIndex newItem) {
    if (!theDialog) return paramErr;
    theDialog->defaultItem = newItem;
    return noErr;
}

OSErr SetDialogCancelItem(DialogRef theDialog, DialogItemIndex newItem) {
    if (!theDialog) return paramErr;
    theDialog->cancelItem = newItem;
    return noErr;
}

void HiliteControl(ControlRef theControl, ControlPartCode hiliteState) {
    if (carbon_internal::IsView(theControl)) {
        // The inactive part is the classic way of deactivating a control;
        // leaving it activates the control again.
        if (hiliteState == kControlInactivePart) carbon_internal::SetViewActive(theControl, false);
        else if (theControl->hilite == kControlInactivePart) carbon_internal::SetViewActive(theControl, true);
        // The test above needs the old part in hilite, so activation is settled before the view is
        // given the new one.
        return carbon_internal::HiliteView(theControl, hiliteState);
    }
    if (theControl) theControl->hilite = hiliteState;
}

ControlPartCode GetControlHilite(ControlRef inControl) {
    return inControl ? inControl->hilite : ControlPartCode(kControlNoPart);
}

void GetControlTitle(ControlRef theControl, Str255 title) {
    if (carbon_internal::IsView(theControl)) {
        CFStringRef text = nullptr;
        // Emptied first, so that the early return below leaves a valid empty title.
        title[0] = 0;
        if (CopyControlTitleAsCFString(theControl, &text) != noErr || !text) return;
        // Text that is over 255 bytes or can't be written in Mac Roman gives an empty title, not a
        // cut one.
        if (!CFStringGetPascalString(text, title, 256, kCFStringEncodingMacRoman)) title[0] = 0;
        CFRelease(text);
        return;
    }
    CopyPString(theControl ? theControl->text : std::string(), title);
}

OSStatus SetControlTitleWithCFString(ControlRef inControl, CFStringRef inString) {
    if (carbon_internal::IsView(inControl)) return carbon_internal::SetViewTitle(inControl, inString);
    if (!inControl || !inString) return paramErr;
    Str255 title;
    // Plain records keep Mac Roman bytes, so a string with characters outside that set or over 255
    // bytes is refused with paramErr and the old title stays.
    if (!CFStringGetPascalString(inString, title, sizeof title, kCFStringEncodingMacRoman)) return paramErr;
    inControl->text.assign(reinterpret_cast<const char*>(title + 1), title[0]);
    return noErr;
}
