// An offscreen graphics world: pixels to draw into away from the screen and
// copy onto it in one step, so that drawing does not flicker.
#pragma once

#include "carbon/drawing/QuickDraw.h"

class CGraphicsWorld {
public:
    CGraphicsWorld() = default;
    virtual ~CGraphicsWorld();
    CGraphicsWorld(const CGraphicsWorld&) = delete;
    CGraphicsWorld& operator=(const CGraphicsWorld&) = delete;

    // Builds the world, erased, at the origin; a failure raises. device may
    // be null.
    void IGraphicsWorld(short width, short height, short depth, GDHandle device, GWorldFlags flags);

    virtual void SetXferMode(short mode) { fXferMode = mode; }
    virtual short GetXferMode() const { return fXferMode; }
    virtual void GetBounds(Rect* bounds) const;
    // From the current port into the world; the caller locks the pixels.
    virtual void CopyTo(const Rect* src, const Rect* dst, RgnHandle mask);
    // From the world into the current port.
    virtual void CopyFrom(const Rect* src, const Rect* dst, RgnHandle mask);
    // Makes the world current, remembering the port it replaces.
    virtual void SetWorld();
    virtual void RestoreWorld();
    // SetWorld and RestoreWorld with the pixels locked in between.
    virtual void BeginDrawing();
    virtual void EndDrawing();
    // Sets or clears the keep-local state of the pixels; returns the previous.
    virtual bool KeepLocal(bool keep);
    virtual void LockThePixels();
    virtual void UnlockThePixels();
    virtual PixMapHandle GetPixBase() const;
    virtual long GetBufSize() const;
    // A failure raises.
    virtual void ResizeWorld(const Rect* bounds);
    // Erases the picture's frame at the origin and draws the picture there.
    virtual void SetPicture(PicHandle picture);

    GWorldPtr GetWorld() const { return fWorld; }

protected:
    // Erases the new world with its clip and visible region at its bounds.
    void PrepareWorld();

    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
    GWorldPtr fWorld = nullptr;
    short fXferMode = srcCopy;
};
