// Dispatch of Carbon events through the handler stacks of their targets.
#include "carbon/events/CarbonEvents.h"
#include "carbon/dialogs/DialogRecord.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/events/EventQueue.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/menus/MenuRecord.h"
#include "carbon/windows/WindowOrder.h"
#include "carbon/windows/WindowRecord.h"

#include "base/MacErrors.h"

#include <algorithm>
#include <functional>
#include <map>

// One installed handler. The target's stack owns it through a shared pointer, and a chain under
// way holds it too, so the record outlives its removal until that chain is done.
struct OpaqueEventHandlerRef {
    EventHandlerUPP proc;
    void* userData;
    std::vector<EventTypeSpec> types;
    OpaqueEventTargetRef* target;
    // Set by RemoveEventHandler and by the target's destructor. Chains built earlier still hold
    // the handler and look here before calling it.
    bool removed = false;

    // Class and kind must match in the same entry; a handler with an empty list takes nothing.
    bool Takes(EventRef event) const {
        UInt32 c = GetEventClass(event), k = GetEventKind(event);
        return std::any_of(types.begin(), types.end(),
                           [&](const EventTypeSpec& t) { return t.eventClass == c && t.eventKind == k; });
    }
};

namespace {

using Step = std::function<OSStatus(EventHandlerCallRef, EventRef)>;

} // namespace

// The state of one send: the steps of all targets on the route in one flat list, and the index of
// the first step not yet run. It lives on the sender's stack, so a handler may use its call
// reference only until the send returns.
struct OpaqueEventHandlerCallRef {
    std::vector<Step> chain;
    size_t next = 0;
};

