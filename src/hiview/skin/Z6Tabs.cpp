/*
 * Lays out a centred row of image tabs, selects one on a click and places the sibling captions
 * under them. The frame width and the first line image give fLinePositions, from which drawing,
 * hit testing, tracking regions and caption frames all take their places. So images are loaded
 * before positions are computed, and trackers and captions are refreshed after that. The control's
 * value holds the selection, while hilite, activity and fRolloverTab only choose between icons. A
 * caption's hit test answers with its tab's part, and its tracking is turned into a track, a hit
 * and a command sent to the bar.
 */
#include "src/hiview/skin/Z6Tabs.h"

#include "base/MacErrors.h"
#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/attachments/HIViewBinder.h"
#include "src/hiview/skin/UCGImagePool.h"
#include "src/hiview/views/UHIView.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

constexpr EventTypeSpec kCaptionHitTestEvents[] = {
    {kEventClassControl, kEventControlHitTest},
    // A caption that goes before the bar takes our handlers with it.
    {kEventClassControl, kEventControlDispose},
};

constexpr EventTypeSpec kOwnEvents[] = {
    {kEventClassControl, kEventControlOwningWindowChanged},
    {kEventClassControl, kEventControlDispose},
};

// The captions' grey.
constexpr unsigned short kCaptionGrey = 0x32C8;
// Icons stand this far above the bar's bottom edge.
constexpr CGFloat kIconLift = 17;
// The caption's top above the tab's bottom, and its height.
constexpr CGFloat kCaptionLift = 19;
constexpr CGFloat kCaptionHeight = 16;
// The row of tabs sits this far right of the bar's centre.
constexpr double kRowOffset = 14;

// QuickDraw rects hold 16-bit integers, so the casts drop fractions: an edge at 10.9 becomes 10.
// The fields run top, left, bottom, right.
Rect Truncated(const HIRect& r) {
    return Rect{SInt16(CGRectGetMinY(r)), SInt16(CGRectGetMinX(r)), SInt16(CGRectGetMaxY(r)),
                SInt16(CGRectGetMaxX(r))};
}

// A null image counts as 0 wide, so a missing piece takes no room in the layout sums and Core
// Graphics is not asked about it.
CGFloat WidthOf(const TCGImageRef& image) { return image.IsNull() ? 0 : CGFloat(CGImageGetWidth(image.Get())); }

CGFloat HeightOf(const TCGImageRef& image) { return image.IsNull() ? 0 : CGFloat(CGImageGetHeight(image.Get())); }

void DrawImage(CGContextRef context, const TCGImageRef& image, CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    if (image.IsNull()) return;
    HIRect rect = CGRectMake(x, y, width, height);
    HIViewDrawCGImage(context, &rect, image.Get());
}

// Drawn at its natural size, its left edge at x and its bottom at bottom.
void DrawBottomAligned(CGContextRef context, const TCGImageRef& image, CGFloat x, CGFloat bottom) {
    DrawImage(context, image, x, bottom - HeightOf(image), WidthOf(image), HeightOf(image));
}

TCGImageRef Load(const TCFString& name) { return UCGImagePool::GetImage(name, TCFString()); }

} // namespace

Z6Tabs::Z6Tabs(HIViewRef view) : TViewPlus(view), fOwnHandler(this, &Z6Tabs::HandleOwnEvents) {
    // Selection, pressing and activation all change which images Draw picks, so the view redraws
    // itself on each of them.
    ChangeAutoInvalidateFlags(kAutoInvalidateOnActivate | kAutoInvalidateOnHilite | kAutoInvalidateOnEnable |
                                  kAutoInvalidateOnValueChange,
                              0);
    // These holders are default-constructed in their arrays, so they need owner and member before
    // InstallCaptionHandlers can use them.
    for (SInt32 i = 0; i < kTabCount; ++i) {
        fCaptionHitTestHandlers[i].SetOwner(this);
        fCaptionHitTestHandlers[i].SetMember(&Z6Tabs::HandleOwnEvents);
        fCaptionTrackHandlers[i].SetOwner(this);
        fCaptionTrackHandlers[i].SetMember(&Z6Tabs::HandleCaptionTrack);
    }
}

