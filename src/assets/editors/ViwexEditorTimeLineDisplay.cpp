/*
 * Keeps a playhead and a list of markers in 90 kHz times, draws them over a bar and lets the mouse
 * change them. Track asks FindPoint what was hit and then runs a loop that turns mouse positions
 * into times and passes them to SetCurrentTime and SetMarker until the button is released.
 * SetCurrentTime also moves the movie view and reads its time back through SetTimeInfo, while
 * marker changes are reported to the dialog. fZOrder runs from the topmost marker to the lowest
 * and is shared by hit testing and drawing. Draw records where the playhead and its text were
 * painted, and InvalidatePlayheadRect relies on that to erase them.
 */
#include "src/assets/editors/ViwexEditorTimeLineDisplay.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "carbon/drawing/Appearance.h"
#include "carbon/events/Events.h"
#include "carbon/hiview/HITheme.h"
#include "carbon/windows/MacWindows.h"
#include "src/assets/editors/CMovieAssetDialog.h"
#include "src/assets/editors/TMovieView.h"
#include "src/assets/editors/UTimeline.h"
#include "src/hiview/views/TViewRegistrar.h"

#include <algorithm>
#include <cmath>

namespace {

// The view's layout, in view coordinates (y downward).
constexpr CGFloat kBarLeft = 12, kBarTop = 14, kBarHeight = 12, kBarInset = 24;
constexpr CGFloat kPlayheadHalf = 12, kPlayheadTop = 2, kPlayheadWidth = 27, kPlayheadHeight = 25;
// This is the bar's top plus its height (14 + 12), so it has to change along with them.
constexpr CGFloat kBelowBarTop = 26;
constexpr CGFloat kTextGap = 3;
// How far the mouse may leave the view before a drag springs back.
constexpr CGFloat kTrackingSlop = 20;
constexpr UInt32 kCommandKey = 0x100;

CGRect WholePixels(const CGRect& r) {
    return CGRectMake(std::trunc(r.origin.x), std::trunc(r.origin.y), std::trunc(r.size.width),
                      std::trunc(r.size.height));
}

// The samples have the shape of the playhead's text with frames. Measuring them instead of the
// real text keeps the box from changing width as the digits change.
TCFString ShortSample() {
    return TCFString("00:00.00");
}
TCFString LongSample() {
    return TCFString("00:00:00.00");
}

// Measuring and drawing share these settings, since a box measured with another font or alignment
// would not fit the text.
HIThemeTextInfo LabelTextInfo() {
    HIThemeTextInfo info{};
    info.state = kThemeStateActive;
    info.fontID = kThemeLabelFont;
    info.horizontalFlushness = kHIThemeTextHorizontalFlushLeft;
    info.verticalFlushness = kHIThemeTextVerticalFlushTop;
    info.options = kHIThemeTextBoxOptionStronglyVertical;
    return info;
}

} // namespace

ViwexEditorTimeLineDisplay::ViwexEditorTimeLineDisplay(HIViewRef view) : TViewPlus(view) {
    ChangeAutoInvalidateFlags(kAutoInvalidateOnActivate | kAutoInvalidateOnHilite | kAutoInvalidateOnEnable,
                              0);
}

ViwexEditorTimeLineDisplay::~ViwexEditorTimeLineDisplay() = default;

OSStatus ViwexEditorTimeLineDisplay::RegisterClass() {
    // The static local makes registration run once; later calls return the first result, a failure
    // included.
    static const OSStatus status =
        RegisterTViewPlusClass(TViewRegistrar<ViwexEditorTimeLineDisplay>::ClassID(), Construct);
    return status;
}

OSStatus ViwexEditorTimeLineDisplay::Construct(HIViewRef view, TView** object) {
    return TViewRegistrar<ViwexEditorTimeLineDisplay>::Construct(view, object);
}

// --- Times and positions

float ViwexEditorTimeLineDisplay::TimeToXPos(SInt64 time, const CGRect& bar) const {
    return UTimeline::TimeToXPos(time, fDuration, bar);
}

