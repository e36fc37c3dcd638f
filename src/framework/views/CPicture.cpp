/*
 * Shows a picture in a panorama and keeps track of who must release it. SetMacPicture is where a
 * picture comes in: it works out the ownership from the handle's state, sets the bounds and checks
 * for a divider line; UsePICT and the template lead there. Draw reloads a purged resource, holds
 * it in memory and picks one of four ways to draw, depending on the scaled, divider and picture
 * bounds settings. The scaled flag also decides whether the bounds follow the frame or the
 * picture.
 */
#include "src/framework/views/CPicture.h"

#include "base/Gestalt.h"
#include "base/MacMemory.h"
#include "carbon/drawing/Appearance.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/windows/CWindow.h"

namespace {

constexpr short kDividerGrowth = 3;

short BigEndian16(const char* data, int offset) {
    auto* bytes = reinterpret_cast<const unsigned char*>(data + offset);
    return short((bytes[0] << 8) | bytes[1]);
}

// The Appearance Manager counts as present if the Gestalt call succeeds and bit 0 of the
// attributes is set.
bool HasAppearance() {
    SInt32 attributes = 0;
    return Gestalt(gestaltAppearanceAttr, &attributes) == noErr && (attributes & 1);
}

bool IsResourceHandle(Handle h) {
    return (HGetState(h) >> kHandleIsResourceBit) & 1;
}

bool IsPurgeable(Handle h) {
    return (HGetState(h) >> kHandlePurgeableBit) & 1;
}

// The application's memory may be asked for while the picture is read.
class StAllocation {
public:
    StAllocation() : fPrevious(SetAllocation(true)) {}
    ~StAllocation() { SetAllocation(fPrevious); }
    StAllocation(const StAllocation&) = delete;
    StAllocation& operator=(const StAllocation&) = delete;

private:
    Boolean fPrevious;
};

// A resource picture stays in memory while it draws.
class StPictureState {
public:
    // Saves the handle's whole state, so a purgeable picture becomes purgeable again afterwards
    // and one that was not stays so.
    explicit StPictureState(Handle h) : fHandle(h), fState(HGetState(h)) { HNoPurge(h); }
    ~StPictureState() { HSetState(fHandle, fState); }
    StPictureState(const StPictureState&) = delete;
    StPictureState& operator=(const StPictureState&) = delete;

private:
    Handle fHandle;
    SInt8 fState;
};

} // namespace

CPicture::CPicture() {
    fAutoRefresh = false;
}

CPicture::CPicture(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                   short vPlace, SizingOption hSizing, SizingOption vSizing)
    : CPanorama(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing) {
    fAutoRefresh = false;
}

CPicture::~CPicture() {
    ReleasePicture();
}

// Does nothing for a picture that isn't owned. Clearing the pointer and the flag makes a second
// call harmless.
void CPicture::ReleasePicture() {
    if (!fMacPicture || !fOwnsPicture) return;
    Handle h = reinterpret_cast<Handle>(fMacPicture);
    // A resource handle belongs to the Resource Manager and must not be disposed of; making it
    // purgeable gives the memory back when needed.
    if (fIsResource)
        HPurge(h);
    else
        DisposeHandle(h); // a picture is its data: disposing of the handle kills it
    fMacPicture = nullptr;
    fOwnsPicture = false;
}

void CPicture::IPicture(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                        short vPlace, SizingOption hSizing, SizingOption vSizing) {
    IPanorama(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
}

void CPicture::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CPanorama::IViewTemp(enclosure, supervisor, data);
    // The flag has to be read before UsePICT, which ends in AdjustForDividerLine, where only a
    // scaled picture can become a divider.
    fScaled = BigEndian16(data, 40) != 0;
    fAutoRefresh = fScaled;
    if (short pictureID = BigEndian16(data, 38)) UsePICT(pictureID);
}

void CPicture::UsePICT(short pictureID) {
    PicHandle picture;
    {
        StAllocation allocation;
        picture = FailNILRes(GetPicture(pictureID));
    }
    SetMacPicture(picture);
}

void CPicture::SetMacPicture(PicHandle picture) {
    // Stored first, because PictureRect measures fMacPicture.
    fMacPicture = picture;
    LongRect rect;
    PictureRect(&rect);
    fOwnsPicture = false;
    fIsResource = false;
    if (picture) {
        Handle h = reinterpret_cast<Handle>(picture);
        fIsResource = IsResourceHandle(h);
        // A purgeable resource is left to the Resource Manager. A resource that is not purgeable
        // is owned, and so is a handle that is no resource: the first is made purgeable on
        // release, the second disposed of.
        fOwnsPicture = !(fIsResource && IsPurgeable(h));
        if (!fIsResource) HNoPurge(h);
    }
    SetBounds(&rect);
    AdjustForDividerLine();
}

