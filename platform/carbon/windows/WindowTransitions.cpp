/*
 * Carries out window transitions directly through the ordinary show, hide and bounds calls, and
 * finds the screen that a window region overlaps most. Both entry points check the window first
 * and pass on any failure to read its bounds.
 */
#include "carbon/windows/WindowTransitions.h"

#include "base/MacErrors.h"

namespace {

OSStatus MoveStructureTo(WindowRef window, const Rect& bounds) {
    Rect structure;
    if (OSStatus status = GetWindowBounds(window, kWindowStructureRgn, &structure)) return status;
    // Shifts the present frame so that its size is kept; the size of bounds is not used.
    OffsetRect(&structure, short(bounds.left - structure.left), short(bounds.top - structure.top));
    return SetWindowBounds(window, kWindowStructureRgn, &structure);
}

long OverlapArea(const Rect& a, const Rect& b) {
    Rect common;
    if (!SectRect(&a, &b, &common)) return 0;
    return long(common.bottom - common.top) * long(common.right - common.left);
}

} // namespace

OSStatus TransitionWindow(WindowRef inWindow, WindowTransitionEffect inEffect, WindowTransitionAction inAction,
                          const Rect* inBounds) {
    if (!IsValidWindowPtr(inWindow)) return errInvalidWindowRef;
    // The effect is only checked, never acted on. The range test relies on the effect constants
    // running without gaps from 1 to 5.
    if (inEffect < kWindowZoomTransitionEffect || inEffect > kWindowGenieTransitionEffect) return paramErr;
    switch (inAction) {
    case kWindowShowTransitionAction:
        ShowWindow(inWindow);
        return noErr;
    case kWindowHideTransitionAction:
        HideWindow(inWindow);
        return noErr;
    case kWindowMoveTransitionAction:
        return inBounds ? MoveStructureTo(inWindow, *inBounds) : paramErr;
    case kWindowResizeTransitionAction:
        return inBounds ? SetWindowBounds(inWindow, kWindowStructureRgn, inBounds) : paramErr;
    default:
        return paramErr;
    }
}

OSStatus GetWindowGreatestAreaDevice(WindowRef inWindow, WindowRegionCode inRegion, GDHandle* outGreatestDevice,
                                     Rect* outGreatestDeviceRect) {
    if (!IsValidWindowPtr(inWindow)) return errInvalidWindowRef;
    Rect region;
    if (OSStatus status = GetWindowBounds(inWindow, inRegion, &region)) return status;
    // Starting from the main device with area 0 makes it the answer when nothing overlaps. Only a
    // strictly larger area replaces the best, so of two screens showing 5000 pixels each, the
    // earlier in the list wins.
    GDHandle best = GetMainDevice();
    long bestArea = 0;
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device)) {
        Rect screen;
        // A device whose rectangle cannot be read is passed over, not treated as an error.
        if (GetDeviceRect(device, &screen) != noErr) continue;
        long area = OverlapArea(region, screen);
        if (area > bestArea) {
            bestArea = area;
            best = device;
        }
    }
    if (outGreatestDevice) *outGreatestDevice = best;
    if (outGreatestDeviceRect) GetDeviceRect(best, outGreatestDeviceRect);
    return noErr;
}
