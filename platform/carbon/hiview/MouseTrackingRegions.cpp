// Mouse tracking regions: the mouse entering and leaving regions of windows,
// told to each region's target.
#include "carbon/hiview/HIView.h"

#include "base/MacErrors.h"
#include "carbon/events/EventQueue.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/hiview/WindowViews.h"

#include <algorithm>

// Keeps regions of windows and tells their targets when the mouse crosses an edge. Regions are
// listed in their window's entry; TrackMouseRegions compares the mouse with each and sends an
// event only when the result differs from the stored inside flag. Three things keep a region
// alive: the callers' references, its place in the list and the holds of a run in progress.
// Whichever goes last frees it through FreeIfUnused, so targets may release regions while being
// told.
struct OpaqueMouseTrackingRef {
    WindowRef window = nullptr;
    RgnHandle region = nullptr;
    // Null or empty means the region isn't clipped.
    RgnHandle clip = nullptr;
    MouseTrackingRegionID id{};
    void* refCon = nullptr;
    EventTargetRef target = nullptr;
    bool enabled = true;
    // The result of the last run, against which the next one is compared.
    bool inside = false;
    // The callers' references, and holds while its target is told.
    int references = 1;
    int holds = 0;
    // True while the region is in its window's list.
    bool listed = true;
};

namespace {

// An empty clip is treated like none, rather than as one that shuts out every point.
bool Contains(MouseTrackingRef ref, Point local) {
    return PtInRgn(local, ref->region) && (!ref->clip || EmptyRgn(ref->clip) || PtInRgn(local, ref->clip));
}

// A region whose target was forgotten stays silent. The location in the event is global, though
// the hit test uses content coordinates.
void Notify(MouseTrackingRef ref, UInt32 kind, Point global) {
    if (!ref->target) return;
    HIPoint where = CGPointMake(global.h, global.v);
    UInt32 modifiers = carbon_internal::CurrentModifiers();
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kind, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamMouseTrackingRef, typeMouseTrackingRef, sizeof ref, &ref);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof ref->window, &ref->window);
    SendEventToEventTargetWithOptions(event, ref->target, kEventTargetDontPropagate);
    ReleaseEvent(event);
}

void Free(MouseTrackingRef ref) {
    if (ref->region) DisposeRgn(ref->region);
    if (ref->clip) DisposeRgn(ref->clip);
    delete ref;
}

void FreeIfUnused(MouseTrackingRef ref) {
    // Callers drop their own claim first and then call this, so it can be called after any of
    // them.
    if (ref->references <= 0 && ref->holds == 0 && !ref->listed) Free(ref);
}

WindowViews* ViewsOf(MouseTrackingRef ref) {
    return ref && ref->window ? carbon_internal::FindWindowViews(ref->window) : nullptr;
}

} // namespace

namespace carbon_internal {

void TrackMouseRegions() {
    Point global;
    GetGlobalMouse(&global);
    for (WindowRef window : WindowsWithViews()) {
        // Looked up anew for each window, because a target told in an earlier round may have
        // closed it.
        WindowViews* views = FindWindowViews(window);
        if (!views || views->regions.empty()) continue;
        Rect content{};
        GetWindowBounds(window, kWindowContentRgn, &content);
        Point local{SInt16(global.v - content.top), SInt16(global.h - content.left)};
        bool shown = IsWindowVisible(window);
        // A target may change the regions while it is told.
        std::vector<MouseTrackingRef> regions = views->regions;
        // All holds are taken before the first target is told, so no region in the copy can be
        // freed during the loop, even if a target releases it or closes the window.
        for (MouseTrackingRef ref : regions) ref->holds++;
        for (MouseTrackingRef ref : regions) {
            // A hidden window, a disabled region or a missing target counts as the mouse being
            // outside. Disabling a region under the mouse thus sends an exit on the next run.
            bool inside = shown && ref->enabled && ref->listed && ref->target && Contains(ref, local);
            if (inside == ref->inside) continue;
            // Stored before the target is told, so a nested run doesn't report the same crossing
            // twice.
            ref->inside = inside;
            Notify(ref, inside ? kEventMouseEntered : kEventMouseExited, global);
        }
        for (MouseTrackingRef ref : regions) {
            ref->holds--;
            // Frees the regions that lost their last reference while they were held.
            FreeIfUnused(ref);
        }
    }
}

// Takes the target out of the regions but leaves them listed, so their owners can still use and
// release them.
void ForgetTrackingTarget(EventTargetRef target) {
    for (WindowRef window : WindowsWithViews())
        if (WindowViews* views = FindWindowViews(window))
            for (MouseTrackingRef ref : views->regions)
                if (ref->target == target) ref->target = nullptr;
}

// The window owns its regions: those that nobody retained beyond their
// making go with it; the others leave it and live until released.
void ForgetTrackingRegions(WindowViews& views) {
    std::vector<MouseTrackingRef> regions;
    // The window's list is emptied before any region is freed, so it doesn't point to freed ones.
    regions.swap(views.regions);
    for (MouseTrackingRef ref : regions) {
        ref->listed = false;
        ref->window = nullptr;
        ref->target = nullptr;
        // One reference is the one from creation, which ends with the window. A count of 3 stays
        // 3, and the region then needs that many releases.
        if (ref->references <= 1) ref->references = 0;
        // Does nothing yet if a run still holds the region; that run frees it at its end.
        FreeIfUnused(ref);
    }
}

} // namespace carbon_internal

