/*
 * Connects toolbox view classes to C++ objects: registers a class, creates its views and turns
 * their events into virtual calls. Register stores a factory as the class's user data; the
 * construct event uses it to make the object, which then takes the factory's place as user data
 * for later events until the destruct event deletes it. HandleEvent unpacks the parameters, calls
 * the matching virtual method and packs the answer. The defaults mostly decline, so a subclass
 * overrides just what it needs. The drawing helpers at the end read the control's state, title and
 * font for subclasses.
 */
#include "carbon/views/StandardView.h"

#include "base/MacErrors.h"
#include "carbon/hiview/ViewRecord.h"

#include <cstring>

namespace {

// The events that each class registers for. A subclass adds its own through Register; those
// outside the control and text classes, and control events without a case in HandleEvent, reach it
// in OtherEvent.
constexpr EventTypeSpec kViewEvents[] = {
    {kEventClassControl, kEventControlInitialize},
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlHitTest},
    {kEventClassControl, kEventControlHit},
    {kEventClassControl, kEventControlTrack},
    {kEventClassControl, kEventControlGetData},
    {kEventClassControl, kEventControlSetData},
    {kEventClassControl, kEventControlSetFocusPart},
    {kEventClassControl, kEventControlValueFieldChanged},
    {kEventClassControl, kEventControlTitleChanged},
    {kEventClassControl, kEventControlHiliteChanged},
    {kEventClassControl, kEventControlActivate},
    {kEventClassControl, kEventControlDeactivate},
    {kEventClassControl, kEventControlEnabledStateChanged},
    {kEventClassControl, kEventControlBoundsChanged},
    {kEventClassControl, kEventControlAddedSubControl},
    {kEventClassControl, kEventControlRemovingSubControl},
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
};

// The buffer size of a data event travels as a 32-bit or a full-width
// integer, as the sender chose; the answer goes back the same way.
struct SizeParameter {
    // The type as it was sent, kept for the answer.
    EventParamType type = typeSInt32;
    // Stays 0 when no size could be read; WriteSize then answers in 32 bits.
    ByteCount width = 0;
    Size value = 0;
};

// Reads into eight raw bytes, enough for either width, and lets the width that came back decide
// how to take them. A width that matches neither leaves the value at 0.
SizeParameter ReadSize(EventRef event) {
    SizeParameter p;
    UInt8 raw[8] = {};
    if (GetEventParameter(event, kEventParamControlDataBufferSize, typeWildCard, &p.type, sizeof raw, &p.width, raw) !=
        noErr)
        return p;
    if (p.width == sizeof(SInt32)) {
        // Copied and not cast, since a byte array need not be aligned for an integer.
        SInt32 v;
        std::memcpy(&v, raw, sizeof v);
        p.value = v;
    } else if (p.width == sizeof(Size)) {
        std::memcpy(&p.value, raw, sizeof p.value);
    }
    return p;
}

void WriteSize(EventRef event, const SizeParameter& p, Size value) {
    if (p.width == sizeof(Size)) {
        SetEventParameter(event, kEventParamControlDataBufferSize, p.type, sizeof value, &value);
    } else {
        SInt32 v = SInt32(value);
        // The wild card only serves for asking and names no real type, so it is not stored with
        // the answer.
        SetEventParameter(event, kEventParamControlDataBufferSize, p.type == typeWildCard ? typeSInt32 : p.type,
                          sizeof v, &v);
    }
}

// Turns the control font constants into theme fonts; any other font number gets the caller's
// fallback.
ThemeFontID ThemeFontOfStyle(SInt16 font, ThemeFontID fallback) {
    switch (font) {
    case kControlFontBigSystemFont:
        return kThemeSystemFont;
    case kControlFontSmallSystemFont:
        return kThemeSmallSystemFont;
    case kControlFontSmallBoldSystemFont:
        return kThemeSmallEmphasizedSystemFont;
    case kControlFontViewSystemFont:
        return kThemeViewsFont;
    default:
        return fallback;
    }
}

} // namespace

StandardView::StandardView(HIViewRef view) : fView(view) {}

StandardView::~StandardView() = default;

