/*
 * Binds a Carbon handler to an object: the object's address is installed as the handler's user
 * data, and the static callback turns it back into the object and calls the virtual DoEvent. A
 * non-null handler reference means installed.
 */
#include "src/hiview/events/LEventHandler.h"

#include "base/MacErrors.h"

// The platform holds a raw pointer to this object, so the handler must go before the object does.
LEventHandler::~LEventHandler() { Remove(); }

OSStatus LEventHandler::Install(EventTargetRef target, UInt32 eventClass, UInt32 eventKind) {
    EventTypeSpec type{eventClass, eventKind};
    return Install(target, 1, &type);
}

OSStatus LEventHandler::Install(EventTargetRef target, ItemCount count, const EventTypeSpec* types) {
    // Only one reference is kept, so the earlier handler must be removed before its reference is
    // overwritten. If the new install fails, the object ends up with no handler.
    Remove();
    OSStatus status = InstallEventHandler(target, HandlerProc, count, types, this, &fHandler);
    if (status != noErr) {
        fHandler = nullptr;
        return status;
    }
    return noErr;
}

OSStatus LEventHandler::AddOneType(UInt32 eventClass, UInt32 eventKind) {
    EventTypeSpec type{eventClass, eventKind};
    return AddTypes(1, &type);
}

OSStatus LEventHandler::AddTypes(ItemCount count, const EventTypeSpec* types) {
    if (!fHandler || (count && !types)) return paramErr;
    return AddEventTypesToHandler(fHandler, count, types);
}

void LEventHandler::Remove() {
    if (!fHandler) return;
    RemoveEventHandler(fHandler);
    fHandler = nullptr;
}

OSStatus LEventHandler::HandlerProc(EventHandlerCallRef callRef, EventRef event, void* self) {
    return static_cast<LEventHandler*>(self)->DoEvent(callRef, event);
}