// The trackers go with the view by themselves; the captions' handlers go
// with their holders.
Z6Tabs::~Z6Tabs() = default;

void Z6Tabs::InitializeSelf(TCarbonEvent& event) {
    TViewPlus::InitializeSelf(event);
    fOwnHandler.Install(GetEventTarget(), std::size(kOwnEvents), kOwnEvents);
    // Centring needs a superview. A bar still without one is bound in HandleOwnEvents when it
    // lands in a window.
    if (!GetCHIView().GetSuperview().IsNull()) GetCHIView().Bind(HIViewBinder::kBindCenterHorizontally);
    LoadImages();
    UpdateDimensions();
    CreateMouseTrackers();
    RepositionCaptions();
}

// --- Images and dimensions

void Z6Tabs::LoadImages() {
    // The title is the prefix of every file name: a title "Bar" gives BarLine1.png to
    // BarLine5.png, BarTab1.normal.png and BarTab1L.png. File numbers start at 1, array slots at
    // 0.
    TCFString title = GetCHIView().GetDescriptor();
    for (SInt32 n = 1; n <= kLineCount; ++n) fLines[n - 1] = Load(title + "Line" + TCFString::Int(n) + ".png");
    for (SInt32 k = 1; k <= kTabCount; ++k) {
        TCFString tab = title + "Tab" + TCFString::Int(k);
        fNormalIcons[k - 1] = Load(tab + ".normal.png");
        fSelectedIcons[k - 1] = Load(tab + ".selected.png");
        fRolloverIcons[k - 1] = Load(tab + ".rollover.png");
        fMouseDownIcons[k - 1] = Load(tab + ".mousedown.png");
        fLeftPieces[k - 1] = Load(tab + "L.png");
        fCentrePieces[k - 1] = Load(tab + "C.png");
        fRightPieces[k - 1] = Load(tab + "R.png");
    }
}

void Z6Tabs::UpdateDimensions() {
    UpdateTabWidth();
    UpdateLinePositions();
}

void Z6Tabs::UpdateTabWidth() { fTabWidth = kTabWidth; }

SInt32 Z6Tabs::GetLineWidth() const { return SInt32(WidthOf(fLines[0])); }

void Z6Tabs::UpdateLinePositions() {
    double width = Frame().size.width;
    SInt32 line = GetLineWidth();
    auto first = SInt32(std::trunc((width - (kLineCount * line + kTabCount * fTabWidth)) * 0.5 + kRowOffset));
    for (SInt32 i = 0; i < kLineCount; ++i) fLinePositions[i] = first + i * (line + fTabWidth);
}

HIRect Z6Tabs::GetTabRect(SInt32 tab) const {
    HIRect bounds = Bounds();
    return CGRectMake(fLinePositions[tab - 1] + GetLineWidth(), CGRectGetMinY(bounds), fTabWidth,
                      CGRectGetHeight(bounds));
}

SInt32 Z6Tabs::SelectedTab() const {
    SInt32 value = GetValue();
    return value >= 1 && value <= kTabCount ? value : 0;
}

// The window description gives a bar its title and frame only after it was
// made, so the images and the row follow a title given later.
OSStatus Z6Tabs::TitleChanged() {
    // An exception is kept from the caller and ends the remaining steps. The order matters: new
    // line images can change the positions, and trackers and captions read those.
    try {
        LoadImages();
        UpdateDimensions();
        CreateMouseTrackers();
        RepositionCaptions();
        Invalidate();
    } catch (...) {
    }
    return eventNotHandledErr;
}

// --- Clicks