OSStatus StandardView::Register(CFStringRef classID, Factory factory, const std::vector<EventTypeSpec>& extra) {
    std::vector<EventTypeSpec> events(std::begin(kViewEvents), std::end(kViewEvents));
    events.insert(events.end(), extra.begin(), extra.end());
    // The factory travels as the class's user data and comes back to ObjectHandler with the
    // construct event.
    OSStatus status = HIObjectRegisterSubclass(classID, kHIViewClassID, 0, ObjectHandler, UInt32(events.size()),
                                               events.data(), reinterpret_cast<void*>(factory), nullptr);
    // The creation functions register before each view they make, so from the second time on the
    // class exists already, and that counts as success.
    return status == hiObjectClassExistsErr ? noErr : status;
}

OSStatus StandardView::Create(CFStringRef classID, ControlKind kind, WindowRef window, const Rect* bounds,
                              HIViewRef* outView) {
    // A window needs bounds to place the view in; without a window the bounds may be null, and the
    // frame is then left alone.
    if (!outView || (window && !bounds)) return paramErr;
    *outView = nullptr;
    HIViewRef view = nullptr;
    OSStatus status = HIObjectCreate(classID, nullptr, &view);
    if (status != noErr) return status;
    carbon_internal::SetViewKind(view, kind);
    if (window) {
        HIViewRef root = HIViewGetRoot(window);
        HIViewRef content = nullptr;
        // A window without a content view takes the new view directly under its root.
        if (HIViewFindByID(root, kHIViewWindowContentID, &content) != noErr) content = root;
        status = HIViewAddSubview(content, view);
    }
    if (status == noErr && bounds) {
        // A Rect holds edges and an HIRect an origin and a size: left 10 and right 110 become x 10
        // and width 100.
        HIRect frame = CGRectMake(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top);
        status = HIViewSetFrame(view, &frame);
    }
    if (status != noErr) {
        // The frame may have failed after the view was put into the window, so it is taken out
        // before it is released.
        HIViewRemoveFromSuperview(view);
        CFRelease(view);
        return status;
    }
    // A new HIView starts out hidden.
    HIViewSetVisible(view, true);
    *outView = view;
    return noErr;
}

// The cast gives the pointer stored by the construct event, or null when the view is not of that
// class. Subclasses cast the result further down without a check, so the class ID must be the one
// registered with their own factory.
StandardView* StandardView::Of(HIViewRef view, CFStringRef classID) {
    return static_cast<StandardView*>(HIObjectDynamicCast(view, classID));
}

// The meaning of userData depends on the event: the factory during construction, the object itself
// afterwards. The HIObject events must therefore be dealt with before it is cast to an object.
OSStatus StandardView::ObjectHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
    if (GetEventClass(event) == kEventClassHIObject) {
        switch (GetEventKind(event)) {
        case kEventHIObjectConstruct: {
            HIViewRef view = nullptr;
            OSStatus status = GetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, nullptr,
                                                sizeof view, nullptr, &view);
            if (status != noErr) return status;
            StandardView* object = reinterpret_cast<Factory>(userData)(view);
            if (!object) return memFullErr;
            // The same parameter that brought the view in carries the object back, now as a plain
            // pointer, and the toolbox hands it over as userData from then on.
            return SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof object, &object);
        }
        case kEventHIObjectDestruct:
            delete static_cast<StandardView*>(userData);
            return eventNotHandledErr;
        default:
            return eventNotHandledErr;
        }
    }
    auto* object = static_cast<StandardView*>(userData);
    return object ? object->HandleEvent(callRef, event) : eventNotHandledErr;
}

