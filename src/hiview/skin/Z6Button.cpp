/*
 * Turns the pictures named after the view's title into what Draw paints and into the region that
 * hit-testing, tracking and rollover share. LoadImages fills both, first from InitializeSelf and
 * again whenever the title changes. Hilite, activity and rollover only select among the loaded
 * pictures, which ImageToDraw does anew at each draw. A press goes first to HitTest, which may
 * send the command itself, and then to Track, which either declines or runs its own loop until the
 * mouse is released.
 */
#include "src/hiview/skin/Z6Button.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "carbon/hiview/QDCGContext.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/hiview/views/StWindowPortAtOrigin.h"
#include "src/hiview/skin/UCGImagePool.h"
#include "src/hiview/views/UHIView.h"

#include <cmath>

namespace {

constexpr ControlPartCode kDisabledPart = 254;

// Rect lists top, left, bottom, right, hence y before x. Fractions are cut toward zero: an edge at
// 12.7 becomes 12.
Rect TruncatedRect(const HIRect& r) {
    return Rect{SInt16(std::trunc(CGRectGetMinY(r))), SInt16(std::trunc(CGRectGetMinX(r))),
                SInt16(std::trunc(CGRectGetMaxY(r))), SInt16(std::trunc(CGRectGetMaxX(r)))};
}

// An offscreen world for the length of a scope.
class StGWorld {
public:
    StGWorld(short depth, const Rect& bounds) {
        QDErr status = NewGWorld(&fWorld, depth, &bounds, nullptr, nullptr, 0);
        // A null world without an error code is treated as lack of memory, so a constructed object
        // holds a world to draw in.
        if (status != noErr || !fWorld) Fail(status != noErr ? status : memFullErr);
    }
    ~StGWorld() { DisposeGWorld(fWorld); }
    // A copy would dispose the same world twice.
    StGWorld(const StGWorld&) = delete;
    StGWorld& operator=(const StGWorld&) = delete;
    GWorldPtr Get() const { return fWorld; }

    void EraseToWhite(const Rect& bounds) const {
        CGrafPtr savedPort = nullptr;
        GDHandle savedDevice = nullptr;
        GetGWorld(&savedPort, &savedDevice);
        // RGBBackColor and EraseRect act on the current port, so the world is made current first
        // and the caller's port and device are put back afterwards.
        SetGWorld(fWorld, nullptr);
        RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBBackColor(&white);
        EraseRect(&bounds);
        SetGWorld(savedPort, savedDevice);
    }

private:
    GWorldPtr fWorld = nullptr;
};

} // namespace

Z6Button::Z6Button(HIViewRef view) : TViewPlus(view) {
    // ImageToDraw depends on these three states, so a change of any must redraw the view. Rollover
    // is the button's own state, and SetRollOvered invalidates for it.
    ChangeAutoInvalidateFlags(kAutoInvalidateOnActivate | kAutoInvalidateOnHilite | kAutoInvalidateOnEnable, 0);
    // Tab reaches it, as any button of the desktop.
    SetAdditionalBehaviors(kControlSupportsFocus);
}

Z6Button::~Z6Button() = default;

void Z6Button::InitializeSelf(TCarbonEvent& event) {
    TViewPlus::InitializeSelf(event);
    ActivateInterface(kKeyboardFocus);
    LoadImages();
    InitializeCaption(false, nullptr);
}

// A stop of Tab, as any button of the desktop, never of the program's own
// focus moves.
OSStatus Z6Button::SetFocusPart(ControlPartCode part, RgnHandle, Boolean focusEverything,
                                ControlPartCode* actualPart) {
    // focusEverything is set when the platform lets focus reach all controls, not just text fields
    // and lists. Otherwise the answer is "no part", still with noErr.
    bool taken = part != kControlFocusNoPart && focusEverything;
    if (actualPart) *actualPart = taken ? kButtonPart : ControlPartCode(kControlFocusNoPart);
    return noErr;
}

void Z6Button::LoadImages() {
    // Cleared first, so that a new title lacking some picture does not keep the old title's one.
    fActiveImage = fRolloverImage = fMouseDownImage = fDisabledImage = fSelectedImage = TCGImageRef();
    TCFString text = GetCHIView().GetDescriptor();
    auto image = [&](const char* suffix) { return UCGImagePool::GetImage(text + TCFString(suffix)); };
    fActiveImage = image(".active.png");
    fRolloverImage = image(".rollover.png");
    fMouseDownImage = image(".mousedown.png");
    fDisabledImage = image(".disabled.png");
    fSelectedImage = image(".selected.png");
    TCGImageRef clickMask = image(".clickmask.png");

    // Needs fActiveImage already loaded, since GetImageRect measures it. The rectangle, moved to
    // 0,0, is a first value: if the offscreen drawing below throws, the whole image area stays
    // clickable. With neither a click mask nor an active image the region is empty and nothing
    // hits.
    Rect imageRect = TruncatedRect(GetImageRect());
    OffsetRect(&imageRect, SInt16(-imageRect.left), SInt16(-imageRect.top));
    RectRgn(fHitRegion, &imageRect);
    if (!clickMask.IsNull())
        LoadRegionFromCGImage(clickMask.Get(), fHitRegion);
    else if (!fActiveImage.IsNull())
        LoadRegionFromCGImage(fActiveImage.Get(), fHitRegion);
    if (!fRolloverImage.IsNull()) ActivateInterface(kMouseTracking);
}