// The inverse of TimeToXPos, with positions outside the bar limited to 0 and the duration. For a
// bar at 12, 101 wide, and a duration of 900000, x = 13 gives 9000; snapping to frames of 3003
// rounds that down to 6006.
SInt64 ViwexEditorTimeLineDisplay::XPosToTime(float x, const CGRect& bar, bool snap) const {
    if (x < CGRectGetMinX(bar)) return 0;
    // The last pixel gives the exact duration without snapping, so the end can be reached even
    // when the length is no whole number of frames.
    if (x >= CGRectGetMaxX(bar) - 1) return fDuration;
    const double span = CGRectGetWidth(bar) - 1;
    SInt64 time = span > 0 ? SInt64((x - CGRectGetMinX(bar)) * double(fDuration) / span) : 0;
    if (snap && fFrameDuration > 0) time -= time % fFrameDuration;
    return time;
}

// Takes over the movie's times, converting them from its own scale to 90 kHz counted from its
// start. A range of 0 to 6000 at scale 600 becomes a duration of 900000, or ten seconds.
void ViwexEditorTimeLineDisplay::SetTimeInfo(const MovieTimeInfo& info) {
    const bool changed = info.start != fStart || info.end != fEnd || info.frameDuration != fFrameDuration;
    if (!changed && info.current == fCurrent) return;
    // The old frame has to be worked out before the fields are overwritten. Comparing frames below
    // avoids a redraw when the time moved within the same frame.
    const SInt64 oldFrame = fFrameDuration > 0 ? fPlayheadTime / fFrameDuration : fPlayheadTime;
    fStart = info.start, fCurrent = info.current, fEnd = info.end, fTimeScale = info.timeScale;
    fFrameDuration = info.frameDuration;
    // Without a usable scale the former duration and playhead time stay, which also avoids a
    // division by zero.
    if (fTimeScale > 0) {
        fDuration = (fEnd - fStart) * 90000 / fTimeScale;
        fPlayheadTime = (fCurrent - fStart) * 90000 / fTimeScale;
    }
    const SInt64 newFrame = fFrameDuration > 0 ? fPlayheadTime / fFrameDuration : fPlayheadTime;
    if (changed)
        NeedsDisplay();
    else if (newFrame != oldFrame)
        InvalidatePlayheadRect();
}

// Moves the playhead first and the movie after it, so the view also works with no movie view
// attached.
void ViwexEditorTimeLineDisplay::SetCurrentTime(SInt64 time) {
    if (time == fPlayheadTime) return;
    fPlayheadTime = time;
    // The upper limit is raised to fStart if need be, because std::clamp requires its limits to be
    // in order.
    if (fTimeScale > 0)
        fCurrent = std::clamp(fStart + time * fTimeScale / 90000, fStart, std::max(fStart, fEnd));
    InvalidatePlayheadRect();
    if (!fMovieView) return;
    // The movie gets the time as its own scale can express it: at scale 600, 100000 becomes 666
    // units and goes out as 99900.
    fMovieView->GotoTime(fTimeScale > 0 ? (fCurrent - fStart) * 90000 / fTimeScale : time);
    MovieTimeInfo info;
    fMovieView->GetTimeInfo(&info);
    // The movie may report another time than the one asked for, and the playhead then follows it.
    SetTimeInfo(info);
}

// A time matches when it is less than one frame away on either side. With the playhead at 9000 and
// frames of 3000, that is 6001 to 11999.
bool ViwexEditorTimeLineDisplay::TimeIsPlayheadTime(SInt64 time) const {
    return fPlayheadTime - fFrameDuration < time && time < fPlayheadTime + fFrameDuration;
}

bool ViwexEditorTimeLineDisplay::MarkerIsAtPlayhead(const ViwexMarker& marker, bool* atBegin) const {
    const bool begin = TimeIsPlayheadTime(marker.begin), end = TimeIsPlayheadTime(marker.end);
    // When both ends match, atBegin is false, so callers treat the end as the one at the playhead.
    if (atBegin) *atBegin = begin && !end;
    return begin || end;
}

