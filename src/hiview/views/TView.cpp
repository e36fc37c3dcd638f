/*
 * Connects Carbon events to the virtual operations of a view object. A class handler,
 * ObjectEventHandler, creates the object when the platform constructs a view, initialises it and
 * deletes it on destruction. Each object also installs its own handler, whose events go through
 * HandleEvent and Dispatch to a helper that unpacks the parameters, calls the virtual operation
 * and writes results back into the event. The helpers share a status reference, so that
 * HandleEvent still has an answer when an operation throws. The remaining methods are thin calls
 * on the wrapped view reference.
 */
#include "src/hiview/views/TView.h"

#include "base/MacErrors.h"

#include <cstring>
#include <iterator>

namespace {

// The control's own events; the order is the order of installation.
constexpr EventTypeSpec kViewEvents[] = {
    {kEventClassCommand, kEventCommandProcess},
    {kEventClassCommand, kEventCommandUpdateStatus},
    {kEventClassControl, kEventControlInitialize},
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlHitTest},
    {kEventClassControl, kEventControlGetPartRegion},
    {kEventClassControl, kEventControlGetData},
    {kEventClassControl, kEventControlSetData},
    {kEventClassControl, kEventControlGetOptimalBounds},
    {kEventClassControl, kEventControlBoundsChanged},
    {kEventClassControl, kEventControlTrack},
    {kEventClassControl, kEventControlGetSizeConstraints},
    {kEventClassControl, kEventControlHit},
    {kEventClassControl, kEventControlHiliteChanged},
    {kEventClassControl, kEventControlActivate},
    {kEventClassControl, kEventControlDeactivate},
    {kEventClassControl, kEventControlValueFieldChanged},
    {kEventClassControl, kEventControlTitleChanged},
    {kEventClassControl, kEventControlEnabledStateChanged},
};

// These go to the class's handler given in RegisterSubclass, not to the handler each object
// installs for itself.
constexpr EventTypeSpec kObjectEvents[] = {
    {kEventClassHIObject, kEventHIObjectConstruct},
    {kEventClassHIObject, kEventHIObjectInitialize},
    {kEventClassHIObject, kEventHIObjectDestruct},
};

// Not part of kViewEvents: the drag operations are reached only after
// ActivateInterface(kDragAndDrop) has added these types.
constexpr EventTypeSpec kDragEvents[] = {
    {kEventClassControl, kEventControlDragEnter},
    {kEventClassControl, kEventControlDragLeave},
    {kEventClassControl, kEventControlDragWithin},
    {kEventClassControl, kEventControlDragReceive},
};

// Added by ActivateInterface(kKeyboardFocus); before that, SetFocusPart and TextInput are not
// called through this handler.
constexpr EventTypeSpec kFocusEvents[] = {
    {kEventClassControl, kEventControlSetFocusPart},
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
};

constexpr EventParamType typePointer = 'ptr ';

// Runs the subclass's factory on the new view and stores the object's address in the same
// parameter the view reference came in, now as a void pointer. The platform passes that address as
// user data with the later events of this instance, which is how ObjectEventHandler finds the
// object again. If the factory fails, the parameter stays as it was and the error is answered.
OSStatus Construct(TViewConstructProc proc, TCarbonEvent& event) {
    HIViewRef view = nullptr;
    OSStatus status = event.GetParameter(kEventParamHIObjectInstance, typeHIObjectRef, sizeof view, &view);
    if (status != noErr) return status;
    TView* object = nullptr;
    status = proc(view, &object);
    if (status == noErr)
        event.SetParameter(kEventParamHIObjectInstance, typeVoidPtr, sizeof object, &object);
    return status;
}

// The inherited handler runs first, so the system view is initialised before the subclass touches
// it; if that fails, Initialize is not called. An error returned by Initialize is passed on,
// whereas an exception is turned into noErr.
OSStatus InitializeObject(TView* object, EventHandlerCallRef callRef, TCarbonEvent& event) {
    OSStatus status = CallNextEventHandler(callRef, event);
    if (status != noErr) return status;
    try {
        return object->Initialize(event);
    } catch (...) {
        // The view exists by now; a failing subclass leaves it plain.
        return noErr;
    }
}

} // namespace

// The handler calls back into this object, so the object must not move; copying is deleted in the
// class for the same reason that one view has one object.
TView::TView(HIViewRef view) : fView(view), fHandler(this, &TView::ViewEventHandler) {
    fHandler.Install(GetControlEventTarget(view), std::size(kViewEvents), kViewEvents);
}

TView::~TView() = default;

