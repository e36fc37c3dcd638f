/*
 * Shows a text file by letting the MLTE text engine lay it out, draw it and scroll it within the
 * visible part of a scroll view. LoadText creates the engine object on first use, fills it and
 * makes this view as tall as the text; from then on BoundsChanged turns moves of the view into
 * engine scrolls. When the superview changes size, only the engine frame's height follows at once
 * and repeating starts; the next SpendTime does the full layout and stops it. While repeating,
 * BoundsChanged does nothing and drawing is clipped to the visible area.
 */
#include "src/hiview/views/TTextView.h"

#include "base/MacErrors.h"
#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/system/UCarbon.h"

#include <cmath>
#include <vector>

namespace {

// Rounds each edge toward zero: 10.9 becomes 10 and -3.7 becomes -3.
Rect Truncated(const HIRect& r) {
    return Rect{SInt16(std::trunc(CGRectGetMinY(r))), SInt16(std::trunc(CGRectGetMinX(r))),
                SInt16(std::trunc(CGRectGetMaxY(r))), SInt16(std::trunc(CGRectGetMaxX(r)))};
}

// Scrolling the engine by this much, again and again, reaches the beginning
// of any text.
constexpr SInt32 kScrollStep = 32767;

constexpr ControlPartCode kOpaqueMetaPart = -3;

} // namespace

TTextView::TTextView(HIViewRef view)
    : TScrollingView(view), fSuperViewHandler(this, &TTextView::SuperViewBoundsChanged) {}

TTextView::~TTextView() {
    if (fTextObject) TXNDeleteObject(fTextObject);
    fSuperViewHandler.Remove();
    StopRepeating();
}

void TTextView::InitializeSelf(TCarbonEvent&) {}

// Needs a superview. Its bounds are the visible area; this view's own are as tall as the whole
// text.
void TTextView::GetContentFrame(HIRect& rect) const {
    CHIView superview = GetCHIView().GetSuperview();
    rect = superview.Bounds();
    HIViewConvertRect(&rect, superview, CHIView::FindContentView(GetOwner()));
}

Rect TTextView::ContentRect() const {
    HIRect frame;
    GetContentFrame(frame);
    return Truncated(frame);
}

void TTextView::CreateTXNObject() {
    // Lets later loads reuse the engine object and keeps the superview handler from being
    // installed twice.
    if (fTextObject) return;
    CHIView superview = GetCHIView().GetSuperview();
    FailOSErr(fSuperViewHandler.Install(superview.GetEventTarget(), kEventClassControl, kEventControlBoundsChanged));
    Rect frame = ContentRect();
    FailOSErr(TXNNewObject(nullptr, GetOwner(), &frame, kTXNReadOnlyMask | kTXNNoSelectionMask,
                           kTXNTextEditStyleFrameType, kTXNTextFile, kTXNSystemDefaultEncoding, &fTextObject, &fFrameID,
                           this));
    TXNMargins margins = {kMargin, kMargin, kMargin, kMargin};
    TXNControlTag tag = kTXNMarginsTag;
    TXNControlData data;
    data.marginsPtr = &margins;
    FailOSErr(TXNSetTXNObjectControls(fTextObject, false, 1, &tag, &data));
}

void TTextView::LoadText(ConstStr255Param name) {
    FSRef ref;
    FailOSErr(UCarbon::GetResourceFSRef(name, ref));
    LoadText(ref);
}

void TTextView::LoadText(const FSRef& fileRef) {
    CreateTXNObject();
    CBigFile file(TFSSpec(fileRef), false);
    file.Open(fsRdPerm);
    UInt32 length = file.GetLength().Lo32();
    std::vector<char> bytes(size_t(length) + 1);
    try {
        file.Read(bytes.data(), long(length), Int64(0));
    } catch (...) {
        file.Close();
        throw;
    }
    file.Close();
    FailOSErr(TXNSetData(fTextObject, kTXNTextData, bytes.data(), length, 0, length));
    TXNLongRect text = TextBounds();
    ScrollEngine(text.top - text.bottom);
    // Text 400 pixels tall gives a view height of 400 + 2 * 5 = 410.
    SetFrame(CGRectMake(0, 0, text.right - text.left, text.bottom - text.top + 2 * kMargin));
}