void ViwexEditorTimeLineDisplay::SetPlayheadAndMarkerTime(SInt64 time) {
    if (time == fPlayheadTime) return;
    bool atBegin = false;
    // The marker is tested and moved before the playhead, because the test compares its ends with
    // the old playhead time.
    if (fSelectedMarker >= 0 && MarkerIsAtPlayhead(fMarkers.Marker(fSelectedMarker), &atBegin)) {
        ViwexMarker marker = fMarkers.Marker(fSelectedMarker);
        // Both ends of an empty marker sit at the same time, so the direction of the move picks
        // the end: going back moves the beginning, going forward moves the end.
        const bool moveBegin = marker.Length() == 0 ? time < marker.begin : atBegin;
        const ViwexMarker limits = CalcMarkerConstraints(fSelectedMarker, moveBegin);
        const SInt64 limited = std::clamp(time, limits.begin, std::max(limits.begin, limits.end));
        (moveBegin ? marker.begin : marker.end) = limited;
        SetMarker(fSelectedMarker, marker);
    }
    // The playhead takes the requested time even where a neighbour stopped the marker's end.
    SetCurrentTime(time);
}

// An end may move as far as the neighbouring marker on its side and as far as the marker's own
// other end. With markers 0 to 90000 and 180000 to 270000, the second one's beginning may lie
// between 90000 and 270000. This relies on the markers being in time order.
ViwexMarker ViwexEditorTimeLineDisplay::CalcMarkerConstraints(long index, bool begin) const {
    ViwexMarker range;
    range.begin = index > 0 ? fMarkers.Marker(index - 1).end : 0;
    range.end = index + 1 < fMarkers.Count() ? fMarkers.Marker(index + 1).begin : fDuration;
    if (begin)
        range.end = fMarkers.Marker(index).end;
    else
        range.begin = fMarkers.Marker(index).begin;
    return range;
}

// --- Markers

void ViwexEditorTimeLineDisplay::SetMarkers(const ViwexMarkers& markers) {
    if (markers == fMarkers) return;
    // The selection is an index, so the selected marker is looked up in the new list while the old
    // list still holds it.
    if (fSelectedMarker >= 0) fSelectedMarker = markers.FindMarker(fMarkers.Marker(fSelectedMarker));
    fMarkers = markers;
    // The order holds indexes into the list, so it is rebuilt with each new list, with the
    // selected marker on top.
    InitializeMarkerZOrder();
    NeedsDisplay();
}

void ViwexEditorTimeLineDisplay::InitializeMarkerZOrder() {
    fZOrder.clear();
    if (fSelectedMarker >= 0) fZOrder.push_back(fSelectedMarker);
    for (long i = 0; i < fMarkers.Count(); ++i)
        if (i != fSelectedMarker) fZOrder.push_back(i);
}

void ViwexEditorTimeLineDisplay::SetMarker(long index, const ViwexMarker& marker) {
    if (marker == fMarkers.Marker(index)) return;
    fMarkers.SetMarker(index, marker);
    NeedsDisplay();
    MarkersChanged();
}

void ViwexEditorTimeLineDisplay::ConsolidateMarkers() {
    // Working on a copy lets SetMarkers compare the old list with the new one and carry the
    // selection over.
    ViwexMarkers markers = fMarkers;
    markers.Consolidate();
    if (markers == fMarkers) return;
    SetMarkers(markers);
    MarkersChanged();
}

void ViwexEditorTimeLineDisplay::MarkersChanged() {
    if (fDialog) fDialog->UpdateDuration();
}

// Selecting brings a marker to the front, and clearing the selection sends the old one to the
// back. From the order 2, 0, 1 with 2 selected, clearing gives 0, 1, 2, and selecting 1 then gives
// 1, 0, 2. An index of -1, or the Command key with any index, clears the selection.
void ViwexEditorTimeLineDisplay::SelectMarker(long index, UInt32 modifiers) {
    if (modifiers & kCommandKey) index = -1;
    if (index == fSelectedMarker) return;
    if (index < 0 && fSelectedMarker >= 0) {
        std::erase(fZOrder, fSelectedMarker);
        fZOrder.push_back(fSelectedMarker);
    }
    fSelectedMarker = index;
    if (index >= 0) {
        std::erase(fZOrder, index);
        fZOrder.push_front(index);
    }
    NeedsDisplay();
}

