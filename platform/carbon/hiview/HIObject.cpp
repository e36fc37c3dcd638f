// The class registry and the life of view objects.
#include "carbon/hiview/HIObject.h"

#include "base/MacErrors.h"
#include "carbon/controls/ControlRecord.h"
#include "carbon/hiview/ViewRecord.h"

#include <memory>
#include <vector>

// Keeps the registered view classes, each linked to its base, and builds view objects from them.
// Creation runs the constructs from the base to the leaf, then installs each class's handler with
// the instance its construct gave, and last sends the initialise event. The view's lists of
// handlers and instances follow that same base-first order, which the dynamic cast relies on. The
// counts of instances and subclasses hold a class in the registry while views or other classes
// still point to it.
struct OpaqueHIObjectClassRef {
    // A copy owned by the record for registered classes, released when the class is unregistered.
    CFStringRef classID = nullptr;
    OpaqueHIObjectClassRef* base = nullptr;
    EventHandlerUPP proc = nullptr;
    std::vector<EventTypeSpec> events;
    // The handler's user data during the construct only; afterwards the same proc is called with
    // the instance.
    void* constructData = nullptr;
    // Views of this class and of classes derived from it, since creation counts along the whole
    // chain.
    int instances = 0;
    // Direct subclasses only.
    int subclasses = 0;
};

namespace {

OSStatus SystemViewHandler(EventHandlerCallRef, EventRef event, void* userData);

// Built on first use, with the system class first; other code here relies on that place. The
// records are held by pointer so that their addresses, used as class references and base links,
// stay the same when the vector grows.
std::vector<std::unique_ptr<OpaqueHIObjectClassRef>>& Classes() {
    static std::vector<std::unique_ptr<OpaqueHIObjectClassRef>> classes = [] {
        std::vector<std::unique_ptr<OpaqueHIObjectClassRef>> list;
        auto system = std::make_unique<OpaqueHIObjectClassRef>();
        system->classID = kHIViewClassID;
        system->proc = SystemViewHandler;
        system->events = {{kEventClassHIObject, kEventHIObjectInitialize}, {kEventClassControl, kEventControlTrack}};
        list.push_back(std::move(system));
        return list;
    }();
    return classes;
}

// Compares the text of the IDs, not the pointers. Null finds nothing.
OpaqueHIObjectClassRef* FindClass(CFStringRef classID) {
    if (!classID) return nullptr;
    for (auto& c : Classes())
        if (CFStringCompare(c->classID, classID, 0) == kCFCompareEqualTo) return c.get();
    return nullptr;
}

// A track event the view's own handlers leave, sent by the click or by the
// program: the part given, else the one under the mouse location, is tracked
// by default and answered in the event.
OSStatus TrackForView(EventHandlerCallRef callRef, EventRef event, ControlRef view) {
    OSStatus status = CallNextEventHandler(callRef, event);
    // Any other answer, an error included, is final and skips the default tracking.
    if (status != eventNotHandledErr) return status;
    ControlPartCode part = kControlNoPart;
    // Only a missing parameter leads to the hit test; a given kControlNoPart is tracked as it
    // stands.
    if (GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part) !=
        noErr) {
        HIPoint where{};
        if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where) ==
            noErr)
            HIViewGetPartHit(view, &where, &part);
    }
    ControlActionUPP action = nullptr;
    GetEventParameter(event, kEventParamControlAction, typeControlActionUPP, nullptr, sizeof action, nullptr, &action);
    part = carbon_internal::TrackViewByDefault(view, part, action);
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    return noErr;
}

// The system view's own initialisation (the features come from the view's
// handlers) and tracking.
OSStatus SystemViewHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
    // The user data is the view because Construct answers the view itself as the root class's
    // instance.
    auto view = static_cast<ControlRef>(userData);
    if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlTrack)
        return TrackForView(callRef, event, view);
    if (GetEventClass(event) != kEventClassHIObject || GetEventKind(event) != kEventHIObjectInitialize)
        return eventNotHandledErr;
    EventRef ask = nullptr;
    // The features are optional: when the question cannot be asked or goes unanswered, they stay
    // as they were and the initialisation still succeeds.
    if (CreateEvent(nullptr, kEventClassControl, kEventControlInitialize, GetCurrentEventTime(), 0, &ask) != noErr)
        return noErr;
    if (carbon_internal::SendViewEvent(view, ask) == noErr) {
        UInt32 features = 0;
        if (GetEventParameter(ask, kEventParamControlFeatures, typeUInt32, nullptr, sizeof features, nullptr,
                              &features) == noErr)
            view->hi.features = features;
    }
    ReleaseEvent(ask);
    return noErr;
}

