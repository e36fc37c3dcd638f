// Cursors as state: there is no pointer to draw, but the program's choice of
// cursor (arrow, a 'CURS' resource, the system's spinning wait cursor) is
// kept and can be read back.
#pragma once

#include "base/MacTypes.h"

using Bits16 = SInt16[16];

struct Cursor {
    Bits16 data;
    Bits16 mask;
    Point hotSpot;
};
using CursPtr = Cursor*;
using CursHandle = CursPtr*;

// The 'CURS' resource cursorID; null when missing.
CursHandle GetCursor(short cursorID);
// Shows the cursor; its bytes are remembered by address, as the platform
// reads them when it draws.
void SetCursor(const Cursor* crsr);
// Shows the arrow.
void InitCursor();
// Shows or hides the system's wait cursor, which animates by itself.
void QDDisplayWaitCursor(Boolean forceWaitCursor);

// Read back: the cursor last set (null for the arrow), whether the wait
// cursor shows, and how many times a cursor was set.
const Cursor* CurrentCursor();
bool WaitCursorShowing();
UInt32 CursorChanges();