// --- Geometry and hits

CGRect ViwexEditorTimeLineDisplay::CalculateTimelineRect() const {
    return CGRectMake(kBarLeft, kBarTop, CGRectGetWidth(Bounds()) - kBarInset, kBarHeight);
}

CGRect ViwexEditorTimeLineDisplay::CalculatePlayheadRect() const {
    // During a marker drag the held time keeps the triangle in place while fPlayheadTime follows
    // the dragged end.
    const SInt64 shown = fHeldPlayheadTime >= 0 ? fHeldPlayheadTime : fPlayheadTime;
    const CGFloat x = std::trunc(TimeToXPos(shown, CalculateTimelineRect()));
    return CGRectMake(x - kPlayheadHalf, kPlayheadTop, kPlayheadWidth, kPlayheadHeight);
}

// Sorts a point by height first. Above the bar the playhead alone can be hit; from the bar's top
// down the markers are tried from front to back, so the topmost one wins where they overlap. index
// is -1 unless a marker was hit.
short ViwexEditorTimeLineDisplay::FindPoint(const CGPoint& point, long& index) const {
    index = -1;
    if (!CGRectContainsPoint(Bounds(), point)) return kOutside;
    if (point.y < kBarTop) return CGRectContainsPoint(CalculatePlayheadRect(), point) ? kPlayhead : kAboveBar;
    const CGRect bar = CalculateTimelineRect();
    for (long i : fZOrder) {
        CGRect body, begin, end;
        UTimeline::CalculateMarkerRects(fMarkers.Marker(i), bar, fDuration, body, begin, end);
        // The body is tested before the handles of the same marker.
        const short hit = CGRectContainsPoint(body, point)    ? kMarkerBody
                          : CGRectContainsPoint(begin, point) ? kMarkerBegin
                          : CGRectContainsPoint(end, point)   ? kMarkerEnd
                                                              : kOutside;
        if (hit != kOutside) {
            index = i;
            return hit;
        }
    }
    return point.y < kBelowBarTop ? kBar : kBelowBar;
}

// --- Mouse

bool ViwexEditorTimeLineDisplay::NextMousePoint(CGPoint& point) {
    MouseTrackingResult result = kMouseTrackingMouseDragged;
    if (StillDown()) {
        unsigned long ticks = 0;
        // Waiting a tick keeps the loop from running at full speed while the button is held.
        Delay(1, &ticks);
    } else {
        Point local;
        // StillDown has turned false, so the tracking call decides whether the button was really
        // released.
        TrackMouseLocation(nullptr, &local, &result);
    }
    // The position is read after a release too, so the callers' loops still apply the final point
    // before they end.
    Point global;
    GetGlobalMouse(&global);
    Rect content{};
    GetWindowBounds(GetOwner(), kWindowContentRgn, &content);
    // Taking off the content area's corner turns screen coordinates into window ones, which are
    // then converted to the view's.
    point = CGPointMake(global.h - content.left, global.v - content.top);
    HIViewConvertPoint(&point, nullptr, GetViewRef());
    return result != kMouseTrackingMouseUp;
}

OSStatus ViwexEditorTimeLineDisplay::Track(TCarbonEvent& event, ControlPartCode* part) {
    HIPoint point = CGPointZero;
    UInt32 modifiers = 0;
    long index = -1;
    short hit = kOutside;
    // If either parameter is missing, the hit stays kOutside and nothing is tracked.
    if (event.GetParameter(kEventParamMouseLocation, &point) == noErr &&
        event.GetParameter(kEventParamKeyModifiers, &modifiers) == noErr)
        hit = FindPoint(point, index);
    switch (hit) {
    case kAboveBar:
    case kPlayhead:
    case kBar:
        SelectMarker(-1, modifiers);
        TrackPlayhead(point, modifiers);
        break;
    case kMarkerBody:
        SelectMarker(index, modifiers);
        break;
    case kMarkerBegin:
    case kMarkerEnd:
        TrackMarker(index, point, modifiers);
        break;
    default:
        break;
    }
    // Part 1 is the same part that HitTest reports for the whole view.
    if (part) *part = 1;
    return noErr;
}

