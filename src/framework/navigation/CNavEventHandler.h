// The program's side of a file dialog with a custom area: it sizes the area,
// adds the items of its 'DITL' to the dialog when it starts, turns clicks on
// those items into ClickedCustomControl and passes every event on to the
// program (UModalAlerts), so that windows behind the dialog keep redrawing.
#pragma once

#include "base/MacTypes.h"
#include "carbon/navigation/Navigation.h"

using ControlRef = struct OpaqueControlRef*;

class CNavEventHandler {
public:
    // A ditlID of 0 has no items; a width or height of -1 is taken from the
    // 'DLOG' of the same id.
    CNavEventHandler(short ditlID, short width, short height);
    virtual ~CNavEventHandler();
    CNavEventHandler(const CNavEventHandler&) = delete;
    CNavEventHandler& operator=(const CNavEventHandler&) = delete;

    virtual void HandleNavEvent(long selector, NavCBRec* cb);
    virtual void StartSelf(NavCBRec* cb);
    virtual void TerminateSelf(NavCBRec* cb);
    // The custom item number (from 1) of a dialog item; 0 when it is not one.
    virtual UInt16 IsCustomItem(NavCBRec* cb, UInt16 itemHit);
    virtual short GetNumCustomItems();
    virtual void HandleCustomControlClick(NavCBRec* cb, UInt16 item, ControlRef control, short part, Point where);
    // Toggles a check box between 1 and 0; other items are the dialog's.
    virtual void ClickedCustomControl(NavCBRec* cb, UInt16 item, ControlRef control);

    static ControlRef GetCustomNavControl(NavCBRec* cb, UInt16 item);
    static UInt16 IDinDITLtoIDinNavDialog(NavCBRec* cb, UInt16 item);

    short GetWidth() const { return fWidth; }
    short GetHeight() const { return fHeight; }

protected:
    short fWidth;
    short fHeight;
    bool fSized = false;
    Handle fItemList = nullptr;
};

// The event routine of dialogs with a handler (the callback data); a failure
// in the handler must not unwind through the dialog, and is dropped.
void CustomNavEventProc(NavEventCallbackMessage selector, NavCBRec* cb, void* handler);