// Moves the picture's own frame to the origin: one from (10, 20) to (110, 70) gives a rectangle
// 100 wide and 50 high at (0, 0).
void CPicture::PictureRect(LongRect* rect) const {
    SetLongRect(rect, 0, 0, 0, 0);
    if (!fMacPicture) return;
    Rect frame;
    QDGetPictureBounds(fMacPicture, &frame);
    QDToLongRect(&frame, rect);
    OffsetLongRect(rect, -rect->left, -rect->top);
}

void CPicture::SetScaled(bool scaled) {
    fScaled = scaled;
    if (scaled) {
        // With the bounds equal to the frame and the position at its corner, scales of 1 leave
        // nothing to scroll.
        LongPt topLeft{fFrame.top, fFrame.left};
        SetPosition(&topLeft);
        SetBounds(&fFrame);
    } else {
        LongRect rect;
        PictureRect(&rect);
        SetBounds(&rect);
        LongPt position = fPosition;
        // Sets the position to what it already is, for the sake of Calibrate, which puts the
        // thumbs right for the new bounds.
        SetPosition(&position);
    }
    fAutoRefresh = scaled;
    AdjustForDividerLine();
}

void CPicture::AdjustForDividerLine() {
    bool thin = fFrame.right - fFrame.left == 1 || fFrame.bottom - fFrame.top == 1;
    if (!thin || !fScaled || !HasAppearance()) return;
    fIsDividerLine = true;
    Rect growth{0, 0, kDividerGrowth, 0};
    ChangeSize(&growth, true);
}

void CPicture::SetPictureBounds(const Rect* bounds, bool redraw) {
    // Null only clears the flag; the old rectangle stays stored but Draw no longer looks at it.
    fHasPictureBounds = bounds != nullptr;
    if (bounds) fPictureBounds = *bounds;
    if (!redraw) return;
    Refresh();
    if (CWindow* window = GetWindow()) window->Update();
}

void CPicture::FrameToBounds() {
    // The bounds are taken as pixels here, which holds while both scales are 1.
    fFrame = fBounds;
    fWidth = short(fBounds.right - fBounds.left);
    fHeight = short(fBounds.bottom - fBounds.top);
    ForceNextPrepare();
}

void CPicture::Activate() {
    // DrawDividerLine asks for the theme state as it draws, so the pane is marked for redrawing
    // when its activation changes.
    Refresh();
    CPanorama::Activate();
}

void CPicture::Deactivate() {
    Refresh();
    CPanorama::Deactivate();
}

void CPicture::ResizeFrame(const Rect* delta) {
    CPanorama::ResizeFrame(delta);
    // The base class must have changed fFrame first, since the bounds are copied from it.
    if (fScaled) SetBounds(&fFrame);
}

void CPicture::Draw(Rect*) {
    Rect rect;
    FrameToQDR(&fAperture, &rect);
    if (!fMacPicture) {
        EraseRect(&rect);
        return;
    }
    Handle h = reinterpret_cast<Handle>(fMacPicture);
    // A purged resource has an empty master pointer. It is read in again before the state below is
    // saved and the handle is kept from purging; a failed load ends the drawing.
    if (fIsResource && !*h) {
        StAllocation allocation;
        LoadResource(h);
        FailResError();
    }
    StPictureState keep(h);
    if (fScaled && fIsDividerLine) {
        DrawDividerLine();
    } else if (fScaled) {
        DrawPicture(fMacPicture, &rect);
    } else if (fHasPictureBounds) {
        DrawPicture(fMacPicture, &fPictureBounds);
    } else {
        Rect bounds;
        // The bounds can reach past the frame; drawing into all of them keeps the picture at its
        // own size whatever part shows.
        FrameToQDR(&fBounds, &bounds);
        DrawPicture(fMacPicture, &bounds);
    }
}

void CPicture::DrawDividerLine() {
    LongRect line = fFrame;
    line.bottom += kDividerGrowth;
    Rect rect;
    FrameToQDR(&line, &rect);
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    RgnHandle lineClip = NewRgn();
    RectRgn(lineClip, &rect);
    // The line's rectangle is cut with the clip in force, so the separator can't draw where the
    // pane itself was not allowed to.
    SectRgn(savedClip, lineClip, lineClip);
    SetClip(lineClip);
    DrawThemeSeparator(&rect, ThemeDrawState(GetCurrentThemeDrawState()));
    SetClip(savedClip);
    DisposeRgn(lineClip);
    DisposeRgn(savedClip);
}
