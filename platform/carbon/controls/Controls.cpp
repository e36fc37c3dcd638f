// Scroll bars in the window model, drawn into the window's backing store;
// the calls that views answer go to the view system.
#include "carbon/controls/ControlRecord.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/events/Events.h"
#include "carbon/hiview/HIView.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/WindowOrder.h"
#include "carbon/windows/WindowRecord.h"
#include "resources/Resources.h"

#include <algorithm>

namespace {

// Lays out, hit-tests, tracks and draws scroll bars from the fields of their control record, and
// makes controls from templates. Where a view needs other handling, the call branches off to the
// view system before it touches the record. LayoutOf is the one source of geometry: drawing,
// hit-testing and thumb dragging each compute it anew from bounds, range, value and view size, so
// they agree and nothing cached can go stale. The setters store a setting, pin the value where the
// range matters and let Changed decide on a redraw.
constexpr short kArrow = 16;
// Also the shortest track that gets a thumb: with an arrow of 16 at each end, a bar under 48
// pixels long has none.
constexpr short kMinThumb = 16;
// Bounds 8 bytes, then value, visible, maximum, minimum and procedure at 2 each, and the reference
// constant 4: 22 in all.
constexpr Size kTemplateSize = 22; // up to the title's length byte

// A bar's geometry along its length: where the track starts and ends and the
// thumb within it (thumbLength 0: no thumb).
struct Layout {
    bool vertical;
    int trackStart;
    int trackEnd;
    int thumbStart;
    int thumbLength;
};

// Decides only whether a thumb drag reports to the action routine; arrows and pages report for the
// other procedures too.
bool IsLive(ControlRef c) { return c->procID == kControlScrollBarLiveProc; }

// A view's 32-bit setting as the classic calls answer it.
SInt16 Short(SInt32 value) { return SInt16(std::clamp<SInt32>(value, -32768, 32767)); }

// The toolbox redraws a visible control whose setting changed, within the
// current clip.
void Changed(ControlRef c, SInt16 valueBefore, SInt16 minBefore, SInt16 maxBefore, SInt32 viewBefore) {
    // The arguments are the settings from before the change; a caller passes the current one for a
    // setting it left alone. Visibility is left to Draw1Control.
    if (c->value != valueBefore || c->minimum != minBefore || c->maximum != maxBefore || c->viewSize != viewBefore)
        Draw1Control(c);
}

// Right and bottom edges are outside, so adjoining rectangles never both claim a point.
bool In(Point p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

// The thumb takes the share of the track that the view has of the whole: track 168, range 100 and
// view size 50 give 168 * 50 / 150 = 56. Without a view size, or for procedures 16 to 31, it stays
// at the minimum. The clamp needs a track of at least kMinThumb, which LayoutOf checks before
// calling.
int ThumbLength(ControlRef c, int track) {
    int range = c->maximum - c->minimum;
    if (c->viewSize <= 0 || (c->procID & 0xFFF0) == scrollBarProc) return kMinThumb;
    long long length = (long long)track * c->viewSize / (range + (long long)c->viewSize);
    return int(std::clamp<long long>(length, kMinThumb, track));
}

Layout LayoutOf(ControlRef c) {
    const Rect& r = c->bounds;
    Layout l{};
    // A square bar counts as horizontal.
    l.vertical = r.bottom - r.top > r.right - r.left;
    int start = l.vertical ? r.top : r.left;
    int end = l.vertical ? r.bottom : r.right;
    l.trackStart = start + kArrow;
    l.trackEnd = end - kArrow;
    int track = l.trackEnd - l.trackStart;
    // Leaves thumbLength at 0 but the track ends filled in, so the arrows still draw and take
    // clicks. It also keeps the division below from meeting an empty range.
    if (c->maximum <= c->minimum || track < kMinThumb) return l;
    l.thumbLength = ThumbLength(c, track);
    int travel = track - l.thumbLength;
    // The value's share of the range becomes the same share of the free travel. For a bar from 0
    // to 200 with a thumb of 16, the track is 16 to 184 and the travel 152; value 50 in 0..100
    // puts the thumb at 16 + 76 = 92. The product is taken in 64 bits, as it can outgrow 32.
    l.thumbStart = l.trackStart + int((long long)travel * (c->value - c->minimum) / (c->maximum - c->minimum));
    return l;
}

// With a maximum below the minimum the upper limit is raised to the minimum, since std::clamp
// requires ordered limits; the value then becomes the minimum.
SInt16 Pinned(ControlRef c, long value) {
    return SInt16(std::clamp<long>(value, c->minimum, std::max(c->minimum, c->maximum)));
}

// Where the button comes up, in the control's window coordinates.
Point ReleasePoint(ControlRef c) {
    Point end;
    // A recorded drag end goes before the present mouse position. Both are treated as global,
    // hence the subtraction of the window's corner.
    if (!carbon_internal::TakeDragEnd(&end)) GetGlobalMouse(&end);
    if (c->window) {
        end.h = short(end.h - c->window->bounds.left);
        end.v = short(end.v - c->window->bounds.top);
    }
    return end;
}

// Works from the two end points alone, so the value is set once, after the release. Half the
// divisor is added with the sign of the movement, which rounds both directions alike: with travel
// 100 and range 10, 14 pixels give 380 / 200 = 1, 15 give 2 and -15 give -2. Dragging past an end
// is pinned, and a thumb that fills the track has no travel and changes nothing.
ControlPartCode TrackThumb(ControlRef c, Point start, Point end, ControlActionUPP action) {
    Layout l = LayoutOf(c);
    int travel = (l.trackEnd - l.trackStart) - l.thumbLength;
    int moved = l.vertical ? end.v - start.v : end.h - start.h;
    long range = c->maximum - c->minimum;
    // Rounded to the nearest value, so that the thumb's last pixel is the
    // maximum.
    long change = travel > 0 ? (2L * moved * range + (moved < 0 ? -travel : travel)) / (2L * travel) : 0;
    SInt16 before = c->value;
    c->value = Pinned(c, c->value + change);
    Changed(c, before, c->minimum, c->maximum, c->viewSize);
    // Runs after the value is stored and redrawn, so the routine reads the new value.
    if (action && IsLive(c) && c->value != before) action(c, kControlIndicatorPart);
    return kControlIndicatorPart;
}

// Filled rectangles in window coordinates into the port, whatever its origin.
void Fill(cairo_t* cr, const Rect& r, UInt32 rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
}

// Takes from and to along the bar and its full thickness across; Rect lists top, left, bottom,
// right, hence the two orders.
Rect Span(const Layout& l, const Rect& r, int from, int to) {
    return l.vertical ? Rect{short(from), r.left, short(to), r.right} : Rect{r.top, short(from), r.bottom, short(to)};
}

// A triangle pointing away from the track, in an arrow box.
void Arrow(cairo_t* cr, const Rect& box, bool vertical, bool towardsStart) {
    double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    // The sign flips the triangle about the box's centre. In a vertical bar, towardsStart puts the
    // base at cy + 2 and the tip at cy - 2, which points up because y grows downwards.
    double s = towardsStart ? -1 : 1;
    if (vertical) {
        cairo_move_to(cr, cx - 4, cy - 2 * s);
        cairo_line_to(cr, cx + 4, cy - 2 * s);
        cairo_line_to(cr, cx, cy + 2 * s);
    } else {
        cairo_move_to(cr, cx - 2 * s, cy - 4);
        cairo_line_to(cr, cx - 2 * s, cy + 4);
        cairo_line_to(cr, cx + 2 * s, cy);
    }
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
}

void DrawBar(cairo_t* cr, ControlRef c) {
    const Rect& r = c->bounds;
    Fill(cr, r, 0x808080);
    Rect inside{short(r.top + 1), short(r.left + 1), short(r.bottom - 1), short(r.right - 1)};
    Fill(cr, inside, 0xEEEEEE);
    // An inactive bar stops at the frame and the empty track, before arrows and thumb.
    if (c->hilite == kControlInactivePart) return;
    Layout l = LayoutOf(c);
    int start = l.vertical ? r.top : r.left;
    int end = l.vertical ? r.bottom : r.right;
    Rect first = Span(l, r, start, l.trackStart), last = Span(l, r, l.trackEnd, end);
    // Each dividing line lies just outside the track, in the arrow's box, so the thumb can reach
    // both track ends without covering it.
    Fill(cr, Span(l, r, l.trackStart - 1, l.trackStart), 0x808080);
    Fill(cr, Span(l, r, l.trackEnd, l.trackEnd + 1), 0x808080);
    Arrow(cr, first, l.vertical, true);
    Arrow(cr, last, l.vertical, false);
    if (l.thumbLength == 0) return;
    Rect thumb = Span(l, r, l.thumbStart, l.thumbStart + l.thumbLength);
    // The thumb's border is what stays visible of this darker rectangle once the lighter one is
    // laid one pixel inside it.
    Fill(cr, thumb, 0x505050);
    Fill(cr, Rect{short(thumb.top + 1), short(thumb.left + 1), short(thumb.bottom - 1), short(thumb.right - 1)},
         0x8CA0C8);
}

} // namespace

ControlActionUPP NewControlActionUPP(ControlActionProcPtr proc) { return proc; }

// Nothing to free: a UPP here is the procedure's own address.
void DisposeControlActionUPP(ControlActionUPP) {}

ControlRef GetNewControl(SInt16 resourceID, WindowRef owningWindow) {
    Handle h = GetResource('CNTL', resourceID);
    if (!h || !owningWindow || GetHandleSize(h) < kTemplateSize) return nullptr;
    const UInt8* t = reinterpret_cast<const UInt8*>(*h);
    Rect bounds{SInt16(ReadBE16(t)), SInt16(ReadBE16(t + 2)), SInt16(ReadBE16(t + 4)), SInt16(ReadBE16(t + 6))};
    Str255 title{};
    if (GetHandleSize(h) > kTemplateSize) {
        // The length byte is cut to the bytes really present: a 30-byte template has room for 30 -
        // 22 - 1 = 7 characters, whatever the byte claims. A template of exactly 22 bytes gives an
        // empty title.
        title[0] = UInt8(std::min<Size>(t[kTemplateSize], GetHandleSize(h) - kTemplateSize - 1));
        std::copy(t + kTemplateSize + 1, t + kTemplateSize + 1 + title[0], title + 1);
    }
    // The template keeps the maximum (offset 12) before the minimum (14), while NewControl takes
    // the minimum first, so the two are read in swapped order.
    ControlRef c = NewControl(owningWindow, &bounds, title, t[10] != 0, SInt16(ReadBE16(t + 8)),
                              SInt16(ReadBE16(t + 14)), SInt16(ReadBE16(t + 12)), SInt16(ReadBE16(t + 16)),
                              SRefCon(SInt32(ReadBE32(t + 18))));
    if (c) c->resourceID = resourceID;
    return c;
}

void DisposeControl(ControlRef theControl) {
    if (carbon_internal::IsView(theControl)) {
        // A view goes with its creation reference.
        HIViewRemoveFromSuperview(theControl);
        CFRelease(theControl);
        return;
    }
    // A control with an owner is a dialog's item and is not deleted here.
    if (theControl && !theControl->owner) delete theControl;
}

WindowRef GetControlOwner(ControlRef control) { return carbon_internal::ViewWindow(control); }

SInt16 GetControlProcID(ControlRef control) { return control ? control->procID : 0; }

Rect* GetControlBounds(ControlRef control, Rect* bounds) {
    if (carbon_internal::IsView(control) && bounds) {
        CGRect r = carbon_internal::ViewRectInRoot(control);
        *bounds = Rect{SInt16(r.origin.y), SInt16(r.origin.x), SInt16(r.origin.y + r.size.height),
                       SInt16(r.origin.x + r.size.width)};
    } else if (control && bounds) {
        *bounds = control->bounds;
    }
    return bounds;
}

// A view moves to h, v in its parent's coordinates, as in compositing
// windows; the controls made in a window have its content view, whose
// coordinates are the window's, as parent.
void MoveControl(ControlRef theControl, SInt16 h, SInt16 v) {
    if (carbon_internal::IsView(theControl)) {
        HIViewPlaceInSuperviewAt(theControl, h, v);
        return;
    }
    if (!theControl) return;
    Rect& r = theControl->bounds;
    // Height and width are worked out from the old edges before the assignment: top 10, left 20,
    // bottom 110, right 36 moved to h 50, v 0 becomes 0, 50, 100, 66.
    r = Rect{v, h, SInt16(v + r.bottom - r.top), SInt16(h + r.right - r.left)};
}

void SizeControl(ControlRef theControl, SInt16 w, SInt16 h) {
    if (carbon_internal::IsView(theControl)) {
        HIRect frame;
        // The frame is read first so that its origin survives; only the size is replaced.
        HIViewGetFrame(theControl, &frame);
        frame.size = CGSizeMake(w, h);
        HIViewSetFrame(theControl, &frame);
        return;
    }
    if (!theControl) return;
    theControl->bounds.right = SInt16(theControl->bounds.left + w);
    theControl->bounds.bottom = SInt16(theControl->bounds.top + h);
}

void ShowControl(ControlRef theControl) {
    if (carbon_internal::IsView(theControl)) return carbon_internal::SetViewVisible(theControl, true);
    // A control already shown is not drawn again.
    if (!theControl || theControl->visible) return;
    theControl->visible = true;
    Draw1Control(theControl);
}

void HideControl(ControlRef theControl) {
    if (carbon_internal::IsView(theControl)) return carbon_internal::SetViewVisible(theControl, false);
    if (!theControl || !theControl->visible) return;
    theControl->visible = false;
    // Erasing is left to the window's update, which has to repaint whatever lies under the bar.
    if (theControl->window) InvalWindowRect(theControl->window, &theControl->bounds);
}

Boolean IsControlVisible(ControlRef inControl) {
    if (carbon_internal::IsView(inControl)) return HIViewIsVisible(inControl);
    return inControl && inControl->visible;
}

OSErr ActivateControl(ControlRef inControl) {
    if (carbon_internal::IsView(inControl)) return carbon_internal::SetViewActive(inControl, true);
    if (!inControl) return paramErr;
    // Only the inactive mark is cleared; the highlight of a pressed part stays.
    if (inControl->hilite == kControlInactivePart) inControl->hilite = 0;
    return noErr;
}

OSErr DeactivateControl(ControlRef inControl) {
    if (carbon_internal::IsView(inControl)) return carbon_internal::SetViewActive(inControl, false);
    if (!inControl) return paramErr;
    inControl->hilite = kControlInactivePart;
    return noErr;
}

Boolean IsControlActive(ControlRef inControl) {
    if (carbon_internal::IsView(inControl)) return HIViewIsActive(inControl, nullptr);
    return inControl && inControl->hilite != kControlInactivePart;
}

SInt16 GetControlValue(ControlRef theControl) { return theControl ? Short(theControl->value) : 0; }

void SetControlValue(ControlRef theControl, SInt16 newValue) {
    if (carbon_internal::IsView(theControl)) return SetControl32BitValue(theControl, newValue);
    if (!theControl) return;
    SInt16 before = theControl->value;
    // Pinned against the range of the moment, so widen the range first: setting 50 while the
    // maximum is 10 stores 10, and a later maximum of 100 does not bring 50 back.
    theControl->value = Pinned(theControl, newValue);
    Changed(theControl, before, theControl->minimum, theControl->maximum, theControl->viewSize);
}

SInt16 GetControlMinimum(ControlRef theControl) { return theControl ? Short(theControl->minimum) : 0; }

void SetControlMinimum(ControlRef theControl, SInt16 newMinimum) {
    if (carbon_internal::IsView(theControl)) return SetControl32BitMinimum(theControl, newMinimum);
    if (!theControl) return;
    // Taken before the edits, because raising the minimum can push the value up as well: value 5
    // with a new minimum of 10 becomes 10, and one redraw covers both.
    SInt16 value = theControl->value, minimum = theControl->minimum, maximum = theControl->maximum;
    theControl->minimum = newMinimum;
    theControl->value = Pinned(theControl, theControl->value);
    Changed(theControl, value, minimum, maximum, theControl->viewSize);
}

SInt16 GetControlMaximum(ControlRef theControl) { return theControl ? Short(theControl->maximum) : 0; }

void SetControlMaximum(ControlRef theControl, SInt16 newMaximum) {
    if (carbon_internal::IsView(theControl)) return SetControl32BitMaximum(theControl, newMaximum);
    if (!theControl) return;
    SInt16 value = theControl->value, minimum = theControl->minimum, maximum = theControl->maximum;
    theControl->maximum = newMaximum;
    // Lowering the maximum from 100 to 50 pulls a value of 80 down to 50. A maximum at or under
    // the minimum leaves the value at the minimum and the bar without a thumb.
    theControl->value = Pinned(theControl, theControl->value);
    Changed(theControl, value, minimum, maximum, theControl->viewSize);
}

SInt32 GetControlViewSize(ControlRef theControl) { return theControl ? theControl->viewSize : 0; }

void SetControlViewSize(ControlRef theControl, SInt32 newViewSize) {
    if (!theControl) return;
    SInt32 before = theControl->viewSize;
    // Negative sizes count as 0, the thumb of fixed size.
    theControl->viewSize = std::max<SInt32>(newViewSize, 0);
    Changed(theControl, theControl->value, theControl->minimum, theControl->maximum, before);
}

SRefCon GetControlReference(ControlRef theControl) { return theControl ? theControl->refCon : 0; }

void SetControlReference(ControlRef theControl, SRefCon data) {
    if (theControl) theControl->refCon = data;
}

ControlActionUPP GetControlAction(ControlRef theControl) { return theControl ? theControl->action : nullptr; }

void SetControlAction(ControlRef theControl, ControlActionUPP actionProc) {
    if (theControl) theControl->action = actionProc;
}

ControlPartCode TestControl(ControlRef theControl, Point testPoint) {
    if (carbon_internal::IsView(theControl)) {
        HIPoint at = CGPointMake(testPoint.h, testPoint.v);
        // A null source view means window coordinates; the part is then looked up in the view's
        // own.
        HIViewConvertPoint(&at, nullptr, theControl);
        ControlPartCode part = kControlNoPart;
        if (HIViewIsVisible(theControl) && HIViewIsActive(theControl, nullptr)) HIViewGetPartHit(theControl, &at, &part);
        return part;
    }
    if (!theControl || !theControl->visible || theControl->hilite == kControlInactivePart ||
        !In(testPoint, theControl->bounds))
        return kControlNoPart;
    // The same layout as the drawing, so a click lands on what is seen. For a bar from 0 to 200
    // with its thumb at 92 to 108, 10 is the up arrow, 50 pages up, 100 is the thumb, 150 pages
    // down and 190 is the down arrow.
    Layout l = LayoutOf(theControl);
    int at = l.vertical ? testPoint.v : testPoint.h;
    if (at < l.trackStart) return kControlUpButtonPart;
    if (at >= l.trackEnd) return kControlDownButtonPart;
    if (l.thumbLength == 0) return kControlNoPart;
    if (at < l.thumbStart) return kControlPageUpPart;
    if (at >= l.thumbStart + l.thumbLength) return kControlPageDownPart;
    return kControlIndicatorPart;
}

ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc) {
    if (carbon_internal::IsView(theControl)) return HandleControlClick(theControl, startPoint, 0, actionProc);
    ControlPartCode part = TestControl(theControl, startPoint);
    if (part == kControlNoPart) return kControlNoPart;
    // kControlOwnAction is a marker, not an address that can be called, so it is swapped for the
    // stored routine before anything uses it.
    if (actionProc == kControlOwnAction) actionProc = theControl->action;
    // Fetched before the action runs, so a press on an arrow or page calls the routine once and
    // does not repeat.
    Point end = ReleasePoint(theControl);
    if (part == kControlIndicatorPart) return TrackThumb(theControl, startPoint, end, actionProc);
    // The part is highlighted only while the action runs, so the routine can see in the record
    // which part is pressed.
    theControl->hilite = part;
    if (actionProc) actionProc(theControl, part);
    theControl->hilite = kControlNoPart;
    // Tested on the layout after the action: if a page click brought the thumb under the release
    // point, the part there is now the thumb and the answer is 0.
    return TestControl(theControl, end) == part ? part : ControlPartCode(kControlNoPart);
}

void Draw1Control(ControlRef theControl) {
    if (carbon_internal::IsView(theControl)) return carbon_internal::DrawView(theControl);
    if (!theControl || !theControl->visible || !theControl->window) return;
    CGrafPtr port = GetWindowPort(theControl->window);
    if (!port) return;
    cairo_t* cr = quickdraw::BeginCairo(port);
    // The bounds are the window's; the port's coordinates may have moved.
    cairo_translate(cr, port->portBounds.left, port->portBounds.top);
    DrawBar(cr, theControl);
    // The context is closed before the port is told that its pixels changed, so the drawing is
    // complete by then.
    cairo_destroy(cr);
    quickdraw::PixelsChanged(port);
}