HIRect Z6Button::GetImageRect() const {
    HIRect bounds = Bounds();
    if (fActiveImage.IsNull()) return CGRectMake(bounds.origin.x, bounds.origin.y, 0, 0);
    return CGRectMake(bounds.origin.x, bounds.origin.y, CGFloat(CGImageGetWidth(fActiveImage.Get())),
                      CGFloat(CGImageGetHeight(fActiveImage.Get())));
}

void Z6Button::LoadRegionFromCGImage(CGImageRef image, RgnHandle region) {
    Rect bounds{0, 0, SInt16(CGImageGetHeight(image)), SInt16(CGImageGetWidth(image))};
    // Laid over transparent black, so that pixels the image leaves
    // transparent come out dark and belong to the shape.
    StGWorld colour(32, bounds);
    colour.EraseToWhite(bounds);
    CGContextRef context = nullptr;
    FailOSErr(QDBeginCGContext(colour.Get(), &context));
    CGRect whole = CGRectMake(0, 0, bounds.right, bounds.bottom);
    CGContextClearRect(context, whole);
    HIViewDrawCGImage(context, &whole, image);
    // The CGContext must be ended before QuickDraw reads the same pixels in CopyBits.
    QDEndCGContext(colour.Get(), &context);

    StGWorld mono(1, bounds);
    mono.EraseToWhite(bounds);
    // Copying to one bit per pixel leaves only black or white, and BitMapToRegion gathers the
    // black ones. A transparent pixel, still 0,0,0, comes out black and is inside; an opaque white
    // one is outside.
    CopyBits(GetPortBitMapForCopyBits(colour.Get()), GetPortBitMapForCopyBits(mono.Get()), &bounds, &bounds, srcCopy,
             nullptr);
    FailOSErr(BitMapToRegion(region, GetPortBitMapForCopyBits(mono.Get())));
}

// Inactive or disabled outranks pressed, which outranks rollover. A state without its picture
// falls back to the active image, not to the next state: a pressed button with no mousedown
// picture shows the active one even while rolled over.
CGImageRef Z6Button::ImageToDraw() const {
    CGImageRef image = fRolledOver ? fRolloverImage.Get() : nullptr;
    // A view keeps its own hilite while disabled or inactive; those states
    // count as the parts the classic controls give them.
    ControlPartCode hilite = GetHilite();
    if (!IsActive()) hilite = kControlInactivePart;
    else if (!IsEnabled()) hilite = kDisabledPart;
    if (hilite == kDisabledPart || hilite == kControlInactivePart)
        image = fDisabledImage.Get();
    else if (hilite == kButtonPart)
        image = fMouseDownImage.Get();
    return image ? image : fActiveImage.Get();
}

void Z6Button::Draw(RgnHandle, CGContextRef context) {
    CGImageRef image = ImageToDraw();
    if (!image || !context) return;
    // Whichever picture was chosen is drawn at the active image's size.
    HIRect imageRect = GetImageRect();
    HIViewDrawCGImage(context, &imageRect, image);
}

OSStatus Z6Button::GetRegion(ControlPartCode part, RgnHandle region) {
    if (part != kControlContentMetaPart && part != kControlStructureMetaPart) return TViewPlus::GetRegion(part, region);
    HIRect rect = Bounds();
    if (part == kControlStructureMetaPart) {
        HIRect image = GetImageRect();
        // An image of 3 pixels or less either way is too small to stand for the button, so the
        // full bounds are reported: 3 by 20 gives the bounds, 4 by 20 the image.
        if (image.size.height > 3 && image.size.width > 3) rect = image;
    }
    Rect r = TruncatedRect(rect);
    RectRgn(region, &r);
    return noErr;
}

OSStatus Z6Button::GetOptimalSize(HISize* size, float* baseline) {
    HIRect image = GetImageRect();
    if (size) *size = image.size;
    if (baseline) *baseline = 0;
    return noErr;
}

ControlPartCode Z6Button::HitTest(const CGPoint& point) {
    Point p{SInt16(std::trunc(point.y)), SInt16(std::trunc(point.x))};
    if (!PtInRgn(p, fHitRegion)) return kControlNoPart;
    if (!fImmediateAction) return kButtonPart;
    // The command has gone out by the time this returns, and answering no part keeps the platform
    // from tracking the same click.
    SendCommandOnMouseDown();
    return kControlNoPart;
}

void Z6Button::SendCommandOnMouseDown() {
    Hilite(kButtonPart);
    try {
        UInt32 command = 0;
        GetControlCommandID(GetViewRef(), &command);
        SendCommand(command);
    } catch (...) {
        // The click is over either way; the button must not stay pressed.
    }
    Hilite(kControlNoPart);
}