ControlPartCode Z6Tabs::HitTest(const CGPoint& point) {
    // The selected tab is passed over, so a click on it finds no part and selects nothing anew.
    // Points on a separator lie in no tab's rect and give no part either.
    SInt32 selected = SelectedTab();
    for (SInt32 k = 1; k <= kTabCount; ++k)
        if (k != selected && CGRectContainsPoint(GetTabRect(k), point)) return ControlPartCode(kTabPartBase + k);
    return kControlNoPart;
}

OSStatus Z6Tabs::ControlHit(ControlPartCode part, UInt32) {
    // Parts 101 to 104 pass and become the values 1 to 4; 100 and 105 are refused.
    if (part <= kTabPartBase || part > kTabPartBase + kTabCount) return paramErr;
    SetValue(part - kTabPartBase);
    Invalidate();
    // The window's handlers still see the hit, and the command goes out.
    return eventNotHandledErr;
}

OSStatus Z6Tabs::GetRegion(ControlPartCode part, RgnHandle region) {
    HIRect rect;
    // Structure and content are the whole bar, separators included, while a tab's part covers its
    // rect alone. For other parts the region is left as it came.
    if (part == kControlStructureMetaPart || part == kControlContentMetaPart)
        rect = Bounds();
    else if (part > kTabPartBase && part <= kTabPartBase + kTabCount)
        rect = GetTabRect(part - kTabPartBase);
    else
        return eventNotHandledErr;
    Rect r = Truncated(rect);
    RectRgn(region, &r);
    return noErr;
}

OSStatus Z6Tabs::BoundsChanged(UInt32 attributes, const CGRect& startFrame, const CGRect& currentFrame,
                               RgnHandle invalRgn) {
    // Positions are in the bar's own coordinates and depend on its width, so a mere move leaves
    // them valid.
    if (attributes & kControlBoundsChangeSizeChanged) {
        UpdateDimensions();
        CreateMouseTrackers();
    }
    // This runs on moves too, because caption frames are in content view coordinates and must
    // follow the bar. InitializeSelf installs no caption handlers, so captions get them here, once
    // they can be found beside the bar.
    InstallCaptionHandlers();
    RepositionCaptions();
    return TViewPlus::BoundsChanged(attributes, startFrame, currentFrame, invalRgn);
}

// --- Drawing

void Z6Tabs::Draw(RgnHandle, CGContextRef context) {
    if (!context) return;
    HIRect bounds = Bounds();
    SInt32 selected = SelectedTab();
    // Later images cover earlier ones, so the icons come last, on top of the selected tab's
    // background.
    DrawLines(context, bounds, selected);
    DrawSelectedTab(context, bounds, selected);
    DrawIcons(context, bounds, selected);
}

// With tab 2 selected, the lines at indexes 1 and 2 are left out; with no tab selected all five
// are drawn.
void Z6Tabs::DrawLines(CGContextRef context, const HIRect& bounds, SInt32 selected) {
    for (SInt32 i = 0; i < kLineCount; ++i) {
        // The selected tab's own background borders it instead.
        if (selected != 0 && (i == selected - 1 || i == selected)) continue;
        DrawBottomAligned(context, fLines[i], fLinePositions[i], CGRectGetMaxY(bounds));
    }
}

void Z6Tabs::DrawSelectedTab(CGContextRef context, const HIRect& bounds, SInt32 selected) {
    if (selected == 0) return;
    SInt32 i = selected - 1;
    CGFloat bottom = CGRectGetMaxY(bounds);
    // The centre piece is stretched to the tab's width, and the end pieces lie outside it: the
    // left one ends where the centre starts, the right one starts where it ends. They take the
    // place of the two lines that DrawLines skips.
    CGFloat centreLeft = fLinePositions[i] + WidthOf(fLines[i]);
    DrawBottomAligned(context, fLeftPieces[i], centreLeft - WidthOf(fLeftPieces[i]), bottom);
    const TCGImageRef& centre = fCentrePieces[i];
    DrawImage(context, centre, centreLeft, bottom - HeightOf(centre), fTabWidth, HeightOf(centre));
    DrawBottomAligned(context, fRightPieces[i], centreLeft + fTabWidth, bottom);
}

