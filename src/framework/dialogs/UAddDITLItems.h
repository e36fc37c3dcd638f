// Turns a 'DITL' item list into panes: each item becomes a pane of its kind,
// in the innermost pane already made that encloses its rectangle, with the
// view id of its place in the list. Kinds whose pane classes do not exist
// yet make nothing, and the items after them keep their ids.
#pragma once

#include "base/MacTypes.h"

#include <string>

class CBureaucrat;
class CPane;
class CView;

// One item of the list, as the builders see it.
struct tDITLItem {
    Rect bounds{}; // window coordinates
    UInt8 kind = 0; // with bit 7 set for a disabled item
    std::string data; // a text, or a 16-bit resource id's two bytes
};

class UAddDITLItems {
public:
    static constexpr UInt8 kDisabledBit = 0x80;
    static constexpr UInt8 kStaticTextItem = 8;

    // Item n (from 0) gets the view id firstID + n + 1. A missing list
    // raises the Resource Manager's error; a list whose items run past its
    // end raises -50 once the items before are built.
    static void AddDITLItems(short resID, long firstID, CView* view);
    // The innermost subview that contains both corners of r, else view.
    static CView* FindEnclosingView(const Rect* r, CView* view);
    // As a control while CDLOGDialog::sStaticTextAsControls holds; a
    // text beginning with "@" names a special pane.
    static CPane* AddDITLStatText(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                  const tDITLItem& item, CBureaucrat* supervisor);
};