// Requests return the status of the virtual method or of packing its answer. Notices of a change
// return eventNotHandledErr even after their method has run, so that handlers further along still
// get them.
OSStatus StandardView::HandleEvent(EventHandlerCallRef callRef, EventRef event) {
    if (GetEventClass(event) == kEventClassTextInput) return TextInput(event);
    if (GetEventClass(event) != kEventClassControl) return OtherEvent(callRef, event);
    switch (GetEventKind(event)) {
    case kEventControlInitialize: {
        UInt32 features = Features();
        // The toolbox asks for the features once, while the view is being set up, so Features
        // cannot depend on later state.
        return SetEventParameter(event, kEventParamControlFeatures, typeUInt32, sizeof features, &features);
    }
    case kEventControlDraw: {
        CGContextRef context = nullptr;
        GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr,
                          &context);
        // Without a context nothing is drawn, yet the event still counts as handled.
        if (context) Draw(context, Bounds());
        return noErr;
    }
    case kEventControlHitTest: {
        HIPoint where{};
        GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where);
        ControlPartCode part = HitTest(where);
        return SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    }
    case kEventControlHit: {
        ControlPartCode part = kControlNoPart;
        UInt32 modifiers = 0;
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
        GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
        return Hit(part, modifiers);
    }
    case kEventControlTrack: {
        ControlPartCode part = kControlNoPart;
        OSStatus status = Track(event, &part);
        // The part is reported only when Track took the event; a subclass that declines leaves the
        // event unchanged.
        if (status == noErr) SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return status;
    }
    case kEventControlGetData:
        return HandleData(event, false);
    case kEventControlSetData:
        return HandleData(event, true);
    case kEventControlSetFocusPart: {
        ControlPartCode part = kControlFocusNoPart;
        OSStatus status =
            GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
        if (status != noErr) return status;
        Boolean everything = false;
        GetEventParameter(event, kEventParamControlFocusEverything, typeBoolean, nullptr, sizeof everything, nullptr,
                          &everything);
        // Starts as the part asked for, so an override that does not touch it accepts that part.
        ControlPartCode actual = part;
        status = SetFocusPart(part, everything, &actual);
        if (status == noErr)
            SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof actual, &actual);
        return status;
    }
    case kEventControlValueFieldChanged:
        // The subclass brings its own state up to date before the redraw is asked for.
        ValueChanged();
        Invalidate();
        return eventNotHandledErr;
    case kEventControlActivate:
    case kEventControlDeactivate:
        ActiveStateChanged();
        Invalidate();
        return eventNotHandledErr;
    case kEventControlTitleChanged:
    case kEventControlHiliteChanged:
    case kEventControlEnabledStateChanged:
        Invalidate();
        return eventNotHandledErr;
    case kEventControlBoundsChanged:
        BoundsChanged();
        return eventNotHandledErr;
    case kEventControlAddedSubControl:
    case kEventControlRemovingSubControl: {
        HIViewRef subview = nullptr;
        GetEventParameter(event, kEventParamControlSubControl, typeControlRef, nullptr, sizeof subview, nullptr,
                          &subview);
        // Both notices share the unpacking; one that names no subview is passed over.
        if (subview && GetEventKind(event) == kEventControlAddedSubControl) AddedSubview(subview);
        else if (subview) RemovingSubview(subview);
        return eventNotHandledErr;
    }
    default:
        return OtherEvent(callRef, event);
    }
}

OSStatus StandardView::HandleData(EventRef event, bool set) {
    ControlPartCode part = 0;
    ResType tag = 0;
    void* buffer = nullptr;
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    // The wild card takes the tag, and below it the buffer pointer, under whatever type the sender
    // gave them.
    GetEventParameter(event, kEventParamControlDataTag, typeWildCard, nullptr, sizeof tag, nullptr, &tag);
    GetEventParameter(event, kEventParamControlDataBuffer, typeWildCard, nullptr, sizeof buffer, nullptr, &buffer);
    SizeParameter size = ReadSize(event);
    if (set) return SetData(part, tag, size.value, buffer);
    Size outSize = 0;
    OSStatus status = GetData(part, tag, size.value, buffer, &outSize);
    // The size is written back on a mismatch too, so a caller whose buffer did not fit can learn
    // the size from GetData. Other failures leave the sender's size as it was.
    if (status == noErr || status == errDataSizeMismatch) WriteSize(event, size, outSize);
    return status;
}

// Subclasses add their bits to this value; leaving it out would drop the data access that
// HandleData serves.
UInt32 StandardView::Features() const { return kControlSupportsDataAccess; }

void StandardView::Draw(CGContextRef, CGRect) {}

// A subclass that does not override this reports no part at any point.
ControlPartCode StandardView::HitTest(CGPoint) { return kControlNoPart; }

OSStatus StandardView::Hit(ControlPartCode, UInt32) { return eventNotHandledErr; }

OSStatus StandardView::Track(EventRef, ControlPartCode*) { return eventNotHandledErr; }

OSStatus StandardView::GetData(ControlPartCode, ResType, Size, void*, Size*) { return eventNotHandledErr; }

OSStatus StandardView::SetData(ControlPartCode, ResType, Size, const void*) { return eventNotHandledErr; }

