// The states, values, title and identity of views.
#include "carbon/hiview/HIView.h"

#include "base/MacErrors.h"
#include "carbon/controls/ControlRecord.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/hiview/WindowViews.h"

#include <algorithm>

namespace {

using carbon_internal::IsView;

// The view and every subview whose own state lets the change through hear it.
void SendToTree(ControlRef view, UInt32 kind, bool HIViewFields::*flag) {
    carbon_internal::SendSimpleControlEvent(view, kind);
    // Works on a copy, because a handler may add or remove subviews during the walk.
    std::vector<ControlRef> subviews = view->hi.subviews;
    for (ControlRef s : subviews)
        if (s->hi.*flag) SendToTree(s, kind, flag);
}

// True only if the flag is set on the view and on all its superviews. A null view gives true, so
// callers can pass the superview of a topmost view.
bool EffectiveFlag(ControlRef view, bool HIViewFields::*flag) {
    for (ControlRef v = view; v; v = v->hi.superview)
        if (!(v->hi.*flag)) return false;
    return true;
}

// Called after the value is stored, so a handler reads the new one. No event goes out when pinning
// brought the value back to what it was.
void ValueChanged(ControlRef view, SInt32 before) {
    if (view->value != before) carbon_internal::SendSimpleControlEvent(view, kEventControlValueFieldChanged);
}

// std::clamp needs a low bound not above the high one, so a maximum below the minimum counts as
// equal to it. With minimum 10 and maximum 5, a value of 7 becomes 10.
SInt32 Pinned(ControlRef view, SInt32 value) {
    return std::clamp(value, view->minimum, std::max(view->minimum, view->maximum));
}

} // namespace

namespace carbon_internal {

void SetViewVisible(ControlRef view, bool visible) {
    if (view->hi.visible == visible) return;
    // The area is marked for redrawing while the view still counts as visible: before the flag
    // falls on hiding, after it rises on showing.
    if (!visible) HIViewSetNeedsDisplay(view, true);
    view->hi.visible = visible;
    // The record holds the flag twice, and both must stay equal.
    view->visible = visible;
    if (visible) HIViewSetNeedsDisplay(view, true);
    // Only this view hears of the change; unlike activation, it isn't passed on to the subviews.
    SendSimpleControlEvent(view, kEventControlVisibilityChanged);
}

OSErr SetViewActive(ControlRef view, bool active) {
    if (view->hi.active == active) return noErr;
    view->hi.active = active;
    // The view's own flag is kept in any case, but events go out only if all superviews are
    // active, since otherwise the effective state stays as it was. Subviews that are inactive
    // themselves are skipped along with everything below them.
    if (EffectiveFlag(view->hi.superview, &HIViewFields::active))
        SendToTree(view, active ? kEventControlActivate : kEventControlDeactivate, &HIViewFields::active);
    return noErr;
}

void HiliteView(ControlRef view, ControlPartCode part) {
    ControlPartCode before = view->hilite;
    if (before == part) return;
    // Stored before the event is sent, so handlers find the new part in the record and the old one
    // in the event.
    view->hilite = part;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlHiliteChanged, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamControlPreviousPart, typeControlPartCode, sizeof before, &before);
    SetEventParameter(event, kEventParamControlCurrentPart, typeControlPartCode, sizeof part, &part);
    SendViewEvent(view, event);
    ReleaseEvent(event);
}

} // namespace carbon_internal

OSStatus HIViewSetVisible(HIViewRef inView, Boolean inVisible) {
    if (!IsView(inView)) return paramErr;
    carbon_internal::SetViewVisible(inView, inVisible);
    return noErr;
}

// Effective visibility: one hidden superview makes this false, though HIViewIsLatentlyVisible may
// still be true for the view.
Boolean HIViewIsVisible(HIViewRef inView) { return IsView(inView) && EffectiveFlag(inView, &HIViewFields::visible); }

Boolean HIViewIsLatentlyVisible(HIViewRef inView) { return IsView(inView) && inView->hi.visible; }

// Returns the effective state and hands out the view's own flag separately. The two differ when
// the view is active inside an inactive superview. For anything that isn't a view the out value is
// left untouched.
Boolean HIViewIsActive(HIViewRef inView, Boolean* outIsLatentActive) {
    if (!IsView(inView)) return false;
    if (outIsLatentActive) *outIsLatentActive = inView->hi.active;
    return EffectiveFlag(inView, &HIViewFields::active);
}

Boolean HIViewIsEnabled(HIViewRef inView, Boolean* outIsLatentEnabled) {
    if (!IsView(inView)) return false;
    if (outIsLatentEnabled) *outIsLatentEnabled = inView->hi.enabled;
    return EffectiveFlag(inView, &HIViewFields::enabled);
}

// Follows the same rule as SetViewActive, but one event kind serves both directions, so a handler
// has to ask for the new state.
static OSErr SetEnabled(ControlRef inControl, bool enabled) {
    if (!IsView(inControl)) return paramErr;
    if (inControl->hi.enabled == enabled) return noErr;
    inControl->hi.enabled = enabled;
    if (EffectiveFlag(inControl->hi.superview, &HIViewFields::enabled))
        SendToTree(inControl, kEventControlEnabledStateChanged, &HIViewFields::enabled);
    return noErr;
}

OSErr EnableControl(ControlRef inControl) { return SetEnabled(inControl, true); }

OSErr DisableControl(ControlRef inControl) { return SetEnabled(inControl, false); }

Boolean IsControlEnabled(ControlRef inControl) { return HIViewIsEnabled(inControl, nullptr); }