void ViwexEditorTimeLineDisplay::TrackPlayhead(const CGPoint& start, UInt32) {
    const bool wasPlaying = fMovieView && fMovieView->IsPlaying();
    if (fMovieView) fMovieView->PausePlaying();
    const SInt64 startTime = fPlayheadTime;
    const CGRect bounds = Bounds();
    const CGRect tracking = CGRectInset(bounds, -kTrackingSlop, -kTrackingSlop);
    const CGRect bar = CalculateTimelineRect();
    const CGRect playhead = CalculatePlayheadRect();
    // A grab on the playhead's triangle keeps the grab point under the mouse.
    const CGFloat depth = start.y - playhead.origin.y;
    CGFloat offset = 0;
    // The sides close in by one pixel per pixel of depth. At a width of 27 no position is left
    // from a depth of 13.5 on, so a press lower in the bar counts as a press on the bar.
    if (start.x >= playhead.origin.x + depth && start.x < CGRectGetMaxX(playhead) - depth)
        offset = playhead.origin.x + playhead.size.width / 2 - start.x;
    // A press off the triangle moves the playhead there at once; a grab with an offset waits for
    // the mouse to move.
    if (offset == 0 && CGRectContainsPoint(bounds, start))
        SetCurrentTime(XPosToTime(float(start.x), bar, true));
    CGPoint mouse;
    bool down = true;
    while (down) {
        down = NextMousePoint(mouse);
        const CGFloat x =
            std::clamp(mouse.x + offset, CGFloat(0), std::max(CGFloat(0), bounds.size.width - 1));
        // Beyond the slop the playhead returns to its starting time, and it follows the mouse
        // again once that comes back.
        SetCurrentTime(CGRectContainsPoint(tracking, mouse) ? XPosToTime(float(x), bar, true) : startTime);
    }
    if (wasPlaying && fMovieView) fMovieView->StartPlaying();
}

void ViwexEditorTimeLineDisplay::TrackMarker(long index, const CGPoint& start, UInt32 modifiers) {
    if (fMovieView) fMovieView->PausePlaying();
    const SInt64 startTime = fPlayheadTime;
    // The original is kept so that a drag leaving the tracking area can be undone.
    const ViwexMarker original = fMarkers.Marker(index);
    ViwexMarker marker = original;
    const CGRect bar = CalculateTimelineRect();
    CGRect body, beginHandle, endHandle;
    UTimeline::CalculateMarkerRects(marker, bar, fDuration, body, beginHandle, endHandle);
    const bool begin = CGRectContainsPoint(beginHandle, start);
    // Remembering the edge the handle belongs to lets that edge move by the mouse's distance
    // instead of jumping to the mouse.
    const CGFloat grab = begin ? CGRectGetMinX(body) : CGRectGetMaxX(body);
    // A marker away from the playhead leaves the playhead where it is, and a
    // handle brought next to it snaps onto its time.
    bool snapping = false;
    CGFloat snapX = 0;
    if (!MarkerIsAtPlayhead(marker)) {
        // The time has to be held before the calls below, since SetCurrentTime moves fPlayheadTime
        // to the dragged end.
        fHeldPlayheadTime = fPlayheadTime;
        snapX = std::trunc(TimeToXPos(fHeldPlayheadTime, bar));
        snapping = true;
    }
    SelectMarker(index, modifiers);
    const CGRect tracking = CGRectInset(Bounds(), -kTrackingSlop, -kTrackingSlop);
    if (CGRectContainsPoint(tracking, start)) SetCurrentTime(begin ? marker.begin : marker.end);
    // The limits are taken once: the neighbours and the marker's other end stay put during the
    // drag.
    const ViwexMarker limits = CalcMarkerConstraints(index, begin);
    CGPoint mouse;
    bool down = true;
    while (down) {
        down = NextMousePoint(mouse);
        const CGFloat x = mouse.x - (start.x - grab);
        if (!CGRectContainsPoint(tracking, mouse)) {
            SetCurrentTime(startTime);
            SetMarker(index, original);
            // The loop's condition is still checked here, so releasing the button outside leaves
            // the original marker in place.
            continue;
        }
        SInt64 t = XPosToTime(float(x), bar, true);
        // Within one pixel of the held playhead the end takes its exact time, which a pixel
        // position alone might miss.
        if (snapping && std::fabs(std::trunc(x) - snapX) <= 1) t = fHeldPlayheadTime;
        t = std::clamp(t, limits.begin, std::max(limits.begin, limits.end));
        (begin ? marker.begin : marker.end) = t;
        SetCurrentTime(t);
        SetMarker(index, marker);
    }
    // Consolidating may change the list, so it waits until the loop no longer needs the index.
    ConsolidateMarkers();
    // Letting go of the held time makes the triangle show fPlayheadTime again, which needs a
    // redraw at its new place.
    fHeldPlayheadTime = -1;
    InvalidatePlayheadRect();
}

