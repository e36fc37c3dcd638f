/*
 * Connects a file dialog's callbacks to a handler object. CustomNavEventProc receives the handler
 * as callback data and calls HandleNavEvent, which sizes the custom area, adds the items, and
 * forwards events until the dialog ends. Items have two numberings, their place in the 'DITL' and
 * their number in the whole dialog; IDinDITLtoIDinNavDialog and IsCustomItem convert between them.
 */
#include "src/framework/navigation/CNavEventHandler.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "carbon/controls/Controls.h"
#include "carbon/dialogs/Dialogs.h"
#include "carbon/events/Events.h"
#include "carbon/windows/MacWindows.h"
#include "resources/Resources.h"
#include "src/framework/navigation/UModalAlerts.h"

namespace {

enum : long { kEvent = kNavCBEvent, kCustomize = kNavCBCustomize, kStart = kNavCBStart, kTerminate = kNavCBTerminate };

// The rectangle of 'DLOG' id: top, left, bottom, right; false when missing.
bool DialogRect(short id, Rect& r) {
    Handle dialog = GetResource('DLOG', id);
    // The rectangle is the first 8 bytes of the resource, four big-endian 16-bit numbers.
    if (!dialog || !*dialog || GetHandleSize(dialog) < 8) return false;
    const auto* bytes = reinterpret_cast<const UInt8*>(*dialog);
    r = Rect{SInt16(ReadBE16(bytes)), SInt16(ReadBE16(bytes + 2)), SInt16(ReadBE16(bytes + 4)),
             SInt16(ReadBE16(bytes + 6))};
    return true;
}

} // namespace

CNavEventHandler::CNavEventHandler(short ditlID, short width, short height) : fWidth(width), fHeight(height) {
    if (ditlID != 0) {
        fItemList = GetResource('DITL', ditlID);
        // Detaching takes the handle from the Resource Manager, so that the destructor may dispose
        // of it.
        if (fItemList) DetachResource(fItemList);
    }
    Rect bounds{};
    if ((width == -1 || height == -1) && DialogRect(ditlID, bounds)) {
        // A 'DLOG' with left 40 and right 340 gives a width of 300.
        if (width == -1) fWidth = short(bounds.right - bounds.left);
        if (height == -1) fHeight = short(bounds.bottom - bounds.top);
    }
}

CNavEventHandler::~CNavEventHandler() {
    if (fItemList) DisposeHandle(fItemList);
}

void CNavEventHandler::HandleNavEvent(long selector, NavCBRec* cb) {
    switch (selector) {
    case kEvent: {
        EventRecord* event = cb->eventData.event;
        if (!event) return;
        if (event->what == mouseDown) {
            Point where = event->where;
            Rect window{};
            // The event's point is global; subtracting the content corner makes it local, so 130
            // in a window whose left is 100 becomes 30.
            GetWindowBounds(cb->window, kWindowContentRgn, &window);
            where.h = SInt16(where.h - window.left);
            where.v = SInt16(where.v - window.top);
            if (UInt16 item = IsCustomItem(cb, UInt16(cb->eventData.itemHit)))
                HandleCustomControlClick(cb, item, GetCustomNavControl(cb, item), 1, where);
        }
        UModalAlerts::ProcessModalEvent(*event);
        break;
    }
    case kCustomize:
        // The dialog can send this selector repeatedly while it negotiates the size; only the
        // first request is answered, and later ones leave the rectangle as offered.
        if (!fSized) {
            cb->customRect.right = SInt16(cb->customRect.left + fWidth);
            cb->customRect.bottom = SInt16(cb->customRect.top + fHeight);
            fSized = true;
        }
        break;
    case kStart:
        // The items are added before StartSelf, because subclasses look up their controls there.
        if (fItemList) NavCustomControl(cb->context, kNavCtlAddControlList, fItemList);
        StartSelf(cb);
        break;
    case kTerminate:
        TerminateSelf(cb);
        break;
    default:
        break;
    }
}

void CNavEventHandler::StartSelf(NavCBRec*) {}

void CNavEventHandler::TerminateSelf(NavCBRec*) {}

UInt16 CNavEventHandler::IsCustomItem(NavCBRec* cb, UInt16 itemHit) {
    UInt16 first = IDinDITLtoIDinNavDialog(cb, 1);
    short count = GetNumCustomItems();
    // If the dialog's first control ID is 10, item 1 is 11; with 3 items a hit on 12 gives 12 - 11
    // + 1 = 2, and 14 is outside.
    if (itemHit >= first && itemHit < first + count) return UInt16(itemHit - first + 1);
    return 0;
}

short CNavEventHandler::GetNumCustomItems() {
    if (!fItemList || !*fItemList || GetHandleSize(fItemList) < 2) return 0;
    // A 'DITL' begins with its item count less one, so a stored 2 means 3 items and -1 means none.
    return short(SInt16(ReadBE16(reinterpret_cast<const UInt8*>(*fItemList))) + 1);
}

void CNavEventHandler::HandleCustomControlClick(NavCBRec* cb, UInt16 item, ControlRef control, short, Point) {
    ClickedCustomControl(cb, item, control);
}

void CNavEventHandler::ClickedCustomControl(NavCBRec* cb, UInt16 item, ControlRef control) {
    if (!control) return;
    DialogItemType kind = 0;
    GetDialogItem(GetDialogFromWindow(cb->window), DialogItemIndex(IDinDITLtoIDinNavDialog(cb, item)), &kind, nullptr,
                  nullptr);
    // The disable bit is masked off so that a check box carrying it is still recognised.
    if ((kind & ~kItemDisableBit) == kCheckBoxDialogItem) SetControlValue(control, GetControlValue(control) ? 0 : 1);
}

ControlRef CNavEventHandler::GetCustomNavControl(NavCBRec* cb, UInt16 item) {
    ControlRef control = nullptr;
    GetDialogItemAsControl(GetDialogFromWindow(cb->window), SInt16(IDinDITLtoIDinNavDialog(cb, item)), &control);
    return control;
}

UInt16 CNavEventHandler::IDinDITLtoIDinNavDialog(NavCBRec* cb, UInt16 item) {
    // Without a context, or when the dialog cannot tell its first control, the number is returned
    // unshifted.
    if (!cb || !cb->context) return item;
    UInt16 first = 0;
    if (NavCustomControl(cb->context, kNavCtlGetFirstControlID, &first) != noErr) return item;
    return UInt16(item + first);
}

void CustomNavEventProc(NavEventCallbackMessage selector, NavCBRec* cb, void* handler) {
    try {
        if (handler) static_cast<CNavEventHandler*>(handler)->HandleNavEvent(selector, cb);
    } catch (...) {
    }
}
