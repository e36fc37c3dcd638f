// The object behind every view of a registered view class. The view's
// control, command and text-input events arrive here as virtual operations;
// the object lives exactly as long as its view (the view's destruct event
// deletes it).
#pragma once

#include "src/hiview/events/TCarbonEvent.h"
#include "src/hiview/events/TEventHandler.h"

class TView;

// Makes the object of a class on a new view and answers it in *object.
using TViewConstructProc = OSStatus (*)(HIViewRef view, TView** object);

class TView {
public:
    // Optional event groups a view turns on from its initialisation.
    using Interface = UInt32;
    static constexpr Interface kDragAndDrop = 1;
    static constexpr Interface kKeyboardFocus = 2;

    // What the view asks to be redrawn after; subclasses set them.
    enum : UInt32 {
        kAutoInvalidateOnActivate = 1,
        kAutoInvalidateOnHilite = 2,
        kAutoInvalidateOnEnable = 4,
        kAutoInvalidateOnValueChange = 8,
        kAutoInvalidateOnTitleChange = 16,
    };

    explicit TView(HIViewRef view);
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;
    virtual ~TView();

    virtual ControlKind GetKind() = 0;
    virtual UInt32 GetBehaviors();
    virtual OSStatus ActiveStateChanged();
    virtual OSStatus BoundsChanged(UInt32 attributes, const CGRect& startFrame, const CGRect& currentFrame,
                                   RgnHandle invalRgn);
    virtual OSStatus ControlHit(ControlPartCode part, UInt32 modifiers);
    virtual OSStatus EnabledStateChanged();
    virtual void Draw(RgnHandle region, CGContextRef context);
    virtual OSStatus GetData(OSType tag, ControlPartCode part, Size size, Size* outSize, void* buffer);
    virtual OSStatus GetRegion(ControlPartCode part, RgnHandle region);
    virtual OSStatus HiliteChanged(ControlPartCode previousPart, ControlPartCode currentPart, RgnHandle invalRgn);
    virtual ControlPartCode HitTest(const CGPoint& point);
    virtual OSStatus Initialize(TCarbonEvent& event);
    virtual OSStatus SetData(OSType tag, ControlPartCode part, Size size, const void* buffer);
    virtual OSStatus SetFocusPart(ControlPartCode part, RgnHandle invalRgn, Boolean focusEverything,
                                  ControlPartCode* actualPart);
    virtual OSStatus TextInput(TCarbonEvent& event);
    virtual OSStatus TitleChanged();
    virtual OSStatus Track(TCarbonEvent& event, ControlPartCode* part);
    virtual OSStatus ValueChanged();
    virtual OSStatus GetSizeConstraints(HISize* minSize, HISize* maxSize);
    virtual OSStatus GetOptimalSize(HISize* size, float* baseline);
    virtual bool DragEnter(DragRef drag);
    virtual bool DragWithin(DragRef drag);
    virtual bool DragLeave(DragRef drag);
    virtual OSStatus DragReceive(DragRef drag);
    virtual OSStatus ProcessCommand(const HICommand& command);
    virtual OSStatus UpdateCommandStatus(const HICommand& command);
    virtual OSStatus ActivateInterface(Interface interface);
    virtual void PrintDebugInfo();

    // The class id's registration as a subclass of the system view. A class
    // registered already answers the platform's error, which callers ignore.
    static OSStatus RegisterSubclass(CFStringRef classID, TViewConstructProc constructProc);
    // A new initialisation event, or null; the caller releases it.
    static EventRef CreateInitializationEvent();

    OSStatus HandleEvent(EventHandlerCallRef callRef, TCarbonEvent& event);

    HIViewRef GetViewRef() const { return fView; }
    HIRect Frame() const;
    OSStatus SetFrame(const HIRect& frame);
    HIRect Bounds() const;
    OSStatus Show();
    OSStatus Hide();
    EventTargetRef GetEventTarget() const;
    ControlPartCode GetHilite() const;
    SInt32 GetValue() const;
    void SetValue(SInt32 value);
    SInt32 GetMaximum() const;
    WindowRef GetOwner() const;
    void Hilite(ControlPartCode part);
    OSStatus Invalidate();
    bool IsVisible() const;
    bool IsEnabled() const;
    bool IsActive() const;

    void ChangeAutoInvalidateFlags(UInt32 set, UInt32 clear);
    UInt32 GetAutoInvalidateFlags() const { return fAutoInvalidateFlags; }

protected:
    static OSStatus ObjectEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
    OSStatus ViewEventHandler(EventHandlerCallRef callRef, EventRef event);

private:
    OSStatus Dispatch(EventHandlerCallRef callRef, TCarbonEvent& event, OSStatus& status);
    OSStatus DispatchCommand(TCarbonEvent& event, OSStatus& status);
    OSStatus DispatchControl(EventHandlerCallRef callRef, TCarbonEvent& event, OSStatus& status);
    OSStatus DispatchDrag(TCarbonEvent& event, OSStatus& status);
    OSStatus DispatchData(TCarbonEvent& event, bool get, OSStatus& status);
    OSStatus DispatchFocus(TCarbonEvent& event, OSStatus& status);
    OSStatus DispatchOptimalSize(TCarbonEvent& event, OSStatus& status);
    OSStatus DispatchStateChange(UInt32 kind, TCarbonEvent& event, OSStatus& status);

    HIViewRef fView;
    TEventHandler<TView> fHandler;
    UInt32 fAutoInvalidateFlags = 0;
};
