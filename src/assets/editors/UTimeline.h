// The timeline's drawing and geometry: the bar, a marker over it with a
// handle at each end, the mapping of times to positions along the bar and
// the playhead's time as text.
#pragma once

#include "carbon/hiview/CoreGraphics.h"
#include "src/assets/editors/ViwexMarkers.h"
#include "src/foundation/text/TCFString.h"

class UTimeline {
public:
    // A side of the square handles below a marker's ends.
    static constexpr CGFloat kHandleSize = 6;

    static float TimeToXPos(SInt64 time, SInt64 total, const CGRect& rect);
    static void DrawTimeline(CGContextRef context, const CGRect& bar, const CGRect& dirty);
    static void CalculateMarkerRects(const ViwexMarker& marker, const CGRect& bar, SInt64 total, CGRect& body,
                                     CGRect& beginHandle, CGRect& endHandle);
    static void DrawMarker(CGContextRef context, const CGRect& dirty, const CGRect& bar, SInt64 total,
                           const ViwexMarker& marker, bool selected, bool withHandles);
    // mm:ss.ff, or hh:mm:ss.ff from one hour on (withHours tells which);
    // without a frame duration the frames are left out.
    static TCFString BuildTimeString(SInt64 time, SInt64 frameDuration, bool& withHours);
};