TXNLongRect TTextView::TextBounds() const {
    TXNLongRect text{};
    FailOSErr(TXNGetRectBounds(fTextObject, nullptr, nullptr, &text));
    return text;
}

// Answers the distance the engine really moved, which TXNScroll writes back over delta; near
// either end of the text it can be less than was asked.
SInt32 TTextView::ScrollEngine(SInt32 delta) {
    SInt32 horizontal = 0;
    TXNScroll(fTextObject, kTXNScrollUnitsInPixels, kTXNScrollUnitsInPixels, &delta, &horizontal);
    return delta;
}

OSStatus TTextView::SuperViewBoundsChanged(EventHandlerCallRef, EventRef) {
    if (!fTextObject) return eventNotHandledErr;
    Rect view{}, content = ContentRect();
    TXNGetRectBounds(fTextObject, &view, nullptr, nullptr);
    // The width stays what the engine already has, so the lines are not wrapped anew until
    // SpendTime sets it. The max keeps a negative height from becoming a huge unsigned one.
    TXNResizeFrame(fTextObject, UInt32(view.right - view.left), UInt32(std::max(0, content.bottom - content.top)),
                   fFrameID);
    // The whole window, as its root view covers it.
    if (WindowRef window = GetOwner()) HIViewSetNeedsDisplay(HIViewGetRoot(window), true);
    StartRepeating();
    return eventNotHandledErr;
}

void TTextView::SpendTime(const EventRecord&) {
    Rect content = ContentRect();
    TXNResizeFrame(fTextObject, UInt32(std::max(0, content.right - content.left)),
                   UInt32(std::max(0, content.bottom - content.top)), fFrameID);
    TXNLongRect text = TextBounds();
    HIRect frame = Frame();
    frame.size.height = text.bottom - text.top + 2 * kMargin;
    SetFrame(frame);
    // BoundsChanged ignores changes while repeating, so this must come after SetFrame and before
    // ScrollTo, whose move has to reach the engine.
    StopRepeating();
    ScrollTo(CGPointMake(0, -text.top));
    Invalidate();
}

OSStatus TTextView::BoundsChanged(UInt32, const CGRect&, const CGRect& currentFrame, RgnHandle) {
    if (!fTextObject || IsRepeating()) return eventNotHandledErr;
    // Rewinds to the start so that the scroll below is absolute. From 70000 pixels down, two full
    // steps leave 4466; the third moves less than a full step, which ends the loop.
    while (ScrollEngine(-kScrollStep) == -kScrollStep) {
    }
    ScrollEngine(-SInt32(std::trunc(currentFrame.origin.y)));
    return eventNotHandledErr;
}

void TTextView::Draw(RgnHandle, CGContextRef) {
    if (fTextObject) DrawClipped();
}

void TTextView::DrawClipped() const {
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    SetPortWindowPort(GetOwner());
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    if (IsRepeating()) {
        // The engine's frame may still be the old, larger one.
        RgnHandle content = NewRgn();
        Rect area = ContentRect();
        RectRgn(content, &area);
        RgnHandle clip = NewRgn();
        SectRgn(savedClip, content, clip);
        SetClip(clip);
        DisposeRgn(clip);
        DisposeRgn(content);
    }
    TXNDraw(fTextObject, nullptr);
    SetClip(savedClip);
    DisposeRgn(savedClip);
    SetPort(savedPort);
}

OSStatus TTextView::GetRegion(ControlPartCode part, RgnHandle region) {
    // For other parts the region is left as it came, though the answer is still noErr.
    if (part == kControlStructureMetaPart || part == kControlContentMetaPart || part == kOpaqueMetaPart) {
        Rect bounds = Truncated(Bounds());
        RectRgn(region, &bounds);
    }
    return noErr;
}