// Base first.
std::vector<OpaqueHIObjectClassRef*> ChainOf(OpaqueHIObjectClassRef* leaf) {
    // For a leaf C over B over A this gives A, B, C. A null leaf gives an empty chain.
    std::vector<OpaqueHIObjectClassRef*> chain;
    for (OpaqueHIObjectClassRef* c = leaf; c; c = c->base) chain.insert(chain.begin(), c);
    return chain;
}

// The class's construct, alone on the target: its handler answers the
// instance data in 'hioi'.
OSStatus Construct(ControlRef view, OpaqueHIObjectClassRef* c, void** instance) {
    *instance = view;
    // The root class has no construct event; its instance is the view set above.
    if (!c->base) return noErr;
    static const EventTypeSpec kConstruct = {kEventClassHIObject, kEventHIObjectConstruct};
    EventHandlerRef temporary = nullptr;
    // Installed for the construct event alone, with the construct data as user data.
    OSStatus status = InstallEventHandler(HIObjectGetEventTarget(view), c->proc, 1, &kConstruct, c->constructData,
                                          &temporary);
    if (status != noErr) return status;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectConstruct, GetCurrentEventTime(), 0, &event);
    // The same parameter carries the view in and the instance out.
    SetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, sizeof view, &view);
    status = carbon_internal::SendViewEvent(view, event);
    // Removed whatever the result, so that the next class's construct does not also reach this
    // proc.
    RemoveEventHandler(temporary);
    *instance = nullptr;
    if (status == noErr)
        GetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, nullptr, sizeof *instance, nullptr,
                          instance);
    ReleaseEvent(event);
    return status == eventNotHandledErr ? noErr : status;
}

OSStatus InstallClassHandler(ControlRef view, OpaqueHIObjectClassRef* c, void* instance) {
    std::vector<EventTypeSpec> types = c->events;
    // Added whether or not the class listed it, so each class above the root can dispose of its
    // instance.
    if (c->base) types.push_back({kEventClassHIObject, kEventHIObjectDestruct});
    EventHandlerRef handler = nullptr;
    OSStatus status = InstallEventHandler(HIObjectGetEventTarget(view), c->proc, types.size(), types.data(), instance,
                                          &handler);
    if (status != noErr) return status;
    // Pushed together and only on success, so one index serves both lists and the chain.
    view->hi.classHandlers.push_back(handler);
    view->hi.instances.push_back(instance);
    return noErr;
}

OSStatus Initialize(ControlRef view, EventRef given) {
    // The caller's event is retained so that the one release below balances either case.
    EventRef event = given ? RetainEvent(given) : nullptr;
    if (!event) CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectInitialize, GetCurrentEventTime(), 0, &event);
    OSStatus status = carbon_internal::SendViewEvent(view, event);
    ReleaseEvent(event);
    return status == eventNotHandledErr ? noErr : status;
}

void Finalize(CFObject* object) {
    auto* view = static_cast<OpaqueControlRef*>(object);
    // The dying flag keeps the last release from starting a destruction that is already under way.
    if (view->hi.isView && !view->hi.dying) carbon_internal::DestroyView(view);
}

} // namespace

namespace carbon_internal {

const CFRuntimeClass kControlRuntimeClass = {"HIView", Finalize, nullptr, nullptr, nullptr};

// Undoes the counting done in HIObjectCreate along the same chain. Clearing the class makes a
// second call do nothing.
void ForgetObjectClass(ControlRef view) {
    for (OpaqueHIObjectClassRef* c = view->hi.objectClass; c; c = c->base) c->instances--;
    view->hi.objectClass = nullptr;
}

} // namespace carbon_internal

OSStatus HIObjectRegisterSubclass(CFStringRef classID, CFStringRef baseClassID, OptionBits, EventHandlerUPP constructProc,
                                  UInt32 numEvents, const EventTypeSpec* eventList, void* constructData,
                                  HIObjectClassRef* outClassRef) {
    if (!classID || !constructProc || (numEvents && !eventList)) return paramErr;
    // Without a base ID the class derives from the system view.
    OpaqueHIObjectClassRef* base = FindClass(baseClassID ? baseClassID : kHIViewClassID);
    if (!base) return paramErr;
    if (FindClass(classID)) return hiObjectClassExistsErr;
    auto c = std::make_unique<OpaqueHIObjectClassRef>();
    c->classID = CFStringCreateCopy(nullptr, classID);
    c->base = base;
    c->proc = constructProc;
    c->events.assign(eventList, eventList + numEvents);
    c->constructData = constructData;
    // Counted after all the checks, so a refused registration leaves the base untouched.
    base->subclasses++;
    // The pointer stays valid after the move below, which hands over ownership and leaves the
    // record in place.
    if (outClassRef) *outClassRef = c.get();
    Classes().push_back(std::move(c));
    return noErr;
}