// --- Drawing

void ViwexEditorTimeLineDisplay::NeedsDisplay() {
    HIViewSetNeedsDisplay(GetViewRef(), true);
}

void ViwexEditorTimeLineDisplay::InvalidateRect(const CGRect& rect) {
    const CGRect whole = WholePixels(rect);
    HIViewSetNeedsDisplayInRect(GetViewRef(), &whole, true);
}

void ViwexEditorTimeLineDisplay::MeasureTextSizes() {
    // The sizes are measured on first use and kept; a width of zero means not yet measured.
    if (fShortTextSize.width != 0) return;
    HIThemeTextInfo info = LabelTextInfo();
    CGFloat baseline = 0;
    HIThemeGetTextDimensions(ShortSample().StringRef(), 0, &info, &fShortTextSize.width,
                             &fShortTextSize.height, &baseline);
    HIThemeGetTextDimensions(LongSample().StringRef(), 0, &info, &fLongTextSize.width, &fLongTextSize.height,
                             &baseline);
}

CGRect ViwexEditorTimeLineDisplay::CalculateFrameCountRect(const CGRect& bounds, bool withHours,
                                                           const CGRect& playhead) {
    MeasureTextSizes();
    const CGSize size = withHours ? fLongTextSize : fShortTextSize;
    const CGFloat w = std::ceil(size.width);
    const CGRect head = WholePixels(playhead);
    CGFloat left = CGRectGetMaxX(head) + kTextGap;
    // The text goes to the right of the playhead unless it would pass the view's edge and there is
    // room on the left. In a view 300 wide with the playhead at 270 to 297 and text 50 wide, 297 +
    // 50 + 3 is too much, so the text starts at 270 - 53 = 217.
    if (bounds.size.width < CGRectGetMaxX(head) + w + kTextGap && CGRectGetMinX(head) - (w + kTextGap) > 0)
        left = CGRectGetMinX(head) - (w + kTextGap);
    return CGRectMake(left, 0, w, std::ceil(size.height));
}

void ViwexEditorTimeLineDisplay::InvalidatePlayheadRect() {
    const CGRect playhead = CalculatePlayheadRect();
    const CGRect text = CalculateFrameCountRect(Bounds(), fPlayheadTime / 3600 > 90000, playhead);
    // The union with the last drawn box also clears the old text.
    InvalidateRect(CGRectUnion(text, fLastTextRect));
    // Neighbouring times can fall on the same pixel, and then the triangle needs no redraw.
    if (CGRectGetMinX(playhead) != CGRectGetMinX(fLastPlayheadRect))
        InvalidateRect(CGRectUnion(playhead, fLastPlayheadRect));
}