// The first match wins: pressed, then selected, then rollover, then normal. Rollover shows only
// while the view is active, though fRolloverTab is kept regardless. The reference points into the
// image arrays, so it must not be held across LoadImages.
const TCGImageRef& Z6Tabs::IconOf(SInt32 tab, SInt32 selected) const {
    SInt32 i = tab - 1;
    if (GetHilite() == kTabPartBase + tab) return fMouseDownIcons[i];
    if (selected == tab) return fSelectedIcons[i];
    if (IsActive() && fRolloverTab == tab) return fRolloverIcons[i];
    return fNormalIcons[i];
}

void Z6Tabs::DrawIcons(CGContextRef context, const HIRect& bounds, SInt32 selected) {
    for (SInt32 k = 1; k <= kTabCount; ++k) {
        const TCGImageRef& icon = IconOf(k, selected);
        // The normal icon's width sets x for all four states, so an icon of another width keeps
        // the same left edge and does not jump. With a normal icon 32 wide and a line at 87, x is
        // 87 + 29 / 2 = 101 in whole numbers.
        SInt32 x = fLinePositions[k - 1] + (fTabWidth - SInt32(WidthOf(fNormalIcons[k - 1]))) / 2;
        DrawImage(context, icon, x, CGRectGetMaxY(bounds) - HeightOf(icon) - kIconLift, WidthOf(icon),
                  HeightOf(icon));
    }
}

// --- Rollover

void Z6Tabs::CreateMouseTrackers() {
    // The old trackers go first, so repeated calls leave one per tab, made for the current
    // positions.
    DeleteMouseTrackers();
    // A tracking region belongs to a window; a bar outside one gets its
    // trackers when it lands in one.
    if (!GetOwner()) return;
    // The tab's number travels in the data pointer and comes back to the mouse handlers and
    // GetMouseTrackingRgn; it is never dereferenced.
    for (SInt32 k = 1; k <= kTabCount; ++k)
        fTrackers[k - 1] = new HIMouseTrackingAttachment(GetCHIView(), this, reinterpret_cast<void*>(intptr_t(k)));
}

void Z6Tabs::DeleteMouseTrackers() {
    for (HIMouseTrackingAttachment*& tracker : fTrackers) {
        delete tracker;
        // Cleared so that a second call deletes nothing twice.
        tracker = nullptr;
    }
}

void Z6Tabs::HandleMouseEntered(EventHandlerCallRef, TCarbonEvent&, void* data) {
    auto tab = SInt32(reinterpret_cast<intptr_t>(data));
    if (fRolloverTab == tab) return;
    fRolloverTab = tab;
    Invalidate();
}

void Z6Tabs::HandleMouseExited(EventHandlerCallRef, TCarbonEvent&, void* data) {
    auto tab = SInt32(reinterpret_cast<intptr_t>(data));
    // Only the tab now marked may clear the mark. If the mouse enters tab 3 before the exit from
    // tab 2 arrives, that late exit must not wipe out 3.
    if (fRolloverTab != tab) return;
    fRolloverTab = 0;
    Invalidate();
}

void Z6Tabs::GetMouseTrackingRgn(RgnHandle region, void* data) {
    auto tab = SInt32(reinterpret_cast<intptr_t>(data));
    if (tab < 1 || tab > kTabCount) return;
    Rect r = Truncated(GetTabRect(tab));
    RectRgn(region, &r);
    // The rect is built in the bar's coordinates, but the tracking region is handed back in those
    // of the content view.
    UHIView::ConvertToContentView(region, GetCHIView());
}

