/*
 * Draws the frame with a two-pixel gray pen, then restores the caller's pen.
 */
#include "src/ui/outline/FrameSelectionRect.h"

void FrameSelectionRect(const Rect& rect) {
    PenState saved;
    GetPenState(&saved);
    Pattern gray;
    GetQDGlobalsGray(&gray);
    PenSize(2, 2);
    PenPat(&gray);
    PenMode(patXor);
    FrameRect(&rect);
    SetPenState(&saved);
}