OSStatus StandardView::SetFocusPart(ControlPartCode part, Boolean focusEverything, ControlPartCode* outActual) {
    if (!TakesFocusFromKeyboardOnly()) return eventNotHandledErr;
    // Focus is taken only when a part is asked for and everything may have focus, and is then
    // always answered as part 1. Declining is not an error: the status is still noErr, and the
    // actual part says that nothing was taken.
    bool taken = part != kControlFocusNoPart && focusEverything;
    *outActual = taken ? ControlPartCode(1) : ControlPartCode(kControlFocusNoPart);
    return noErr;
}

OSStatus StandardView::TextInput(EventRef) { return eventNotHandledErr; }

void StandardView::ValueChanged() {}

void StandardView::BoundsChanged() {}

void StandardView::AddedSubview(HIViewRef) {}

void StandardView::RemovingSubview(HIViewRef) {}

void StandardView::ActiveStateChanged() {}

OSStatus StandardView::OtherEvent(EventHandlerCallRef, EventRef) { return eventNotHandledErr; }

void StandardView::Invalidate() const { HIViewSetNeedsDisplay(fView, true); }

CGRect StandardView::Bounds() const {
    // The zero rectangle is what callers get if the view's bounds cannot be read.
    HIRect bounds = CGRectZero;
    HIViewGetBounds(fView, &bounds);
    return bounds;
}

bool StandardView::IsActiveAndEnabled() const {
    return HIViewIsActive(fView, nullptr) && HIViewIsEnabled(fView, nullptr);
}

ThemeDrawState StandardView::DrawState() const {
    // Tested first, so an inactive or disabled view looks inactive even while highlighted.
    if (!IsActiveAndEnabled()) return kThemeStateInactive;
    return IsControlHilited(fView) ? kThemeStatePressed : kThemeStateActive;
}

CFStringRef StandardView::CopyTitle() const {
    CFStringRef title = nullptr;
    // The result is never null and the caller releases it in either case; releasing the constant
    // string does no harm.
    if (CopyControlTitleAsCFString(fView, &title) != noErr || !title) return CFSTR("");
    return title;
}

ThemeFontID StandardView::StyleFont(ThemeFontID fallback) const {
    ControlFontStyleRec style{};
    Size actual = 0;
    if (GetControlData(fView, kControlEntireControl, kControlFontStyleTag, sizeof style, &style, &actual) != noErr)
        return fallback;
    // The font field means something only when its flag is set, so a style that gives just a
    // colour, say, keeps the fallback.
    if (!(style.flags & kControlUseFontMask)) return fallback;
    return ThemeFontOfStyle(style.font, fallback);
}

void StandardView::DrawMarkAndTitle(CGContextRef context, CGRect bounds, ThemeButtonKind kind) const {
    HIThemeButtonDrawInfo info{};
    info.state = DrawState();
    info.kind = kind;
    info.value = ThemeButtonValue(GetControl32BitValue(fView));
    HIRect label;
    // Drawn before the title, because this call also fills in label, the area left for the text
    // beside the mark.
    HIThemeDrawButton(&bounds, &info, context, kHIThemeOrientationNormal, &label);
    CFStringRef title = CopyTitle();
    DrawLabel(context, title, label, kThemeSystemFont, info.state);
    CFRelease(title);
}

void StandardView::DrawLabel(CGContextRef context, CFStringRef text, CGRect box, ThemeFontID font,
                             ThemeDrawState state, HIThemeTextHorizontalFlush flush,
                             HIThemeTextTruncation truncation) {
    // An empty text or a box without area would draw nothing, so the theme is not called.
    if (!text || CFStringGetLength(text) == 0 || box.size.width <= 0 || box.size.height <= 0) return;
    HIThemeTextInfo info{};
    // Text has just two looks here: a pressed button keeps its title in the active one.
    info.state = state == kThemeStateInactive ? kThemeStateInactive : kThemeStateActive;
    info.fontID = font;
    info.horizontalFlushness = flush;
    info.verticalFlushness = kHIThemeTextVerticalFlushCenter;
    info.options = kHIThemeTextBoxOptionStronglyVertical;
    info.truncationPosition = truncation;
    // A text too long for one line is shortened as the caller's truncation says, not wrapped.
    info.truncationMaxLines = 1;
    HIThemeDrawTextBox(text, &box, &info, context, kHIThemeOrientationNormal);
}