// Tests for null only, so it also answers for controls that aren't views. The inactive part
// doesn't count as a hilite.
Boolean IsControlHilited(ControlRef inControl) {
    return inControl && inControl->hilite != kControlNoPart && inControl->hilite != kControlInactivePart;
}

SInt32 GetControl32BitValue(ControlRef theControl) { return theControl ? theControl->value : 0; }

void SetControl32BitValue(ControlRef theControl, SInt32 newValue) {
    // Controls that aren't views go through the 16-bit call, with the number limited first so that
    // it can't wrap: 40000 arrives as 32767.
    if (!IsView(theControl)) return SetControlValue(theControl, SInt16(std::clamp<SInt32>(newValue, -32768, 32767)));
    SInt32 before = theControl->value;
    theControl->value = Pinned(theControl, newValue);
    ValueChanged(theControl, before);
}

SInt32 GetControl32BitMinimum(ControlRef theControl) { return theControl ? theControl->minimum : 0; }

// Moving the minimum can move the value too, and the event tells only of the value. With value 3
// and a new minimum of 5, the value becomes 5 and the event is sent; with value 8 within the range
// it stays and nothing is sent.
void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum) {
    if (!IsView(theControl)) return SetControlMinimum(theControl, SInt16(std::clamp<SInt32>(newMinimum, -32768, 32767)));
    SInt32 before = theControl->value;
    theControl->minimum = newMinimum;
    theControl->value = Pinned(theControl, theControl->value);
    ValueChanged(theControl, before);
}

SInt32 GetControl32BitMaximum(ControlRef theControl) { return theControl ? theControl->maximum : 0; }

void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum) {
    if (!IsView(theControl)) return SetControlMaximum(theControl, SInt16(std::clamp<SInt32>(newMaximum, -32768, 32767)));
    SInt32 before = theControl->value;
    theControl->maximum = newMaximum;
    // The value is pinned again to the new range: 80 becomes 50 when the maximum drops from 100 to
    // 50. A maximum below the minimum puts the value at the minimum.
    theControl->value = Pinned(theControl, theControl->value);
    ValueChanged(theControl, before);
}

namespace carbon_internal {

OSStatus SetViewTitle(ControlRef view, CFStringRef title) {
    if (!title) return paramErr;
    // Copied before the old title is released, so passing the view's current title works. The copy
    // also keeps later changes to a mutable string out of the view.
    CFStringRef copy = CFStringCreateCopy(nullptr, title);
    if (view->hi.title) CFRelease(view->hi.title);
    view->hi.title = copy;
    SendSimpleControlEvent(view, kEventControlTitleChanged);
    return noErr;
}

} // namespace carbon_internal

// The caller owns the string it gets. Other controls keep their title as MacRoman bytes, which are
// converted here; a view without a title gives an empty string, not null.
OSStatus CopyControlTitleAsCFString(ControlRef inControl, CFStringRef* outString) {
    if (!inControl || !outString) return paramErr;
    if (!IsView(inControl)) {
        *outString = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(inControl->text.data()),
                                             CFIndex(inControl->text.size()), kCFStringEncodingMacRoman, false);
        return *outString ? noErr : paramErr;
    }
    *outString = inControl->hi.title ? CFStringCreateCopy(nullptr, inControl->hi.title)
                                     : CFStringCreateWithCharacters(nullptr, nullptr, 0);
    return noErr;
}

OSStatus GetControlID(ControlRef inControl, ControlID* outID) {
    if (!IsView(inControl) || !outID) return paramErr;
    *outID = inControl->hi.id;
    return noErr;
}

// Neither uniqueness nor a change is checked, and no event is sent. If two views share an ID, a
// search by ID returns the first it meets.
OSStatus SetControlID(ControlRef inControl, const ControlID* inID) {
    if (!IsView(inControl) || !inID) return paramErr;
    inControl->hi.id = *inID;
    return noErr;
}

OSStatus SetControlCommandID(ControlRef inControl, UInt32 inCommandID) {
    if (!IsView(inControl)) return paramErr;
    inControl->hi.command = inCommandID;
    return noErr;
}

OSStatus GetControlCommandID(ControlRef inControl, UInt32* outCommandID) {
    if (!IsView(inControl) || !outCommandID) return paramErr;
    *outCommandID = inControl->hi.command;
    return noErr;
}

OSStatus GetControlKind(ControlRef inControl, ControlKind* outControlKind) {
    if (!IsView(inControl) || !outControlKind) return paramErr;
    ControlKind kind{};
    // The control's own answer to the kind tag comes first. The kind kept in the record is used
    // only if that request fails.
    if (GetControlData(inControl, kControlEntireControl, kControlKindTag, sizeof kind, &kind, nullptr) != noErr)
        kind = inControl->hi.kind;
    *outControlKind = kind;
    return noErr;
}

OSStatus GetControlFeatures(ControlRef inControl, UInt32* outFeatures) {
    if (!IsView(inControl) || !outFeatures) return paramErr;
    *outFeatures = inControl->hi.features;
    return noErr;
}

OSStatus HIViewChangeFeatures(HIViewRef inView, UInt32 inFeaturesToSet, UInt32 inFeaturesToClear) {
    if (!IsView(inView)) return paramErr;
    // Bits are set first and cleared after, so a bit named in both masks ends up clear. Starting
    // from 0, setting 6 and clearing 2 leaves 4.
    inView->hi.features = (inView->hi.features | inFeaturesToSet) & ~inFeaturesToClear;
    return noErr;
}
