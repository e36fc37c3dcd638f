// The base of the platform's standard views: a registered subclass of the
// system view class whose control events arrive as virtual operations of one
// object per view. The object is made by the class's construct event and
// deleted by its destruct event, so it lives exactly as long as its view.
// A state change (value, title, hilite, activation, enabling) redraws the
// view; drawing, hit tests and clicks are the subclass's.
//
// Views are drawn active while they and their superviews are active and
// enabled, greyed (inactive) otherwise, pressed while a part is hilited.
// Main thread only.
#pragma once

#include "carbon/hiview/HIView.h"
#include "carbon/views/HIThemeControls.h"

#include <vector>

class StandardView {
public:
    using Factory = StandardView* (*)(HIViewRef view);

    explicit StandardView(HIViewRef view);
    virtual ~StandardView();
    StandardView(const StandardView&) = delete;
    StandardView& operator=(const StandardView&) = delete;

    HIViewRef View() const { return fView; }

    // Registers the class (once per process; later calls answer noErr) with
    // the events every standard view hears and the extra ones given.
    static OSStatus Register(CFStringRef classID, Factory factory, const std::vector<EventTypeSpec>& extra = {});
    // Makes a view of the registered class, kind as given, in the window's
    // content view (when a window is given) at the bounds (the window's local
    // coordinates), visible. The new view is the caller's to keep only while
    // in its window (its creation reference stays with it).
    static OSStatus Create(CFStringRef classID, ControlKind kind, WindowRef window, const Rect* bounds,
                           HIViewRef* outView);
    // The object behind a view of a standard class, else null.
    static StandardView* Of(HIViewRef view, CFStringRef classID);

protected:
    // What the view can do ('cftr'); the base answers data access.
    virtual UInt32 Features() const;
    virtual void Draw(CGContextRef context, CGRect bounds);
    // The part under a point of the view's bounds; the base: none.
    virtual ControlPartCode HitTest(CGPoint where);
    // The part was clicked (the button came up over it).
    virtual OSStatus Hit(ControlPartCode part, UInt32 modifiers);
    // Only for views with kControlHandlesTracking.
    virtual OSStatus Track(EventRef event, ControlPartCode* outPart);
    virtual OSStatus GetData(ControlPartCode part, ResType tag, Size size, void* buffer, Size* outSize);
    virtual OSStatus SetData(ControlPartCode part, ResType tag, Size size, const void* data);
    // The base: a view that takes the focus from the keyboard only takes it
    // when everything may have it; others leave the answer to the system.
    virtual OSStatus SetFocusPart(ControlPartCode part, Boolean focusEverything, ControlPartCode* outActual);
    // Buttons, check boxes and the like: a stop of Tab, never of the
    // program's own focus moves.
    virtual bool TakesFocusFromKeyboardOnly() const { return false; }
    virtual OSStatus TextInput(EventRef event);
    virtual void ValueChanged();
    virtual void BoundsChanged();
    virtual void AddedSubview(HIViewRef subview);
    virtual void RemovingSubview(HIViewRef subview);
    virtual void ActiveStateChanged();
    // Any event of the extra ones given at registration.
    virtual OSStatus OtherEvent(EventHandlerCallRef callRef, EventRef event);

    void Invalidate() const;
    CGRect Bounds() const;
    // Active or inactive as the view's state says; pressed while hilited.
    ThemeDrawState DrawState() const;
    bool IsActiveAndEnabled() const;
    // The view's title, a new reference.
    CFStringRef CopyTitle() const;
    // One line of text in the theme font, vertically centred in the box.
    static void DrawLabel(CGContextRef context, CFStringRef text, CGRect box, ThemeFontID font, ThemeDrawState state,
                          HIThemeTextHorizontalFlush flush = kHIThemeTextHorizontalFlushLeft,
                          HIThemeTextTruncation truncation = kHIThemeTextTruncationEnd);
    // A mark of the given kind (check box, radio button) showing the view's
    // value, with its title beside it.
    void DrawMarkAndTitle(CGContextRef context, CGRect bounds, ThemeButtonKind kind) const;
    // The font asked for by the view's style ('font'), as a theme font;
    // fallback when the style names none.
    ThemeFontID StyleFont(ThemeFontID fallback) const;

private:
    static OSStatus ObjectHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
    OSStatus HandleEvent(EventHandlerCallRef callRef, EventRef event);
    OSStatus HandleData(EventRef event, bool set);

    HIViewRef fView;
};
