/*
 * Allocates a world for a screen rectangle, with depth 0 so that QuickDraw takes the depth from
 * the screens it touches, then shifts its coordinates to the origin and has PrepareWorld erase it.
 */
#include "src/foundation/graphics/CScreenBuffer.h"

#include "src/foundation/core/Fail.h"

void CScreenBuffer::IScreenBuffer(const Rect* globalRect, bool purgeable) {
    GetGWorld(&fSavedPort, &fSavedDevice);
    fWorld = nullptr;
    OSErr err = noErr;
    {
        StAllocCanFail canFail;
        if (purgeable) err = NewGWorld(&fWorld, 0, globalRect, nullptr, nullptr, pixPurge | noNewDevice);
        // Also the second try after a failed purgeable one, so a caller that asked for purgeable
        // pixels may get ordinary ones.
        if (!purgeable || err != noErr) err = NewGWorld(&fWorld, 0, globalRect, nullptr, nullptr, noNewDevice);
    }
    FailOSErr(err);
    fXferMode = srcCopy;
    Rect local = *globalRect;
    OffsetRect(&local, short(-local.left), short(-local.top));
    SetPortBounds(fWorld, &local);
    PrepareWorld();
}