// Serves both the bar's own handler and the captions' hit test handlers, so the direct object
// tells whose event it is. Exceptions stop here and do not pass into the Carbon event dispatcher.
OSStatus Z6Tabs::HandleOwnEvents(EventHandlerCallRef callRef, EventRef eventRef) {
    TCarbonEvent event(eventRef);
    ControlRef control = nullptr;
    event.GetParameter(kEventParamDirectObject, &control);
    try {
        switch (event.GetKind()) {
        case kEventControlHitTest:
            return HandleCaptionHitTest(callRef, eventRef);
        case kEventControlDispose:
            // The trackers go with the bar by themselves.
            if (control == GetViewRef()) fTrackers.fill(nullptr);
            // Matched against the stored references, so a caption being disposed need not be found
            // in the view hierarchy.
            for (SInt32 k = 1; k <= kTabCount; ++k)
                if (fCaptions[k - 1] == control) RemoveCaptionHandlers(k);
            return eventNotHandledErr;
        case kEventControlOwningWindowChanged: {
            WindowRef window = nullptr;
            event.GetParameter(kEventParamControlCurrentOwningWindow, &window);
            // Leaving a window also sends this event, with no new window; there is then nothing to
            // bind or track.
            if (control != GetViewRef() || !window) return eventNotHandledErr;
            // A binder made before the bar had a window follows nothing.
            delete HIViewAttachment::GetHIViewAttachmentFromControlBySignature(GetCHIView(),
                                                                                HIViewBinder::kSignature);
            GetCHIView().Bind(HIViewBinder::kBindCenterHorizontally);
            CreateMouseTrackers();
            return eventNotHandledErr;
        }
        default:
            return eventNotHandledErr;
        }
    } catch (...) {
        return eventNotHandledErr;
    }
}

// --- Captions

CHIView Z6Tabs::FindCaption(SInt32 tab) const {
    CHIView self = GetCHIView();
    // Captions are siblings of the bar, not its children, so without a superview there are none to
    // look for.
    if (self.GetSuperview().IsNull()) return CHIView::Null;
    return self.FindSibling(ControlID{kCaptionSignature, tab}, false);
}

SInt32 Z6Tabs::CaptionTab(ControlRef control) const {
    // A caption that is not found has no control either, so a null control must not reach the
    // comparison.
    if (!control) return 0;
    for (SInt32 k = 1; k <= kTabCount; ++k)
        if (FindCaption(k).Get() == control) return k;
    return 0;
}

// A bar is made before it is placed among its captions, so the style waits
// for the first time that captions are there.
void Z6Tabs::RepositionCaptions() {
    bool found = false;
    for (SInt32 k = 1; k <= kTabCount; ++k) {
        CHIView caption = FindCaption(k);
        if (caption.IsNull()) continue;
        found = true;
        HIRect tab = GetTabRect(k);
        // In a bar 60 high the caption runs from 41 to 57, leaving 3 points free below it. The
        // frame is then converted, since the caption does not live in the bar's coordinates.
        HIRect frame = CGRectMake(CGRectGetMinX(tab), CGRectGetMaxY(tab) - kCaptionLift, fTabWidth, kCaptionHeight);
        UHIView::ConvertToContentView(frame, GetCHIView());
        caption.SetFrame(frame);
        if (!fCaptionStyleApplied) StyleCaption(caption);
    }
    // Set after the loop, so that every caption found in this pass is styled and not just the
    // first.
    if (found) fCaptionStyleApplied = true;
}

void Z6Tabs::StyleCaption(CHIView caption) {
    ControlFontStyleRec style{};
    OSStatus ignored = noErr;
    // The current style is read first, so that settings not changed below are written back as they
    // were. If the read yields nothing, the zeroed record serves as the start.
    caption.GetData(kControlFontStyleTag, kControlEntireControl, sizeof style, nullptr, &style, &ignored);
    // The flags name the fields that count; a font, colour or justification set without its flag
    // would be ignored.
    style.flags |= kControlUseFontMask | kControlUseForeColorMask | kControlUseJustMask | kControlAddToMetaFontMask;
    style.font = kControlFontSmallSystemFont;
    style.just = teJustCenter;
    style.foreColor = RGBColor{kCaptionGrey, kCaptionGrey, kCaptionGrey};
    caption.SetData(kControlFontStyleTag, kControlEntireControl, sizeof style, &style);
}

