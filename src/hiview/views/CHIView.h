// The handle through which the program touches a system view: one retained
// view reference (possibly null) with typed operations that turn failing
// platform statuses into LException. Predicates never throw.
#pragma once

#include "carbon/drawing/Appearance.h"
#include "src/foundation/text/TCFString.h"
#include "src/hiview/views/THIViewID.h"

class TViewPlus;

class CHIView {
public:
    static const CHIView Null;

    CHIView() = default;
    // Retains the view.
    CHIView(HIViewRef view);
    CHIView(const CHIView& other);
    CHIView& operator=(const CHIView& other);
    ~CHIView();

    HIViewRef Get() const { return fView; }
    operator HIViewRef() const { return fView; }
    bool IsNull() const { return fView == nullptr; }
    friend bool operator==(const CHIView& a, const CHIView& b) { return a.fView == b.fView; }

    // --- Finding views
    // Throws when the window has none.
    static CHIView FindContentView(WindowRef window);
    static CHIView GetRootView(WindowRef window);
    // At any depth below this view; without mustExist a miss is a null handle.
    CHIView FindSubviewByID(const ControlID& id, bool mustExist) const;
    CHIView FindSubviewByID(OSType signature, SInt32 number, bool mustExist) const;
    // Among the direct subviews only; a miss with mustExist throws -30584.
    CHIView FindSubviewByIDFlat(const THIViewID& id, bool mustExist) const;
    CHIView FindSibling(const ControlID& id, bool mustExist) const;
    CHIView GetSuperview() const;
    CHIView GetFirstSubview() const;
    CHIView GetNextView() const;

    // --- Frame and layout
    HIRect Frame() const;
    HIRect Bounds() const;
    void SetFrame(const HIRect& frame);
    void MoveBy(CGFloat dx, CGFloat dy);
    // Moves each edge by the offset given for it: positive top and left
    // shrink the view from those sides, positive bottom and right grow it.
    void ResizeFrame(const Rect& edges);
    void FitToEnclosure(bool horizontally, bool vertically);
    // growFlags -1: the same flags as bindFlags.
    void Bind(SInt32 bindFlags, SInt32 growFlags = -1, const CHIView& anchor = Null) const;
    // The part of the bounds no ancestor clips, in this view's coordinates;
    // empty when an ancestor is hidden or the view is in no window.
    HIRect GetVisibleBounds() const;
    void AddSubview(const CHIView& subview);
    void RemoveFromSuperview();
    void SetZOrder(HIViewZOrderOp operation, const CHIView& other = Null);

    // --- Visibility and state
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    void SetVisible(bool visible);
    bool IsVisible() const;
    // Shown, and not wholly outside its superview's bounds (one level only);
    // the content view follows its window.
    bool ReallyVisible() const;
    void Enable() { SetEnabled(true); }
    void Disable() { SetEnabled(false); }
    void SetEnabled(bool enabled);
    bool IsEnabled() const;
    OSStatus Activate() { return SetActive(true); }
    OSStatus Deactivate() { return SetActive(false); }
    OSStatus SetActive(bool active);
    bool IsActive() const;
    void Hilite(ControlPartCode part);
    void Invalidate();
    // Invalidates and lets the window redraw at once.
    void Display();

    // --- Values
    SInt32 GetValue() const;
    SInt32 GetMaximum() const;
    void SetMinimum(SInt32 minimum);
    void SetMaximum(SInt32 maximum);
    // With uncheckPopupItem, a pop-up button's current item loses its mark
    // first.
    void SetValue(SInt32 value, bool uncheckPopupItem = false);

    // --- Text
    void SetTitle(const TCFString& title);
    TCFString GetTitle() const;
    void SetEditText(const TCFString& text);
    TCFString GetEditText() const;
    void SetStaticText(const TCFString& text);
    TCFString GetStaticText() const;
    // Edit text, static text or title, by the view's kind.
    void SetDescriptor(const TCFString& text);
    TCFString GetDescriptor() const;
    void Truncate(TruncCode truncation);
    void SetDataAsCFString(OSType tag, const TCFString& text, bool invalidate = true,
                           ControlPartCode part = kControlNoPart);
    TCFString GetDataAsCFString(OSType tag, ControlPartCode part = kControlNoPart) const;

    // --- Control data and kind
    // With error, the status is stored there instead of being thrown.
    void GetData(OSType tag, ControlPartCode part, Size size, Size* actualSize, void* buffer,
                 OSStatus* error = nullptr) const;
    void SetData(OSType tag, ControlPartCode part, Size size, const void* buffer);
    ControlKind GetControlKind() const;
    THIViewID GetHIViewID() const;
    void SetHIViewID(const ControlID& id);
    UInt32 GetFeatures() const;
    void SetControlButtonContentInfo(const ControlButtonContentInfo& info, ControlPartCode part = kControlNoPart);

    // --- Window and owner
    WindowRef GetOwner() const;
    CGrafPtr GetMacPort() const;
    bool OwnerIsCompositing() const;
    bool OwnerIsSheet() const;
    EventTargetRef GetEventTarget() const;
    void SimulateClick(UInt32 modifiers);
    // A picture of the view as it draws now; the caller releases it. frame,
    // when given, receives the picture's frame.
    CGImageRef CreateOffscreenImage(HIRect* frame = nullptr, OptionBits options = 0) const;

    // --- Attachments and view objects
    // Whether a click on the view means something to it.
    bool GetWantsClicks() const;
    void SetTooltips(const TCFString& shortText, const TCFString& longText);
    TViewPlus* GetTViewPlus(bool mustExist) const;
    CGPoint GetViewMouse() const;

private:
    HIViewRef fView = nullptr;
};
