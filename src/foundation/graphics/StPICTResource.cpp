/*
 * Loads a picture resource, cuts it loose from its resource file and draws it on request. Loading
 * can also make or enlarge the shared world to suit the picture's size. Draw takes one of two
 * paths: straight into the current port, or into the world first and from there to the port with
 * one copy. Both reach the port in black on white and put its own colours back afterwards.
 */
#include "src/foundation/graphics/StPICTResource.h"

#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/graphics/CGraphicsWorld.h"

#include <algorithm>

CGraphicsWorld* StPICTResource::sSharedPICTWorld = nullptr;

namespace {

constexpr short kMinimumWorldSide = 100;
constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

// Pen and colours of the current port, set to black on white for a scope.
class StBlackOnWhite {
public:
    // The port's values are saved before they change. QuickDraw tints copied pixels with the
    // foreground and background colours unless these are black and white.
    StBlackOnWhite() {
        GetPenState(&fPen);
        GetForeColor(&fFore);
        GetBackColor(&fBack);
        RGBForeColor(&kBlack);
        RGBBackColor(&kWhite);
    }
    ~StBlackOnWhite() {
        SetPenState(&fPen);
        RGBForeColor(&fFore);
        RGBBackColor(&fBack);
    }
    StBlackOnWhite(const StBlackOnWhite&) = delete;
    StBlackOnWhite& operator=(const StBlackOnWhite&) = delete;

private:
    PenState fPen;
    RGBColor fFore;
    RGBColor fBack;
};

} // namespace

StPICTResource::StPICTResource(short pictID, unsigned char throwFail, unsigned char currentFileOnly,
                               bool noOffscreen)
    : StResource('PICT', pictID, throwFail, currentFileOnly), fNoOffscreen(noOffscreen) {
    DetachPicture();
    PrepareSharedWorld();
}

StPICTResource::~StPICTResource() {
    // The picture is a private copy, no longer the resource file's.
    if (mResourceH) DisposeHandle(mResourceH);
    mResourceH = nullptr;
}

void StPICTResource::DetachPicture() {
    if (mResourceH) DetachResource(mResourceH);
}

void StPICTResource::LoadPicture(short pictID, unsigned char throwFail, unsigned char currentFileOnly) {
    // The old copy goes first and the member is cleared, so a load that raises leaves null, not a
    // disposed handle that the destructor would dispose again.
    if (mResourceH) DisposeHandle(mResourceH);
    mResourceH = nullptr;
    GetResource('PICT', pictID, throwFail, currentFileOnly);
    DetachPicture();
    if (!fNoOffscreen) PrepareSharedWorld();
}

void StPICTResource::PrepareSharedWorld() {
    if (!mResourceH) return;
    Rect frame;
    QDGetPictureBounds(reinterpret_cast<PicHandle>(mResourceH), &frame);
    short width = short(frame.right - frame.left), height = short(frame.bottom - frame.top);
    if (sSharedPICTWorld) {
        Rect bounds;
        sSharedPICTWorld->GetBounds(&bounds);
        short worldWidth = short(bounds.right - bounds.left), worldHeight = short(bounds.bottom - bounds.top);
        if (worldWidth >= width && worldHeight >= height) return;
        Rect grown;
        // Each side grows by itself and does not shrink: a 300 by 50 picture turns a 100 by 100
        // world into 300 by 100.
        SetRect(&grown, 0, 0, std::max(width, worldWidth), std::max(height, worldHeight));
        sSharedPICTWorld->ResizeWorld(&grown);
        return;
    }
    auto* world = new CGraphicsWorld;
    try {
        world->IGraphicsWorld(std::max(width, kMinimumWorldSide), std::max(height, kMinimumWorldSide), 32, nullptr,
                              0);
    } catch (...) {
        delete world;
        throw;
    }
    // Published only once it is set up; after a failure the pointer stays null and a later Draw
    // can try again.
    sSharedPICTWorld = world;
}

void StPICTResource::Draw(Point where, RgnHandle clip) {
    Rect frame = {0, 0, 0, 0};
    if (mResourceH) QDGetPictureBounds(reinterpret_cast<PicHandle>(mResourceH), &frame);
    // The frame keeps its own origin: a left edge of 10 with where.h of 5 draws at 15.
    OffsetRect(&frame, where.h, where.v);
    Draw(frame, clip);
}

void StPICTResource::Draw(Rect& rect, RgnHandle clip) {
    if (!mResourceH) return;
    if (!fNoOffscreen && !sSharedPICTWorld) PrepareSharedWorld();
    if (fNoOffscreen || !sSharedPICTWorld) DrawDirect(rect, clip);
    else DrawThroughWorld(rect, clip);
}

void StPICTResource::DrawDirect(const Rect& rect, RgnHandle clip) {
    StBlackOnWhite colours;
    RgnHandle savedClip = nullptr;
    if (clip) {
        savedClip = NewRgn();
        GetClip(savedClip);
        RgnHandle narrowed = NewRgn();
        // The caller's clip can only narrow the port's. SetClip copies the region, so the
        // temporary can go at once.
        SectRgn(savedClip, clip, narrowed);
        SetClip(narrowed);
        DisposeRgn(narrowed);
    }
    DrawPicture(reinterpret_cast<PicHandle>(mResourceH), &rect);
    if (savedClip) {
        SetClip(savedClip);
        DisposeRgn(savedClip);
    }
}

void StPICTResource::DrawThroughWorld(const Rect& rect, RgnHandle clip) {
    SInt8 state = HGetState(mResourceH);
    HLock(mResourceH);
    try {
        auto picture = reinterpret_cast<PicHandle>(mResourceH);
        sSharedPICTWorld->SetPicture(picture);
        Rect frame;
        QDGetPictureBounds(picture, &frame);
        Rect source;
        // The world may be larger than this picture, so only the picture's size is copied, counted
        // from 0, 0: a frame from left 50 to 250 and top 20 to 120 gives 200 by 100.
        SetRect(&source, 0, 0, short(frame.right - frame.left), short(frame.bottom - frame.top));
        StBlackOnWhite colours;
        sSharedPICTWorld->CopyFrom(&source, &rect, clip);
    } catch (...) {
        HSetState(mResourceH, state);
        throw;
    }
    HSetState(mResourceH, state);
}
