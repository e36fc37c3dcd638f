/*
 * Wraps the platform's event calls, with one reference held from construction to destruction. The
 * typed overloads pair a C++ type with its Carbon parameter type and size, and pass through the
 * general GetParameter and SetParameter, which add the event and return the platform's status.
 */
#include "src/hiview/events/TCarbonEvent.h"

TCarbonEvent::TCarbonEvent(EventRef event) : fEvent(event) {
    if (fEvent) RetainEvent(fEvent);
}

// CreateEvent hands over a reference that the caller owns, so there is no extra retain here; the
// destructor's single release balances either constructor.
TCarbonEvent::TCarbonEvent(UInt32 eventClass, UInt32 eventKind) {
    if (CreateEvent(nullptr, eventClass, eventKind, GetCurrentEventTime(), kEventAttributeNone, &fEvent) != noErr)
        fEvent = nullptr;
}

TCarbonEvent::~TCarbonEvent() {
    if (fEvent) ReleaseEvent(fEvent);
}

UInt32 TCarbonEvent::GetClass() const { return GetEventClass(fEvent); }

UInt32 TCarbonEvent::GetKind() const { return GetEventKind(fEvent); }

EventTime TCarbonEvent::GetTime() const { return GetEventTime(fEvent); }

// The two null arguments decline the actual type and the actual size, so a caller who needs the
// size of variable-length data asks GetParameterSize first.
OSStatus TCarbonEvent::GetParameter(EventParamName name, EventParamType type, ByteCount size, void* buffer) const {
    return GetEventParameter(fEvent, name, type, nullptr, size, nullptr, buffer);
}

OSStatus TCarbonEvent::SetParameter(EventParamName name, EventParamType type, ByteCount size, const void* buffer) {
    return SetEventParameter(fEvent, name, type, size, buffer);
}

// A buffer size of 0 with no buffer copies nothing and only reports the size; the wildcard type
// accepts whatever type was stored.
OSStatus TCarbonEvent::GetParameterSize(EventParamName name, ByteCount* size) const {
    return GetEventParameter(fEvent, name, typeWildCard, nullptr, 0, size, nullptr);
}

OSStatus TCarbonEvent::GetParameter(unsigned long name, unsigned long* value) const {
    // The parameter is 32 bits wide whatever the width of unsigned long.
    UInt32 number = 0;
    // Reading straight into an 8-byte unsigned long would fill only four of its bytes, so the
    // value goes through a 32-bit local and is widened on assignment. The caller's value is
    // written only on success.
    OSStatus status = GetParameter(EventParamName(name), &number);
    if (status == noErr)
        *value = number;
    return status;
}

// Boolean is a single byte, unlike the 32-bit integer overload; the type of the pointer passed
// selects between them.
OSStatus TCarbonEvent::GetParameter(EventParamName name, Boolean* value) const {
    return GetParameter(name, typeBoolean, sizeof *value, value);
}

OSStatus TCarbonEvent::SetParameter(EventParamName name, Boolean value) {
    return SetParameter(name, typeBoolean, sizeof value, &value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, UInt32* value) const {
    return GetParameter(name, typeUInt32, sizeof *value, value);
}

OSStatus TCarbonEvent::SetParameter(EventParamName name, UInt32 value) {
    return SetParameter(name, typeUInt32, sizeof value, &value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, CGPoint* value) const {
    return GetParameter(name, typeHIPoint, sizeof *value, value);
}

OSStatus TCarbonEvent::SetParameter(EventParamName name, const CGPoint& value) {
    return SetParameter(name, typeHIPoint, sizeof value, &value);
}

// A QuickDraw Rect holds four 16-bit integers, while CGRect holds floating-point numbers. Each
// overload must name the type that matches its buffer's layout.
OSStatus TCarbonEvent::GetParameter(EventParamName name, Rect* value) const {
    return GetParameter(name, typeQDRectangle, sizeof *value, value);
}

OSStatus TCarbonEvent::SetParameter(EventParamName name, const Rect& value) {
    return SetParameter(name, typeQDRectangle, sizeof value, &value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, CGRect* value) const {
    return GetParameter(name, typeHIRect, sizeof *value, value);
}

OSStatus TCarbonEvent::SetParameter(EventParamName name, const CGSize& value) {
    return SetParameter(name, typeHISize, sizeof value, &value);
}

// Copies the handle, not the region behind it, so changes made through the result reach the region
// the event refers to.
OSStatus TCarbonEvent::GetParameter(EventParamName name, RgnHandle* value) const {
    return GetParameter(name, typeQDRgnHandle, sizeof *value, value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, WindowRef* value) const {
    return GetParameter(name, typeWindowRef, sizeof *value, value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, ControlRef* value) const {
    return GetParameter(name, typeControlRef, sizeof *value, value);
}

OSStatus TCarbonEvent::SetParameter(EventParamName name, ControlRef value) {
    return SetParameter(name, typeControlRef, sizeof value, &value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, DragRef* value) const {
    return GetParameter(name, typeDragRef, sizeof *value, value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, HICommand* value) const {
    return GetParameter(name, typeHICommand, sizeof *value, value);
}