bool Z6Button::MouseInRegion(RgnHandle region) const {
    Point mouse{};
    {
        // GetMouse answers in the current port's local coordinates, so the window's port is set
        // before asking.
        StWindowPortAtOrigin port(GetOwner());
        GetMouse(&mouse);
    }
    return PtInRgn(UHIView::ConvertFromContentView(mouse, GetCHIView()), region);
}

// Keeps the program's periodic work running while Track holds the main thread. The mask of 0
// matches no event type, so EventAvail only fills the record with the current time and mouse state
// and takes nothing from the queue.
void Z6Button::IdleOneTick() {
    EventRecord event{};
    EventAvail(0, &event);
    unsigned long finalTicks = 0;
    Delay(1, &finalTicks);
    LPeriodical::DevoteTimeToIdlers(event);
    LPeriodical::DevoteTimeToRepeaters(event);
}

OSStatus Z6Button::Track(TCarbonEvent&, ControlPartCode* part) {
    // With none of these options set the click is left to the platform's standard tracking.
    if (!fTrackCommand && !fHiliteCommand && !fSticky) return eventNotHandledErr;
    ControlPartCode result = kControlNoPart;
    const UInt32 trackDeadline = TickCount() + fTrackCommandDelay;
    const UInt32 hiliteDeadline = TickCount() + fHiliteCommandDelay;
    StRegion region;
    CopyRgn(fHitRegion, region);
    Hilite(kButtonPart);
    bool inside = true, lastSent = false, trackSent = false, hiliteSent = false;
    while (StillDown()) {
        // Past the deadline each pass sends again, paced by IdleOneTick's delay. At 60 ticks a
        // second, a delay of 30 starts the repeat about half a second into the press.
        if (fTrackCommand && TickCount() >= trackDeadline) {
            SendCommand(fTrackCommand);
            trackSent = true;
        }
        bool nowInside = MouseInRegion(region);
        if (nowInside != inside) Hilite(nowInside ? kButtonPart : ControlPartCode(kControlNoPart));
        inside = nowInside;
        // lastSent starts false, so a pointer held inside sends once after the delay, then once
        // for each crossing of the edge. A shorter press sends nothing here.
        if (inside != lastSent && TickCount() > hiliteDeadline && fHiliteCommand) {
            SendCommand(fHiliteCommand);
            lastSent = inside;
            hiliteSent = true;
        }
        IdleOneTick();
    }
    // A press that already sent a command is not reported as a click too, nor is one released
    // outside the shape.
    if (inside && !trackSent && !hiliteSent) result = kButtonPart;
    // A sticky button stays hilited after a completed click; others are released.
    Hilite(fSticky ? result : ControlPartCode(kControlNoPart));
    if (hiliteSent) SendCommand(fHiliteCommand);
    if (part) *part = result;
    return noErr;
}

void Z6Button::HandleMouseEntered(EventHandlerCallRef, TCarbonEvent&, void*) { SetRollOvered(true); }

void Z6Button::HandleMouseExited(EventHandlerCallRef, TCarbonEvent&, void*) { SetRollOvered(false); }

void Z6Button::GetMouseTrackingRgn(RgnHandle region, void*) {
    // The conversion works in place, so it is given a copy: fHitRegion must stay in the view's own
    // coordinates for HitTest.
    CopyRgn(fHitRegion, region);
    UHIView::ConvertToContentView(region, GetCHIView());
}

void Z6Button::SetRollOvered(bool rolledOver) {
    fRolledOver = rolledOver;
    Invalidate();
}

OSStatus Z6Button::TitleChanged() {
    try {
        LoadImages();
        Invalidate();
    } catch (...) {
        // A title without its pictures leaves the button as it can be drawn.
    }
    return eventNotHandledErr;
}

OSStatus Z6Button::VisibilityChanged(EventHandlerCallRef, TCarbonEvent&) {
    if (!fCaption.IsNull()) fCaption.SetVisible(IsVisible());
    return eventNotHandledErr;
}

void Z6Button::InitializeCaption(bool centre, const ControlFontStyleRec* style) {
    if (!fCaption.IsNull()) return;
    CHIView self = GetCHIView();
    THIViewID id = self.GetHIViewID();
    // Same signature, next number. If that sibling does not exist, fCaption stays null and a later
    // call searches again.
    fCaption = self.FindSibling(THIViewID(id.signature, id.id + 1), false);
    if (fCaption.IsNull()) return;
    fCaption.Bind(0, -1, self);
    if (centre) {
        HIRect button = self.Frame();
        HIRect caption = fCaption.Frame();
        // Siblings share their parent's coordinates, so the frames compare directly: a button at
        // 10, 80 wide, puts a caption 30 wide at 10 + 40 - 15 = 35.
        caption.origin.x = button.origin.x + button.size.width / 2 - caption.size.width / 2;
        fCaption.SetFrame(caption);
        fCaption.SetVisible(IsVisible());
    }
    if (style) SetControlFontStyle(fCaption, style);
}
