// Windows made the classic way: from a definition id (procID) and a close-box
// flag, or from a 'WIND' resource. Each definition id stands for a window
// class and its attributes; an id nobody knows makes a document window.
#pragma once

#include "carbon/windows/MacWindows.h"

enum : short {
    documentProc = 0,
    dBoxProc = 1,
    plainDBox = 2,
    altDBoxProc = 3,
    noGrowDocProc = 4,
    movableDBoxProc = 5,
    zoomDocProc = 8,
    zoomNoGrow = 12,
    kWindowFloatProc = 1985,
    kWindowFloatGrowProc = 1987,
    kWindowFloatZoomProc = 1989,
    kWindowFloatZoomGrowProc = 1991,
    kWindowSheetProc = 1088,
    kWindowSimpleProc = 1120,
};

// Where a new window goes in the order: in front of every window, or (null)
// behind every window.
inline WindowRef const kFirstWindowOfClass = reinterpret_cast<WindowRef>(-1);

// The class and attributes a definition id stands for; the close box only
// where the window's class has one and the flag asks for it.
void WindowKindOfProc(short procID, bool goAwayFlag, WindowClass* windowClass, WindowAttributes* attributes);

// A new window with its content at bounds (global), the title, the place in
// the order, and the reference constant. Null when it cannot be made.
WindowRef NewCWindow(void* storage, const Rect* bounds, ConstStr255Param title, Boolean visible, short procID,
                     WindowRef behind, Boolean goAwayFlag, SRefCon refCon);
// The same from 'WIND' windowID: bounds, definition id, visible and close-box
// words, reference constant and title. Null (with ResError) without the
// resource or when it is shorter than its fields.
WindowRef GetNewCWindow(short windowID, void* storage, WindowRef behind);
