// Holds one Carbon event for the lifetime of the holder and reads and writes
// its typed parameters. Every accessor answers the platform's status; a
// getter leaves its output as it was when the event lacks the parameter.
#pragma once

#include "carbon/events/CarbonEvents.h"
#include "carbon/hiview/HIView.h"

class TCarbonEvent {
public:
    // Retains the event.
    explicit TCarbonEvent(EventRef event);
    // A new event of that class and kind, stamped with the current event
    // time; holds no event when the platform cannot make one.
    TCarbonEvent(UInt32 eventClass, UInt32 eventKind);
    ~TCarbonEvent();
    TCarbonEvent(const TCarbonEvent&) = delete;
    TCarbonEvent& operator=(const TCarbonEvent&) = delete;

    EventRef GetEventRef() const { return fEvent; }
    operator EventRef() const { return fEvent; }

    UInt32 GetClass() const;
    UInt32 GetKind() const;
    EventTime GetTime() const;

    OSStatus GetParameter(EventParamName name, EventParamType type, ByteCount size, void* buffer) const;
    OSStatus SetParameter(EventParamName name, EventParamType type, ByteCount size, const void* buffer);
    // The stored size, whatever the type.
    OSStatus GetParameterSize(EventParamName name, ByteCount* size) const;

    // Reads a 32-bit unsigned parameter; value stays as it was when the event
    // lacks it.
    OSStatus GetParameter(unsigned long name, unsigned long* value) const;

    OSStatus GetParameter(EventParamName name, Boolean* value) const;
    OSStatus SetParameter(EventParamName name, Boolean value);
    OSStatus GetParameter(EventParamName name, UInt32* value) const;
    OSStatus SetParameter(EventParamName name, UInt32 value);
    OSStatus GetParameter(EventParamName name, CGPoint* value) const;
    OSStatus SetParameter(EventParamName name, const CGPoint& value);
    OSStatus GetParameter(EventParamName name, Rect* value) const;
    OSStatus SetParameter(EventParamName name, const Rect& value);
    OSStatus GetParameter(EventParamName name, CGRect* value) const;
    OSStatus SetParameter(EventParamName name, const CGSize& value);
    OSStatus GetParameter(EventParamName name, RgnHandle* value) const;
    OSStatus GetParameter(EventParamName name, WindowRef* value) const;
    OSStatus GetParameter(EventParamName name, ControlRef* value) const;
    OSStatus SetParameter(EventParamName name, ControlRef value);
    OSStatus GetParameter(EventParamName name, DragRef* value) const;
    OSStatus GetParameter(EventParamName name, HICommand* value) const;

private:
    EventRef fEvent = nullptr;
};