// Sent to the platform as the control's features in answer to kEventControlInitialize. An override
// should keep these bits, since they announce the data and region requests that GetData and
// GetRegion serve.
UInt32 TView::GetBehaviors() { return kControlSupportsDataAccess | kControlSupportsGetRegion; }

// Here and in the defaults below, eventNotHandledErr lets the event travel on to the next handler,
// so the system view's own behaviour stays in force until a subclass overrides the operation.
OSStatus TView::ActiveStateChanged() { return eventNotHandledErr; }

OSStatus TView::BoundsChanged(UInt32, const CGRect&, const CGRect&, RgnHandle) { return eventNotHandledErr; }

OSStatus TView::ControlHit(ControlPartCode, UInt32) { return eventNotHandledErr; }

OSStatus TView::EnabledStateChanged() { return eventNotHandledErr; }

void TView::Draw(RgnHandle, CGContextRef) {}

// Answers only the control kind. A null buffer asks for the size alone; a buffer of another size
// gets errDataSizeMismatch. In both cases *outSize is already set, and DispatchData relies on that
// to report the size needed.
OSStatus TView::GetData(OSType tag, ControlPartCode, Size size, Size* outSize, void* buffer) {
    if (tag != kControlKindTag) return eventNotHandledErr;
    ControlKind kind = GetKind();
    *outSize = sizeof kind;
    if (!buffer) return noErr;
    if (size != Size(sizeof kind)) return errDataSizeMismatch;
    std::memcpy(buffer, &kind, sizeof kind);
    return noErr;
}

OSStatus TView::GetRegion(ControlPartCode, RgnHandle) { return eventNotHandledErr; }

OSStatus TView::HiliteChanged(ControlPartCode, ControlPartCode, RgnHandle) { return eventNotHandledErr; }

// DispatchControl reports this part with noErr, so a view that does not override it counts as not
// hit anywhere.
ControlPartCode TView::HitTest(const CGPoint&) { return kControlNoPart; }

OSStatus TView::Initialize(TCarbonEvent&) { return noErr; }

OSStatus TView::SetData(OSType, ControlPartCode, Size, const void*) { return eventNotHandledErr; }

OSStatus TView::SetFocusPart(ControlPartCode, RgnHandle, Boolean, ControlPartCode*) { return eventNotHandledErr; }

OSStatus TView::TextInput(TCarbonEvent&) { return eventNotHandledErr; }

OSStatus TView::TitleChanged() { return eventNotHandledErr; }

OSStatus TView::Track(TCarbonEvent&, ControlPartCode*) { return eventNotHandledErr; }

OSStatus TView::ValueChanged() { return eventNotHandledErr; }

OSStatus TView::GetSizeConstraints(HISize*, HISize*) { return eventNotHandledErr; }

OSStatus TView::GetOptimalSize(HISize*, float*) { return eventNotHandledErr; }

bool TView::DragEnter(DragRef) { return false; }

bool TView::DragWithin(DragRef) { return false; }

bool TView::DragLeave(DragRef) { return false; }

OSStatus TView::DragReceive(DragRef) { return dragNotAcceptedErr; }

OSStatus TView::ProcessCommand(const HICommand&) { return eventNotHandledErr; }

OSStatus TView::UpdateCommandStatus(const HICommand&) { return eventNotHandledErr; }

// Widens the handler already installed instead of adding a second one. Unknown values answer
// noErr, so a subclass can call this first and then deal with interfaces of its own.
OSStatus TView::ActivateInterface(Interface interface) {
    switch (interface) {
    case kDragAndDrop:
        return fHandler.AddTypes(std::size(kDragEvents), kDragEvents);
    case kKeyboardFocus:
        return fHandler.AddTypes(std::size(kFocusEvents), kFocusEvents);
    default:
        return noErr;
    }
}

void TView::PrintDebugInfo() {}

// The factory travels as the class's user data and comes back to ObjectEventHandler with the
// construct event.
OSStatus TView::RegisterSubclass(CFStringRef classID, TViewConstructProc constructProc) {
    HIObjectClassRef classRef = nullptr;
    return HIObjectRegisterSubclass(classID, kHIViewClassID, 0, ObjectEventHandler, std::size(kObjectEvents),
                                    kObjectEvents, reinterpret_cast<void*>(constructProc), &classRef);
}

EventRef TView::CreateInitializationEvent() {
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectInitialize, GetCurrentEventTime(),
                    kEventAttributeNone, &event) != noErr)
        return nullptr;
    return event;
}