OSStatus HIObjectUnregisterClass(HIObjectClassRef inClassRef) {
    auto& classes = Classes();
    // Starts after the system class, which therefore cannot be unregistered. The reference is only
    // compared until a match is found, so an unknown one gives paramErr without being read.
    for (auto it = classes.begin() + 1; it != classes.end(); ++it) {
        if (it->get() != inClassRef) continue;
        if (inClassRef->instances > 0) return hiObjectClassHasInstancesErr;
        if (inClassRef->subclasses > 0) return hiObjectClassHasSubclassesErr;
        inClassRef->base->subclasses--;
        CFRelease(inClassRef->classID);
        // Last, because erasing destroys the record the lines above still read.
        classes.erase(it);
        return noErr;
    }
    return paramErr;
}

OSStatus HIObjectCreate(CFStringRef inClassID, EventRef inConstructData, HIObjectRef* outObject) {
    if (!outObject) return paramErr;
    *outObject = nullptr;
    OpaqueHIObjectClassRef* leaf = FindClass(inClassID);
    if (!leaf) return paramErr;
    ControlRef view = carbon_internal::NewViewRecord(false);
    view->hi.objectClass = leaf;
    // Counted before the constructs run, so no class in the chain can be unregistered meanwhile.
    for (OpaqueHIObjectClassRef* c = leaf; c; c = c->base) c->instances++;
    // Every construct runs before any class's handler is installed: a
    // construct the subclass leaves unanswered must not reach its base's
    // handler, whose user data is an instance by then.
    std::vector<OpaqueHIObjectClassRef*> chain = ChainOf(leaf);
    std::vector<void*> instances;
    OSStatus status = noErr;
    for (OpaqueHIObjectClassRef* c : chain) {
        void* instance = nullptr;
        status = Construct(view, c, &instance);
        // If C fails in a chain A, B, C, two instances are kept and the loop below installs the
        // handlers of A and B only.
        if (status != noErr) break;
        instances.push_back(instance);
    }
    // The classes made so far hear the destruct when a later one failed.
    OSStatus installed = noErr;
    for (size_t i = 0; installed == noErr && i < instances.size(); ++i)
        installed = InstallClassHandler(view, chain[i], instances[i]);
    // A construct's error takes precedence over one from installing the handlers.
    if (status == noErr) status = installed;
    if (status == noErr) status = Initialize(view, inConstructData);
    if (status != noErr) {
        // Gives up the half-made view; the caller's object stays null.
        CFRelease(view);
        return status;
    }
    *outObject = view;
    return noErr;
}

EventTargetRef HIObjectGetEventTarget(HIObjectRef inObject) { return GetControlEventTarget(inObject); }

Boolean HIObjectIsOfClass(HIObjectRef inObject, CFStringRef inClassID) {
    // Each view counts as one of the system class, even when it has no class record and the cast
    // finds no instance.
    return HIObjectDynamicCast(inObject, inClassID) != nullptr || (inObject && carbon_internal::IsView(inObject) &&
                                                                   FindClass(inClassID) == Classes().front().get());
}

void* HIObjectDynamicCast(HIObjectRef inObject, CFStringRef inClassID) {
    if (!inObject || !carbon_internal::IsView(inObject)) return nullptr;
    OpaqueHIObjectClassRef* wanted = FindClass(inClassID);
    std::vector<OpaqueHIObjectClassRef*> chain = ChainOf(inObject->hi.objectClass);
    // Bounded by both lists, because the instances are shorter than the chain while a view is
    // being made.
    for (size_t i = 0; wanted && i < chain.size() && i < inObject->hi.instances.size(); ++i)
        if (chain[i] == wanted) return inObject->hi.instances[i];
    return nullptr;
}

CFStringRef HIObjectCopyClassID(HIObjectRef inObject) {
    if (!inObject || !carbon_internal::IsView(inObject)) return nullptr;
    // A view without a class record answers the system class's ID. The caller owns the copy.
    OpaqueHIObjectClassRef* c = inObject->hi.objectClass ? inObject->hi.objectClass : Classes().front().get();
    return CFStringCreateCopy(nullptr, c->classID);
}