namespace {

OpaqueEventTargetRef gApplicationTarget{OpaqueEventTargetRef::Kind::application};
// Filled on demand by GetControlEventTarget. The targets are held by pointer, so their addresses
// stay the same while the map grows.
std::map<ControlRef, std::unique_ptr<OpaqueEventTargetRef>> gControlTargets;

OSStatus ApplicationStandardHandler(EventRef event) {
    if (GetEventClass(event) != kEventClassApplication) return eventNotHandledErr;
    UInt32 kind = GetEventKind(event);
    if (kind != kEventAppActivated && kind != kEventAppDeactivated) return eventNotHandledErr;
    bool activated = kind == kEventAppActivated;
    // The front state changes before the record is queued, so a program that reads the event finds
    // the change already made.
    SetApplicationInFront(activated);
    EventRecord record{osEvt, (UInt32(suspendResumeMessage) << 24) | (activated ? UInt32(resumeFlag) : 0), 0,
                       Point{0, 0}, carbon_internal::CurrentModifiers()};
    GetGlobalMouse(&record.where);
    carbon_internal::PostEventRecord(record);
    return noErr;
}

// The last step for each target. A window's basic handler runs whether or not the standard handler
// was installed; the standard one gets only what the basic one leaves. Controls have a default
// only for keyboard events, and only if they are views.
OSStatus StandardHandler(OpaqueEventTargetRef* target, EventRef event) {
    switch (target->kind) {
    case OpaqueEventTargetRef::Kind::application:
        return ApplicationStandardHandler(event);
    case OpaqueEventTargetRef::Kind::window: {
        OSStatus status = carbon_internal::WindowBasicHandler(target->window, event);
        if (status != eventNotHandledErr || !target->standardHandler) return status;
        return carbon_internal::WindowStandardHandler(target->window, event);
    }
    case OpaqueEventTargetRef::Kind::control:
        if (GetEventClass(event) != kEventClassKeyboard || !carbon_internal::IsView(target->control))
            return eventNotHandledErr;
        return carbon_internal::ViewStandardKeyHandler(target->control, event);
    default:
        return eventNotHandledErr;
    }
}

// The next target on an event's way up, or null after the application. A view inside another view
// goes view, superview, window, application; a superview without a target gets one made here.
OpaqueEventTargetRef* ParentOf(OpaqueEventTargetRef* target) {
    switch (target->kind) {
    case OpaqueEventTargetRef::Kind::control:
        if (carbon_internal::IsView(target->control)) {
            // A view's events travel up its tree, then to its window.
            if (ControlRef superview = HIViewGetSuperview(target->control)) return GetControlEventTarget(superview);
            WindowRef window = carbon_internal::ViewWindow(target->control);
            return window ? &window->target : &gApplicationTarget;
        }
        return target->control && target->control->owner ? &target->control->owner->window.target
                                                          : &gApplicationTarget;
    case OpaqueEventTargetRef::Kind::window:
    case OpaqueEventTargetRef::Kind::menu:
        return &gApplicationTarget;
    default:
        return nullptr;
    }
}

// Whether a handler takes the event is settled here, before any step runs. Changing its types
// during the send has no effect on this chain, whereas removing it does, since each step looks at
// the removed flag.
void AddTargetSteps(OpaqueEventTargetRef* target, EventRef event, std::vector<Step>& chain) {
    for (auto it = target->handlers.rbegin(); it != target->handlers.rend(); ++it) {
        std::shared_ptr<OpaqueEventHandlerRef> handler = *it;
        if (!handler->Takes(event)) continue;
        chain.push_back([handler](EventHandlerCallRef call, EventRef e) {
            return handler->removed ? eventNotHandledErr : handler->proc(call, e, handler->userData);
        });
    }
    // A handler may destroy its target while the chain runs. The step keeps this flag, not the
    // target, alive and touches the target only while the flag is true.
    std::shared_ptr<bool> alive = target->alive;
    chain.push_back([target, alive](EventHandlerCallRef, EventRef e) {
        return *alive ? StandardHandler(target, e) : eventNotHandledErr;
    });
}

// The index moves on before the step runs, so a nested CallNextEventHandler starts at the next
// older step. With steps A, B and the standard handler, A runs with next at 1; its nested call
// runs B, which answers noErr, and next becomes 3. Whatever A then answers, the loop has nothing
// left to run.
OSStatus RunChain(OpaqueEventHandlerCallRef* call, EventRef event) {
    while (call->next < call->chain.size()) {
        const Step& step = call->chain[call->next++];
        OSStatus status = step(call, event);
        if (status != eventNotHandledErr) return status;
    }
    return eventNotHandledErr;
}

// Works on a copy of the stack, so handlers may install or remove others meanwhile; new ones wait
// for the next send. One noErr makes the result noErr, otherwise it is eventNotHandledErr. No
// standard handler runs.
OSStatus SendToAll(EventRef event, OpaqueEventTargetRef* target) {
    std::vector<std::shared_ptr<OpaqueEventHandlerRef>> handlers(target->handlers.rbegin(), target->handlers.rend());
    OSStatus result = eventNotHandledErr;
    for (const auto& handler : handlers) {
        if (handler->removed || !handler->Takes(event)) continue;
        // The chain is empty, so CallNextEventHandler from such a handler answers
        // eventNotHandledErr and calls nobody twice.
        OpaqueEventHandlerCallRef call;
        if (handler->proc(&call, event, handler->userData) == noErr) result = noErr;
    }
    return result;
}

} // namespace

// Steps already queued for this target turn into eventNotHandledErr, and the event goes on to the
// rest of the chain.
OpaqueEventTargetRef::~OpaqueEventTargetRef() {
    *alive = false;
    for (auto& handler : handlers) handler->removed = true;
}

namespace carbon_internal {

// Targets are keyed by the item's address, so this must run while the dialog still has its items.
// An entry left behind would pass its handlers to a control later made at the same address.
void ForgetControlTargets(DialogRef dialog) {
    for (DialogItemRecord& item : dialog->items) gControlTargets.erase(&item);
}

void ForgetControlTarget(ControlRef control) {
    auto it = gControlTargets.find(control);
    if (it == gControlTargets.end()) return;
    // Needs the target's address, so it comes before the erase that destroys the target.
    ForgetTrackingTarget(it->second.get());
    gControlTargets.erase(it);
}

} // namespace carbon_internal

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine) { return userRoutine; }

void DisposeEventHandlerUPP(EventHandlerUPP) {}

EventTargetRef GetApplicationEventTarget() { return &gApplicationTarget; }

EventTargetRef GetControlEventTarget(ControlRef inControl) {
    if (!inControl) return nullptr;
    auto& slot = gControlTargets[inControl];
    if (!slot) {
        slot = std::make_unique<OpaqueEventTargetRef>(OpaqueEventTargetRef::Kind::control);
        slot->control = inControl;
    }
    return slot.get();
}

EventTargetRef GetMenuEventTarget(MenuRef inMenu) { return inMenu ? &inMenu->target : nullptr; }

