/*
 * Fills every field of a classic record from a Carbon event, with zero defaults for a missing
 * location or modifiers.
 */
#include "src/hiview/events/UCarbonEvents.h"

OSStatus UCarbonEvents::MakeOldEventRecord(const TCarbonEvent& event, EventRecord& record) {
    record.what = nullEvent;
    record.message = 0;
    // Seconds become ticks, 60 to the second, rounded to the nearest: 2.51 s gives 150.6, plus 0.5
    // is 151.1, stored as 151.
    record.when = UInt32(60 * event.GetTime() + 0.5);
    Point where{0, 0};
    if (event.GetParameter(kEventParamMouseLocation, typeQDPoint, sizeof where, &where) != noErr) where = Point{0, 0};
    record.where = where;
    UInt32 modifiers = 0;
    OSStatus status = event.GetParameter(kEventParamKeyModifiers, &modifiers);
    record.modifiers = EventModifiers(modifiers);
    return status;
}
