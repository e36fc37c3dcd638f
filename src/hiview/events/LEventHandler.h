// One Carbon event handler installed on one target, as an object: subclasses
// answer DoEvent. The handler goes when the object goes.
#pragma once

#include "carbon/events/CarbonEvents.h"

class LEventHandler {
public:
    LEventHandler() = default;
    LEventHandler(const LEventHandler&) = delete;
    LEventHandler& operator=(const LEventHandler&) = delete;
    virtual ~LEventHandler();

    // Installing again first removes the handler from its old target.
    OSStatus Install(EventTargetRef target, UInt32 eventClass, UInt32 eventKind);
    OSStatus Install(EventTargetRef target, ItemCount count, const EventTypeSpec* types);
    // Adds event types to the installed handler; it keeps its place among
    // the handlers of its target.
    OSStatus AddOneType(UInt32 eventClass, UInt32 eventKind);
    OSStatus AddTypes(ItemCount count, const EventTypeSpec* types);
    void Remove();
    // The target went and took the handler with it: nothing is left to remove.
    void Forget() { fHandler = nullptr; }

    bool IsInstalled() const { return fHandler != nullptr; }
    EventHandlerRef GetHandlerRef() const { return fHandler; }

protected:
    virtual OSStatus DoEvent(EventHandlerCallRef callRef, EventRef event) = 0;

private:
    static OSStatus HandlerProc(EventHandlerCallRef callRef, EventRef event, void* self);

    EventHandlerRef fHandler = nullptr;
};
