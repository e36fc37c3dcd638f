// Event handlers by class and id, handling one event, the current event and
// the interaction level.
#include "appleevents/AEInternal.h"
#include "appleevents/AppleEvents.h"

#include <new>
#include <vector>

using namespace ae_internal;

namespace {

// One row of the handler table. Either code may be typeWildCard. AEInstallEventHandler keeps at
// most one row for a class and id pair, so a search can stop at its first match.
struct HandlerEntry {
    AEEventClass eventClass;
    AEEventID eventID;
    AEEventHandlerUPP handler;
    SRefCon refCon;
};

struct CurrentEvent {
    const AppleEvent* event;
    AppleEvent* reply;
};

struct DispatchState {
    std::vector<HandlerEntry> handlers;
    // A stack: when a handler itself calls AEProcessEvent, the inner event goes on top, and the
    // outer one is current again once the inner handler is done.
    std::vector<CurrentEvent> current;
    AEInteractAllowed interaction = kAEInteractWithLocal;
};

// Built at the first call, so it is ready whichever static initialiser asks for it first.
DispatchState& State() {
    static DispatchState state;
    return state;
}

// Compares the codes as they stand, so typeWildCard finds only a row installed under typeWildCard.
// The pointer leads into the vector and is good only until a handler is installed or removed.
HandlerEntry* FindExact(AEEventClass eventClass, AEEventID eventID) {
    for (HandlerEntry& entry : State().handlers)
        if (entry.eventClass == eventClass && entry.eventID == eventID) return &entry;
    return nullptr;
}

const HandlerEntry* FindForEvent(AEEventClass eventClass, AEEventID eventID) {
    // From the narrowest match to the widest. With rows for (A, wildcard) and (wildcard, B), an
    // event (A, B) goes to the first, because the class is kept before the id.
    const std::pair<AEEventClass, AEEventID> tries[] = {
        {eventClass, eventID}, {eventClass, typeWildCard}, {typeWildCard, eventID}, {typeWildCard, typeWildCard}};
    for (auto [c, i] : tries)
        if (const HandlerEntry* entry = FindExact(c, i)) return entry;
    return nullptr;
}

// A failure goes into a reply that can take it, unless the handler put its
// own number there.
void NoteError(AppleEvent* reply, OSErr err) {
    if (err == noErr || !reply || !reply->dataHandle || !reply->dataHandle->IsKeyed()) return;
    if (AEDescStorage::Find(reply->dataHandle->Items(), keyErrorNumber)) return;
    SInt32 number = err;
    AEDesc value;
    if (AECreateDesc(typeSInt32, &number, sizeof number, &value) != noErr) return;
    // PutKeyed stores a duplicate, so value must still be disposed here. Its result is ignored:
    // AEProcessEvent returns the handler's error either way, and the reply then merely lacks the
    // number.
    PutKeyed(reply->dataHandle->Items(), keyErrorNumber, &value);
    AEDisposeDesc(&value);
}

OSErr ReadCode(const AppleEvent* event, AEKeyword key, FourCharCode* code) {
    Size size = 0;
    return AEGetAttributePtr(event, key, typeType, nullptr, code, sizeof *code, &size);
}

// The event is current while its handler runs, also when the handler throws.
OSErr CallHandler(const HandlerEntry& entry, const AppleEvent* event, AppleEvent* reply) {
    // Pushed before the guard below exists: if push_back throws, nothing was added and so nothing
    // may be popped.
    State().current.push_back({event, reply});
    struct Leave {
        ~Leave() { State().current.pop_back(); }
    } leave;
    return entry.handler(event, reply, entry.refCon);
}

} // namespace

OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                            SRefCon handlerRefcon, Boolean) {
    if (!handler) return paramErr;
    // A second install for the same pair replaces handler and refCon together, which keeps the
    // pair unique in the table.
    if (HandlerEntry* existing = FindExact(theAEEventClass, theAEEventID)) {
        existing->handler = handler;
        existing->refCon = handlerRefcon;
        return noErr;
    }
    try {
        State().handlers.push_back({theAEEventClass, theAEEventID, handler, handlerRefcon});
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// The handler must match as well as the codes, so a caller cannot remove one that has since
// replaced its own. Returning right after erase matters, since erase invalidates the iterator.
OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                           Boolean) {
    std::vector<HandlerEntry>& handlers = State().handlers;
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        if (it->eventClass == theAEEventClass && it->eventID == theAEEventID && it->handler == handler) {
            handlers.erase(it);
            return noErr;
        }
    }
    return errAEHandlerNotFound;
}

// Looks up the exact pair without the wildcard fallback of AEProcessEvent, so it can report no
// handler for an event that would still be dispatched. The outputs are optional and stay untouched
// when nothing is found.
OSErr AEGetEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP* handler,
                        SRefCon* handlerRefcon, Boolean) {
    const HandlerEntry* entry = FindExact(theAEEventClass, theAEEventID);
    if (!entry) return errAEHandlerNotFound;
    if (handler) *handler = entry->handler;
    if (handlerRefcon) *handlerRefcon = entry->refCon;
    return noErr;
}

// Errors found before dispatch (not an event, unreadable class or id) are only returned. From the
// handler lookup on, a failure is also noted in the reply.
OSErr AEProcessEvent(const AppleEvent* theAppleEvent, AppleEvent* reply) {
    if (!HasKind(theAppleEvent, AEDescStorage::Kind::kEvent)) return errAENotAppleEvent;
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    OSErr err = ReadCode(theAppleEvent, keyEventClassAttr, &eventClass);
    if (err == noErr) err = ReadCode(theAppleEvent, keyEventIDAttr, &eventID);
    if (err != noErr) return err;
    const HandlerEntry* entry = FindForEvent(eventClass, eventID);
    if (!entry) {
        NoteError(reply, errAEEventNotHandled);
        return errAEEventNotHandled;
    }
    // Copied: the handler may install or remove handlers while it runs.
    HandlerEntry handler = *entry;
    err = CallHandler(handler, theAppleEvent, reply);
    NoteError(reply, err);
    return err;
}

// Hands out the descriptor the running handler was given, not a duplicate, so disposing of the
// result would take the data from the event still being handled. Outside a handler the result is
// left initialised and errAEDescNotFound comes back.
OSErr AEGetTheCurrentEvent(AppleEvent* theAppleEvent) {
    if (!theAppleEvent) return paramErr;
    AEInitializeDesc(theAppleEvent);
    if (State().current.empty()) return errAEDescNotFound;
    *theAppleEvent = *State().current.back().event;
    return noErr;
}

OSErr AESetInteractionAllowed(AEInteractAllowed level) {
    if (level < kAEInteractWithSelf || level > kAEInteractWithAll) return paramErr;
    State().interaction = level;
    return noErr;
}

OSErr AEGetInteractionAllowed(AEInteractAllowed* level) {
    if (!level) return paramErr;
    *level = State().interaction;
    return noErr;
}

namespace ae_internal {

// Call it only while no handler runs: the guard in CallHandler expects to find its own entry to
// pop.
void ResetDispatch() {
    DispatchState& state = State();
    state.handlers.clear();
    state.current.clear();
    state.interaction = kAEInteractWithLocal;
}

} // namespace ae_internal
