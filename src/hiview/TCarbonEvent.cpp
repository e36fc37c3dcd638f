#include "src/hiview/TCarbonEvent.h"

TCarbonEvent::TCarbonEvent(EventRef event) : fEvent(event) { RetainEvent(fEvent); }

TCarbonEvent::~TCarbonEvent() { ReleaseEvent(fEvent); }

OSStatus TCarbonEvent::GetParameter(unsigned long name, unsigned long* value) const {
    // The parameter is 32 bits wide whatever the width of unsigned long.
    UInt32 number = 0;
    OSStatus status = GetEventParameter(fEvent, EventParamName(name), typeUInt32, nullptr, sizeof number,
                                        nullptr, &number);
    if (status == noErr)
        *value = number;
    return status;
}