// The handle given out does not own the handler; the target does. An empty type list is accepted:
// such a handler is called for nothing until AddEventTypesToHandler gives it types.
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, ItemCount inNumTypes,
                             const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef) {
    if (!inTarget || !inHandler || (inNumTypes && !inList)) return paramErr;
    auto handler = std::make_shared<OpaqueEventHandlerRef>(
        OpaqueEventHandlerRef{inHandler, inUserData, std::vector<EventTypeSpec>(inList, inList + inNumTypes), inTarget});
    inTarget->handlers.push_back(handler);
    if (outRef) *outRef = handler.get();
    return noErr;
}

OSStatus InstallApplicationEventHandler(EventHandlerUPP inHandler, ItemCount inNumTypes, const EventTypeSpec* inList,
                                        void* inUserData, EventHandlerRef* outRef) {
    return InstallEventHandler(GetApplicationEventTarget(), inHandler, inNumTypes, inList, inUserData, outRef);
}

OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef) {
    if (!inHandlerRef || inHandlerRef->removed) return paramErr;
    auto& handlers = inHandlerRef->target->handlers;
    auto it = std::find_if(handlers.begin(), handlers.end(), [&](const auto& h) { return h.get() == inHandlerRef; });
    if (it == handlers.end()) return paramErr;
    // Marked before the erase, which may drop the last reference and free the record.
    inHandlerRef->removed = true;
    handlers.erase(it);
    return noErr;
}

namespace {
bool SameType(const EventTypeSpec& a, const EventTypeSpec& b) {
    return a.eventClass == b.eventClass && a.eventKind == b.eventKind;
}
} // namespace

OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes, const EventTypeSpec* inList) {
    if (!inHandlerRef || inHandlerRef->removed || (inNumTypes && !inList)) return paramErr;
    // Each type is checked against the list as it grows, so a type given twice in one call is
    // added once.
    std::vector<EventTypeSpec>& types = inHandlerRef->types;
    for (ItemCount i = 0; i < inNumTypes; ++i)
        if (std::none_of(types.begin(), types.end(), [&](const EventTypeSpec& t) { return SameType(t, inList[i]); }))
            types.push_back(inList[i]);
    return noErr;
}

OSStatus RemoveEventTypesFromHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes,
                                     const EventTypeSpec* inList) {
    if (!inHandlerRef || inHandlerRef->removed || (inNumTypes && !inList)) return paramErr;
    // A handler left with no types stays installed and keeps its place.
    std::vector<EventTypeSpec>& types = inHandlerRef->types;
    for (ItemCount i = 0; i < inNumTypes; ++i)
        std::erase_if(types, [&](const EventTypeSpec& t) { return SameType(t, inList[i]); });
    return noErr;
}

OSStatus InstallStandardEventHandler(EventTargetRef inTarget) {
    if (!inTarget) return paramErr;
    inTarget->standardHandler = true;
    return noErr;
}

OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget) {
    return SendEventToEventTargetWithOptions(inEvent, inTarget, 0);
}

OSStatus SendEventToEventTargetWithOptions(EventRef inEvent, EventTargetRef inTarget, OptionBits inOptions) {
    if (!inEvent || !inTarget) return paramErr;
    // Kept alive while its handlers run, even when one of them releases it.
    RetainEvent(inEvent);
    OSStatus status;
    if (inOptions & kEventTargetSendToAllHandlers) {
        status = SendToAll(inEvent, inTarget);
    } else {
        OpaqueEventHandlerCallRef call;
        // The whole route is fixed before the first handler runs, so moving a view to another
        // parent from a handler does not change where this event goes.
        for (OpaqueEventTargetRef* t = inTarget; t; t = (inOptions & kEventTargetDontPropagate) ? nullptr : ParentOf(t))
            AddTargetSteps(t, inEvent, call.chain);
        status = RunChain(&call, inEvent);
    }
    ReleaseEvent(inEvent);
    return status;
}

// The remaining steps were chosen by the class and kind of the event first sent, but they receive
// the event passed here. With no step left the answer is eventNotHandledErr.
OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent) {
    if (!inCallRef || !inEvent) return paramErr;
    OSStatus status = RunChain(inCallRef, inEvent);
    // What the rest of the chain answered is final: the caller's own answer
    // does not send the event down it a second time.
    inCallRef->next = inCallRef->chain.size();
    return status;
}
