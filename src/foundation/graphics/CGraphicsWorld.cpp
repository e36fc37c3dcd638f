/*
 * Owns a GWorld from IGraphicsWorld until destruction and switches QuickDraw between it and the
 * port in use. Drawing goes between BeginDrawing and EndDrawing, which make the world current and
 * lock its pixels; CopyFrom then brings the result to the current port. The port to return to is
 * kept in a single pair of fields, so these brackets must not be nested, and SetPicture, which
 * uses them itself, must not be called inside one.
 */
#include "src/foundation/graphics/CGraphicsWorld.h"

#include "src/foundation/core/Fail.h"
#include "src/framework/views/CView.h"

CGraphicsWorld::~CGraphicsWorld() {
    if (fWorld) DisposeGWorld(fWorld);
}

void CGraphicsWorld::IGraphicsWorld(short width, short height, short depth, GDHandle device, GWorldFlags flags) {
    GetGWorld(&fSavedPort, &fSavedDevice);
    fWorld = nullptr;
    Rect bounds;
    SetRect(&bounds, 0, 0, width, height);
    // With a device supplied, noNewDevice makes NewGWorld use it and not create another.
    if (device) flags |= noNewDevice;
    {
        StAllocCanFail canFail;
        FailOSErr(NewGWorld(&fWorld, depth, &bounds, nullptr, device, flags));
    }
    fXferMode = srcCopy;
    PrepareWorld();
}

void CGraphicsWorld::PrepareWorld() {
    CGrafPtr previousPort;
    GDHandle previousDevice;
    GetGWorld(&previousPort, &previousDevice);
    SetGWorld(fWorld, nullptr);
    Rect bounds;
    GetPortBounds(fWorld, &bounds);
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    RgnHandle bounded = NewRgn();
    RectRgn(bounded, &bounds);
    SetClip(bounded);
    SetPortVisibleRegion(fWorld, bounded);
    DisposeRgn(bounded);
    PixMapHandle pixels = GetGWorldPixMap(fWorld);
    LockPixels(pixels);
    // New pixels hold arbitrary memory, so they are erased, and they must be locked while
    // QuickDraw draws into them.
    EraseRect(&bounds);
    UnlockPixels(pixels);
    // The world's former clip comes back, while its visible region stays set to the bounds.
    SetClip(savedClip);
    DisposeRgn(savedClip);
    SetGWorld(previousPort, previousDevice);
    // The views' port set-up was undone by the switch of worlds.
    CView::ForceNextPrepare();
}

void CGraphicsWorld::GetBounds(Rect* bounds) const {
    GetPortBounds(fWorld, bounds);
}

void CGraphicsWorld::CopyTo(const Rect* src, const Rect* dst, RgnHandle mask) {
    CGrafPtr port;
    GetGWorld(&port, nullptr);
    CopyBits(GetPortBitMapForCopyBits(port), GetPortBitMapForCopyBits(fWorld), src, dst, fXferMode, mask);
}

void CGraphicsWorld::CopyFrom(const Rect* src, const Rect* dst, RgnHandle mask) {
    CGrafPtr port;
    GetGWorld(&port, nullptr);
    LockThePixels();
    CopyBits(GetPortBitMapForCopyBits(fWorld), GetPortBitMapForCopyBits(port), src, dst, fXferMode, mask);
    UnlockThePixels();
}

void CGraphicsWorld::SetWorld() {
    GetGWorld(&fSavedPort, &fSavedDevice);
    SetGWorld(fWorld, nullptr);
}

void CGraphicsWorld::RestoreWorld() {
    SetGWorld(fSavedPort, fSavedDevice);
}

void CGraphicsWorld::BeginDrawing() {
    SetWorld();
    LockThePixels();
}

void CGraphicsWorld::EndDrawing() {
    UnlockThePixels();
    RestoreWorld();
}

bool CGraphicsWorld::KeepLocal(bool keep) {
    PixMapHandle pixels = GetGWorldPixMap(fWorld);
    GWorldFlags state = GetPixelsState(pixels);
    bool previous = (state & keepLocal) != 0;
    // The other state bits are passed back as they were read.
    SetPixelsState(pixels, keep ? (state | keepLocal) : (state & ~GWorldFlags(keepLocal)));
    return previous;
}

void CGraphicsWorld::LockThePixels() {
    LockPixels(GetGWorldPixMap(fWorld));
}

void CGraphicsWorld::UnlockThePixels() {
    UnlockPixels(GetGWorldPixMap(fWorld));
}

PixMapHandle CGraphicsWorld::GetPixBase() const {
    return GetGWorldPixMap(fWorld);
}

long CGraphicsWorld::GetBufSize() const {
    PixMapHandle pixels = GetGWorldPixMap(fWorld);
    Rect bounds;
    GetPixBounds(pixels, &bounds);
    // The mask drops the top bit of the row bytes, a flag and not part of the size: 0x8050 gives
    // 80, and with 100 rows the result is 8000.
    return (GetPixRowBytes(pixels) & 0x7FFF) * (bounds.bottom - bounds.top);
}

void CGraphicsWorld::ResizeWorld(const Rect* bounds) {
    // UpdateGWorld works on a local copy, so fWorld changes only after success.
    GWorldPtr world = fWorld;
    GWorldFlags result = UpdateGWorld(&world, GetPixDepth(GetGWorldPixMap(fWorld)), bounds, nullptr, nullptr, 0);
    // The error flag is the top bit of the result, which makes the signed value negative.
    if (SInt32(result) < 0) FailOSErr(QDError());
    fWorld = world;
}

void CGraphicsWorld::SetPicture(PicHandle picture) {
    BeginDrawing();
    try {
        Rect frame;
        QDGetPictureBounds(picture, &frame);
        // The frame moves to the origin and keeps its size: left 10, top 20, right 110, bottom 70
        // becomes 0, 0, 100, 50.
        OffsetRect(&frame, short(-frame.left), short(-frame.top));
        EraseRect(&frame);
        DrawPicture(picture, &frame);
    } catch (...) {
        EndDrawing();
        throw;
    }
    EndDrawing();
}