OSStatus CreateMouseTrackingRegion(WindowRef inWindow, RgnHandle inRegion, RgnHandle inClip, MouseTrackingOptions,
                                   MouseTrackingRegionID inID, void* inRefCon, EventTargetRef inTargetToNotify,
                                   MouseTrackingRef* outTrackingRef) {
    if (!inWindow || !inRegion || !outTrackingRef) return paramErr;
    auto* ref = new OpaqueMouseTrackingRef;
    ref->window = inWindow;
    ref->region = NewRgn();
    // The shapes are copied, so the caller keeps its own handles and later changes to them have no
    // effect here.
    CopyRgn(inRegion, ref->region);
    if (inClip) {
        ref->clip = NewRgn();
        CopyRgn(inClip, ref->clip);
    }
    ref->id = inID;
    ref->refCon = inRefCon;
    // Without a target of its own, the region reports to its window.
    ref->target = inTargetToNotify ? inTargetToNotify : GetWindowEventTarget(inWindow);
    // This makes the window's entry if needed, but no root view. As inside starts out false, a
    // mouse already in the region counts as entering on the next run.
    carbon_internal::MakeWindowViews(inWindow).regions.push_back(ref);
    *outTrackingRef = ref;
    return noErr;
}

OSStatus RetainMouseTrackingRegion(MouseTrackingRef inMouseRef) {
    if (!inMouseRef) return paramErr;
    inMouseRef->references++;
    return noErr;
}

OSStatus ReleaseMouseTrackingRegion(MouseTrackingRef inMouseRef) {
    if (!inMouseRef) return paramErr;
    // The last release takes the region off its window's list, so later runs don't see it. The
    // memory goes at once, or at the end of a run that holds it.
    if (--inMouseRef->references == 0 && inMouseRef->listed) {
        if (WindowViews* views = ViewsOf(inMouseRef)) std::erase(views->regions, inMouseRef);
        inMouseRef->listed = false;
    }
    FreeIfUnused(inMouseRef);
    return noErr;
}

OSStatus ChangeMouseTrackingRegion(MouseTrackingRef inMouseRef, RgnHandle inRegion, RgnHandle inClip) {
    if (!inMouseRef || !inRegion) return paramErr;
    CopyRgn(inRegion, inMouseRef->region);
    // A null clip keeps the old one; an empty region has to be passed to end the clipping. No
    // event is sent here, as the next run finds out whether the mouse is now inside.
    if (inClip) {
        if (!inMouseRef->clip) inMouseRef->clip = NewRgn();
        CopyRgn(inClip, inMouseRef->clip);
    }
    return noErr;
}

OSStatus GetMouseTrackingRegionID(MouseTrackingRef inMouseRef, MouseTrackingRegionID* outID) {
    if (!inMouseRef || !outID) return paramErr;
    *outID = inMouseRef->id;
    return noErr;
}

OSStatus GetMouseTrackingRegionRefCon(MouseTrackingRef inMouseRef, void** outRefCon) {
    if (!inMouseRef || !outRefCon) return paramErr;
    *outRefCon = inMouseRef->refCon;
    return noErr;
}

// Only sets the flag; the enter or exit that may follow from it comes with the next run.
OSStatus SetMouseTrackingRegionEnabled(MouseTrackingRef inMouseRef, Boolean inEnabled) {
    if (!inMouseRef) return paramErr;
    inMouseRef->enabled = inEnabled;
    return noErr;
}