void Z6Tabs::InstallCaptionHandlers() {
    for (SInt32 k = 1; k <= kTabCount; ++k) {
        CHIView caption = FindCaption(k);
        if (caption.IsNull()) continue;
        EventTargetRef target = caption.GetEventTarget();
        // Kept for the dispose event, which compares the control with this reference.
        fCaptions[k - 1] = caption.Get();
        fCaptionHitTestHandlers[k - 1].Install(target, std::size(kCaptionHitTestEvents), kCaptionHitTestEvents);
        fCaptionTrackHandlers[k - 1].Install(target, kEventClassControl, kEventControlTrack);
    }
}

void Z6Tabs::RemoveCaptionHandlers(SInt32 tab) {
    fCaptionHitTestHandlers[tab - 1].Remove();
    fCaptionTrackHandlers[tab - 1].Remove();
    fCaptions[tab - 1] = nullptr;
}

// Answers with the tab's part, 101 to 104, in place of the text's own, so that a press on the
// caption goes on to tracking and reaches HandleCaptionTrack.
OSStatus Z6Tabs::HandleCaptionHitTest(EventHandlerCallRef, EventRef eventRef) {
    TCarbonEvent event(eventRef);
    ControlRef control = nullptr;
    event.GetParameter(kEventParamDirectObject, &control);
    SInt32 tab = CaptionTab(control);
    if (tab == 0) return eventNotHandledErr;
    ControlPartCode part = ControlPartCode(kTabPartBase + tab);
    event.SetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    return noErr;
}

OSStatus Z6Tabs::HandleCaptionTrack(EventHandlerCallRef, EventRef eventRef) {
    TCarbonEvent event(eventRef);
    ControlRef control = nullptr;
    event.GetParameter(kEventParamDirectObject, &control);
    SInt32 tab = CaptionTab(control);
    if (tab == 0) return eventNotHandledErr;
    try {
        SendCaptionClick(tab);
    } catch (...) {
    }
    // The caption's own tracking has nothing left to do.
    return noErr;
}

// The bar does not track by itself: the system's tracking hit-tests the bar
// from the tab's left edge until the button comes up.
void Z6Tabs::SendCaptionClick(SInt32 tab) {
    ControlRef bar = GetViewRef();
    TCarbonEvent track(kEventClassControl, kEventControlTrack);
    track.SetParameter(kEventParamDirectObject, bar);
    // The left edge belongs to the tab's rect, so a hit test of the bar at this point finds this
    // very tab.
    track.SetParameter(kEventParamMouseLocation, CGPointMake(CGRectGetMinX(GetTabRect(tab)), 0));
    track.SetParameter(kEventParamKeyModifiers, UInt32(0));
    SendEventToEventTarget(track, GetEventTarget());
    ControlPartCode part = kControlNoPart;
    track.GetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    // Goes on only if tracking ended on the same tab: for tab 3 the part must be 103. A caption of
    // the selected tab stops here, as HitTest gives no part for it.
    if (part != kTabPartBase + tab) return;

    // The hit goes out before the command, so ControlHit has already set the new value when a
    // command handler reads it.
    TCarbonEvent hit(kEventClassControl, kEventControlHit);
    hit.SetParameter(kEventParamDirectObject, bar);
    hit.SetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    hit.SetParameter(kEventParamKeyModifiers, UInt32(0));
    SendEventToEventTarget(hit, GetEventTarget());

    // The command carries the bar's own ID and names the bar as its source, so handlers see a
    // click on the bar and not on a text.
    HICommandExtended command{};
    command.attributes = kHICommandFromControl;
    GetControlCommandID(bar, &command.commandID);
    command.source.control = bar;
    TCarbonEvent process(kEventClassCommand, kEventCommandProcess);
    process.SetParameter(kEventParamDirectObject, typeHICommand, sizeof command, &command);
    SendEventToEventTarget(process, GetEventTarget());
}