void ViwexEditorTimeLineDisplay::Draw(RgnHandle region, CGContextRef context) {
    CGRect dirty = Bounds();
    // Without a region the whole view counts as dirty.
    if (region) {
        Rect box{};
        GetRegionBounds(region, &box);
        dirty = CGRectMake(box.left, box.top, box.right - box.left, box.bottom - box.top);
    }
    const CGRect bar = CalculateTimelineRect();
    UTimeline::DrawTimeline(context, bar, dirty);
    // Going from back to front paints the topmost marker last, matching the order in which
    // FindPoint tries them.
    for (auto i = fZOrder.rbegin(); i != fZOrder.rend(); ++i)
        UTimeline::DrawMarker(context, dirty, bar, fDuration, fMarkers.Marker(*i), *i == fSelectedMarker,
                              true);
    DrawPlayhead(context, dirty, Bounds());
}

void ViwexEditorTimeLineDisplay::DrawPlayhead(CGContextRef context, const CGRect& dirty,
                                              const CGRect& bounds) {
    const CGRect playhead = CalculatePlayheadRect();
    CGContextSaveGState(context);
    if (CGRectIntersectsRect(playhead, dirty)) {
        // A triangle pointing down at the bar.
        CGContextSetRGBFillColor(context, 0, 0, 0, 1);
        CGContextBeginPath(context);
        CGContextMoveToPoint(context, CGRectGetMinX(playhead), CGRectGetMinY(playhead));
        CGContextAddLineToPoint(context, CGRectGetMaxX(playhead), CGRectGetMinY(playhead));
        CGContextAddLineToPoint(context, CGRectGetMidX(playhead), CGRectGetMaxY(playhead));
        CGContextClosePath(context);
        CGContextFillPath(context);
    }
    fLastPlayheadRect = playhead;
    // The line shows that the selected marker has an end at the playhead. While a time is held it
    // appears only when the dragged end has reached that time, because the triangle otherwise
    // stands elsewhere.
    if (fSelectedMarker >= 0 && MarkerIsAtPlayhead(fMarkers.Marker(fSelectedMarker)) &&
        (fHeldPlayheadTime < 0 || fHeldPlayheadTime == fPlayheadTime)) {
        CGContextSetRGBFillColor(context, 1, 0, 1, 0.8);
        CGContextFillRect(context, CGRectMake(CGRectGetMidX(playhead) - 1, 15, 1, 11));
    }
    CGContextRestoreGState(context);
    bool withHours = false;
    const TCFString text = UTimeline::BuildTimeString(fPlayheadTime, fFrameDuration, withHours);
    const CGRect box = CalculateFrameCountRect(bounds, withHours, playhead);
    HIThemeTextInfo info = LabelTextInfo();
    HIThemeDrawTextBox(text.StringRef(), &box, &info, context, kHIThemeOrientationNormal);
    // The box is recorded as drawn, so the next invalidation covers what is really on the screen.
    fLastTextRect = box;
}

// --- The view's own events

OSStatus ViwexEditorTimeLineDisplay::BoundsChanged(UInt32 attributes, const CGRect& startFrame,
                                                   const CGRect& currentFrame, RgnHandle invalRgn) {
    TViewPlus::BoundsChanged(attributes, startFrame, currentFrame, invalRgn);
    // Positions along the bar depend on the view's width, so a new size moves everything.
    NeedsDisplay();
    return noErr;
}

OSStatus ViwexEditorTimeLineDisplay::ControlHit(ControlPartCode part, UInt32) {
    SetValue(part);
    // Reporting the event as not handled lets other handlers receive the hit as well.
    return eventNotHandledErr;
}

OSStatus ViwexEditorTimeLineDisplay::GetRegion(ControlPartCode part, RgnHandle region) {
    // These are Carbon's structure and content parts, and both cover the whole view; for other
    // parts the region is left as it came.
    if (part == -1 || part == -2) {
        const CGRect b = WholePixels(Bounds());
        SetRectRgn(region, short(b.origin.x), short(b.origin.y), short(CGRectGetMaxX(b)),
                   short(CGRectGetMaxY(b)));
    }
    return noErr;
}

OSStatus ViwexEditorTimeLineDisplay::HiliteChanged(ControlPartCode, ControlPartCode, RgnHandle) {
    NeedsDisplay();
    return noErr;
}

ControlPartCode ViwexEditorTimeLineDisplay::HitTest(const CGPoint& point) {
    return CGRectContainsPoint(Bounds(), point) ? 1 : 0;
}