// The meaning of userData depends on the event: for construct it is the factory given at
// registration, since no object exists yet; for initialize and destruct it is the object that
// Construct stored. Mixing up the two casts would call or delete the wrong thing.
OSStatus TView::ObjectEventHandler(EventHandlerCallRef callRef, EventRef eventRef, void* userData) {
    TCarbonEvent event(eventRef);
    if (event.GetClass() != kEventClassHIObject) return eventNotHandledErr;
    switch (event.GetKind()) {
    case kEventHIObjectConstruct:
        return Construct(reinterpret_cast<TViewConstructProc>(userData), event);
    case kEventHIObjectInitialize:
        return InitializeObject(static_cast<TView*>(userData), callRef, event);
    case kEventHIObjectDestruct:
        // The object owns no reference to its view; it ends here, as part of the view's
        // destruction, and must not be deleted elsewhere.
        delete static_cast<TView*>(userData);
        return eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

OSStatus TView::ViewEventHandler(EventHandlerCallRef callRef, EventRef eventRef) {
    TCarbonEvent event(eventRef);
    return HandleEvent(callRef, event);
}

OSStatus TView::HandleEvent(EventHandlerCallRef callRef, TCarbonEvent& event) {
    // What was reached before an operation threw is the answer.
    OSStatus status = eventNotHandledErr;
    // Exceptions must not cross into the toolbox that called the handler. Because helpers write
    // status as they go, the answer depends on how far they came: if ProcessCommand throws, status
    // still holds the noErr from reading the command, and the event counts as handled; if Draw
    // throws, it is still eventNotHandledErr.
    try {
        return Dispatch(callRef, event, status);
    } catch (...) {
        return status;
    }
}

// Every helper gets the same status by reference and must assign it before returning, or a later
// throw would be answered with an outdated value.
OSStatus TView::Dispatch(EventHandlerCallRef callRef, TCarbonEvent& event, OSStatus& status) {
    switch (event.GetClass()) {
    case kEventClassCommand:
        return DispatchCommand(event, status);
    case kEventClassControl:
        return DispatchControl(callRef, event, status);
    case kEventClassTextInput:
        if (event.GetKind() != kEventTextInputUnicodeForKeyEvent) return eventNotHandledErr;
        return status = TextInput(event);
    default:
        return eventNotHandledErr;
    }
}

OSStatus TView::DispatchCommand(TCarbonEvent& event, OSStatus& status) {
    HICommand command{};
    // Without a readable command nothing is called, and the read error itself is the answer.
    status = event.GetParameter(kEventParamDirectObject, &command);
    if (status != noErr) return status;
    switch (event.GetKind()) {
    case kEventCommandProcess:
        return status = ProcessCommand(command);
    case kEventCommandUpdateStatus:
        return status = UpdateCommandStatus(command);
    default:
        return status = eventNotHandledErr;
    }
}

OSStatus TView::DispatchControl(EventHandlerCallRef, TCarbonEvent& event, OSStatus& status) {
    switch (UInt32 kind = event.GetKind()) {
    case kEventControlInitialize:
        // GetBehaviors is virtual, so the bits of the subclass are what the platform learns here.
        event.SetParameter(kEventParamControlFeatures, UInt32(GetBehaviors()));
        return status = noErr;
    case kEventControlDraw: {
        RgnHandle region = nullptr;
        CGContextRef context = nullptr;
        // Read errors are ignored here and in most cases below; the initial values then serve as
        // defaults, so an operation may be given a null region or context.
        event.GetParameter(kEventParamRgnHandle, &region);
        event.GetParameter(kEventParamCGContextRef, typeCGContextRef, sizeof context, &context);
        Draw(region, context);
        // Claims the event even for the empty default Draw, so the system view's drawing is not
        // reached.
        return status = noErr;
    }
    case kEventControlHitTest: {
        CGPoint point{};
        event.GetParameter(kEventParamMouseLocation, &point);
        ControlPartCode part = HitTest(point);
        event.SetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return status = noErr;
    }
    case kEventControlGetPartRegion: {
        ControlPartCode part = kControlNoPart;
        RgnHandle region = nullptr;
        event.GetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        event.GetParameter(kEventParamControlRegion, &region);
        return status = GetRegion(part, region);
    }
    case kEventControlGetData:
    case kEventControlSetData:
        return DispatchData(event, kind == kEventControlGetData, status);
    case kEventControlGetOptimalBounds:
        return DispatchOptimalSize(event, status);
    case kEventControlBoundsChanged: {
        UInt32 attributes = 0;
        CGRect previous{}, current{};
        RgnHandle invalid = nullptr;
        event.GetParameter(kEventParamAttributes, &attributes);
        event.GetParameter(kEventParamOriginalBounds, &previous);
        event.GetParameter(kEventParamCurrentBounds, &current);
        event.GetParameter(kEventParamControlInvalRgn, &invalid);
        return status = BoundsChanged(attributes, previous, current, invalid);
    }
    case kEventControlTrack: {
        ControlPartCode part = kControlNoPart;
        status = Track(event, &part);
        // The part is written back only on success; with any other status the event goes on
        // unchanged.
        if (status == noErr) event.SetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return status;
    }
    case kEventControlGetSizeConstraints: {
        HISize minSize{}, maxSize{};
        status = GetSizeConstraints(&minSize, &maxSize);
        // The sizes start at zero and are meaningful only when the subclass answered noErr.
        if (status == noErr) {
            event.SetParameter(kEventParamMinimumSize, minSize);
            event.SetParameter(kEventParamMaximumSize, maxSize);
        }
        return status;
    }
    case kEventControlHit: {
        ControlPartCode part = kControlNoPart;
        UInt32 modifiers = 0;
        event.GetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        event.GetParameter(kEventParamKeyModifiers, &modifiers);
        return status = ControlHit(part, modifiers);
    }
    case kEventControlDragEnter:
    case kEventControlDragWithin:
    case kEventControlDragLeave:
    case kEventControlDragReceive:
        return DispatchDrag(event, status);
    case kEventControlSetFocusPart:
        return DispatchFocus(event, status);
    default:
        return DispatchStateChange(kind, event, status);
    }
}

// Calls the operation for a change of state and notes which auto-invalidate flag belongs to it.
// Activation and deactivation share one operation and one flag; the operation can tell them apart
// with IsActive.
OSStatus TView::DispatchStateChange(UInt32 kind, TCarbonEvent& event, OSStatus& status) {
    UInt32 flag = 0;
    switch (kind) {
    case kEventControlHiliteChanged: {
        ControlPartCode previous = kControlNoPart, current = kControlNoPart;
        RgnHandle invalid = nullptr;
        event.GetParameter(kEventParamControlPreviousPart, typeControlPartCode, sizeof previous, &previous);
        event.GetParameter(kEventParamControlCurrentPart, typeControlPartCode, sizeof current, &current);
        event.GetParameter(kEventParamControlInvalRgn, &invalid);
        status = HiliteChanged(previous, current, invalid);
        flag = kAutoInvalidateOnHilite;
        break;
    }
    case kEventControlActivate:
    case kEventControlDeactivate:
        status = ActiveStateChanged();
        flag = kAutoInvalidateOnActivate;
        break;
    case kEventControlValueFieldChanged:
        status = ValueChanged();
        flag = kAutoInvalidateOnValueChange;
        break;
    case kEventControlTitleChanged:
        status = TitleChanged();
        flag = kAutoInvalidateOnTitleChange;
        break;
    case kEventControlEnabledStateChanged:
        status = EnabledStateChanged();
        flag = kAutoInvalidateOnEnable;
        break;
    default:
        return eventNotHandledErr;
    }
    // The redraw does not depend on status: a subclass can set a flag and leave the operation at
    // its default, which answers eventNotHandledErr, and is still redrawn. If the operation
    // throws, this line is not reached.
    if (fAutoInvalidateFlags & flag) Invalidate();
    return status;
}

OSStatus TView::DispatchData(TCarbonEvent& event, bool get, OSStatus& status) {
    ControlPartCode part = kControlNoPart;
    OSType tag = 0;
    void* buffer = nullptr;
    SInt32 size = 0;
    event.GetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    event.GetParameter(kEventParamControlDataTag, typeEnumerated, sizeof tag, &tag);
    event.GetParameter(kEventParamControlDataBuffer, typePointer, sizeof buffer, &buffer);
    event.GetParameter(kEventParamControlDataBufferSize, typeSInt32, sizeof size, &size);
    // Setting needs no answer beyond the status; only a get writes a size back.
    if (!get) return status = SetData(tag, part, size, buffer);
    Size outSize = 0;
    status = GetData(tag, part, size, &outSize, buffer);
    // A buffer of the wrong size learns the size it needs.
    if (status == noErr || status == errDataSizeMismatch) {
        // The parameter is typed as a 32-bit integer, while Size is a long, so the value is
        // converted to match the size passed. Asking for the control kind with a 4-byte buffer
        // fails but reports 8, its two four-byte codes.
        SInt32 reported = SInt32(outSize);
        event.SetParameter(kEventParamControlDataBufferSize, typeSInt32, sizeof reported, &reported);
    }
    return status;
}

// Turns the wanted size into a rectangle at the control's present top left corner. Fractions are
// cut off: at left 20 and top 10, a size of 100.7 by 30 gives right 120 and bottom 40. A subclass
// that answers an error leaves the event without bounds.
OSStatus TView::DispatchOptimalSize(TCarbonEvent& event, OSStatus& status) {
    HISize size{};
    float baseline = 0;
    status = GetOptimalSize(&size, &baseline);
    if (status != noErr) return status;
    Rect bounds{};
    GetControlBounds(fView, &bounds);
    bounds.bottom = SInt16(bounds.top + SInt16(size.height));
    bounds.right = SInt16(bounds.left + SInt16(size.width));
    SInt16 base = SInt16(baseline);
    event.SetParameter(kEventParamControlOptimalBounds, bounds);
    event.SetParameter(kEventParamControlOptimalBaselineOffset, typeSInt16, sizeof base, &base);
    return status;
}

OSStatus TView::DispatchDrag(TCarbonEvent& event, OSStatus& status) {
    DragRef drag = nullptr;
    event.GetParameter(kEventParamDragRef, &drag);
    switch (event.GetKind()) {
    case kEventControlDragEnter:
        // A refusal leaves the would-accept parameter unset, and the platform then treats the view
        // as no target for this drag.
        if (!DragEnter(drag)) return status = eventNotHandledErr;
        return status = event.SetParameter(kEventParamControlWouldAcceptDrop, Boolean(true));
    case kEventControlDragWithin:
        // The bool results of DragWithin and DragLeave are not used; both events always count as
        // handled unless the operation throws.
        DragWithin(drag);
        return status = noErr;
    case kEventControlDragLeave:
        DragLeave(drag);
        return status = noErr;
    default:
        return status = DragReceive(drag);
    }
}

OSStatus TView::DispatchFocus(TCarbonEvent& event, OSStatus& status) {
    ControlPartCode part = kControlNoPart;
    status = event.GetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    if (status != noErr) return status;
    RgnHandle invalid = nullptr;
    Boolean everything = false;
    event.GetParameter(kEventParamControlInvalRgn, &invalid);
    event.GetParameter(kEventParamControlFocusEverything, &everything);
    // Starts as the requested part, so SetFocusPart has to write it only when the focus ends up
    // elsewhere.
    ControlPartCode actual = part;
    status = SetFocusPart(part, invalid, everything, &actual);
    if (status == noErr) event.SetParameter(kEventParamControlPart, typeControlPartCode, sizeof actual, &actual);
    return status;
}

// Position and size in the superview's coordinates, whereas Bounds gives the view's own; both stay
// all zero if the platform call fails.
HIRect TView::Frame() const {
    HIRect frame{};
    HIViewGetFrame(fView, &frame);
    return frame;
}

OSStatus TView::SetFrame(const HIRect& frame) { return HIViewSetFrame(fView, &frame); }

HIRect TView::Bounds() const {
    HIRect bounds{};
    HIViewGetBounds(fView, &bounds);
    return bounds;
}

OSStatus TView::Show() { return HIViewSetVisible(fView, true); }

OSStatus TView::Hide() { return HIViewSetVisible(fView, false); }

EventTargetRef TView::GetEventTarget() const { return HIObjectGetEventTarget(fView); }

ControlPartCode TView::GetHilite() const { return GetControlHilite(fView); }

SInt32 TView::GetValue() const { return GetControl32BitValue(fView); }

void TView::SetValue(SInt32 value) { SetControl32BitValue(fView, value); }

SInt32 TView::GetMaximum() const { return GetControl32BitMaximum(fView); }

WindowRef TView::GetOwner() const { return GetControlOwner(fView); }

void TView::Hilite(ControlPartCode part) { HiliteControl(fView, part); }

OSStatus TView::Invalidate() { return HIViewSetNeedsDisplay(fView, true); }

bool TView::IsVisible() const { return IsControlVisible(fView); }

bool TView::IsEnabled() const { return IsControlEnabled(fView); }

bool TView::IsActive() const { return IsControlActive(fView); }

// Clearing wins over setting when a bit is in both: with flags 1, set 10 and clear 2, the result
// is (1 | 10) & ~2 = 9.
void TView::ChangeAutoInvalidateFlags(UInt32 set, UInt32 clear) {
    fAutoInvalidateFlags = (fAutoInvalidateFlags | set) & ~clear;
}
