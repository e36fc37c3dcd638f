/*
 * Turns what happens to a pane into Control Manager calls, and the toolbox's answers back into
 * pane calls. The control works in window coordinates, so the setters for value, range and title,
 * like Show and HideSelf, first call Prepare, which outside printing selects the window's port at
 * origin (0, 0). Offset and ChangeSize let the pane's own geometry change first and then reach
 * PlaceMacControl. Draw works in the window's port and leaves other ports to DrawElsewhere. A
 * tracked click on a button part and a simulated hit both end in DoGoodClick.
 */
#include "src/framework/views/CControl.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/system/UApplicationInfo.h"
#include "src/framework/borders/UTCLAppearance.h"
#include "src/framework/views/CEnvirons.h"
#include "src/framework/windows/CWindow.h"

namespace {

constexpr short kControlOutset = 4;
constexpr Byte kTabChar = 9, kReturnChar = 13, kEnterChar = 3;
// The control's part codes end at 128; higher ones are its indicator.
constexpr ControlPartCode kLastButtonPart = 128;
// Help states of the Help Manager.
constexpr short kHelpEnabled = 0, kHelpDisabled = 1, kHelpOn = 2;
// The control's features: it can take the keyboard focus.
constexpr UInt32 kFeatureSupportsFocus = 1 << 2;
// The bit in a font style record's flags that makes its font count; SetFontStyleRec clears it in a
// Japanese run.
constexpr UInt16 kUseFontFlag = 1 << 0;

// A negative inset enlarges: by 4, left 10 and right 90 become 6 and 94.
Rect Grown(Rect r, short by) {
    InsetRect(&r, short(-by), short(-by));
    return r;
}

} // namespace

// Both hooks stay null until SetHIViewPaneLink is called; until then EmbeddingView answers null
// and embedding does nothing.
CControl::HIViewPaneLink CControl::sHIViewPaneLink = {nullptr, nullptr};

// A window that went first took its views' creation references with it;
// the pane's own reference keeps the view until here.
CControl::~CControl() {
    // The handler was installed with this pane as its data, so it must go before the pane does.
    if (fSimulatedHitHandler) RemoveEventHandler(fSimulatedHitHandler);
    if (!fMacControl) return;
    if (!fHoldsView) {
        DisposeControl(fMacControl);
        return;
    }
    // A superview means the control still sits in a view tree and has to be disposed of there. The
    // CFRelease balances the CFRetain in HoldMacView and is due in either case.
    if (HIViewGetSuperview(fMacControl)) DisposeControl(fMacControl);
    CFRelease(fMacControl);
}

void CControl::NewMacControl(ConstStr255Param title, bool visible, short value, short minimum, short maximum,
                             short definition) {
    Rect bounds;
    FrameToWindR(&fFrame, &bounds);
    WindowRef window = fMacPort ? GetWindowFromPort(fMacPort) : nullptr;
    SetPort(fMacPort);
    SetOrigin(0, 0);
    ForceNextPrepare();
    // A null control raises here, so HoldMacView and the subclasses go on with a real one.
    fMacControl = FailNIL(NewControl(window, &bounds, title, visible, value, minimum, maximum, definition, 0));
    HoldMacView();
}

void CControl::HoldMacView() {
    // A scroll bar is no view and no window releases it: the pane disposes
    // of it itself.
    if (!fMacControl || fHoldsView || !HIViewGetSuperview(fMacControl)) return;
    // With this reference fMacControl stays valid even after the window has released its views;
    // fHoldsView tells the destructor to give it back and keeps a second call from retaining
    // twice.
    CFRetain(fMacControl);
    fHoldsView = true;
    static const EventTypeSpec kSimulatedHit = {kEventClassControl, kEventControlSimulateHit};
    // One routine pointer serves all panes; the pane itself travels as the handler's data.
    static EventHandlerUPP handler = NewEventHandlerUPP(&CControl::HandleSimulatedHit);
    InstallEventHandler(GetControlEventTarget(fMacControl), handler, 1, &kSimulatedHit, this, &fSimulatedHitHandler);
}

OSStatus CControl::HandleSimulatedHit(EventHandlerCallRef, EventRef event, void* data) {
    auto* pane = static_cast<CControl*>(data);
    // If the event carries no part, this initial value remains and the range test below turns the
    // event away.
    ControlPartCode part = kControlNoPart;
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    if (part <= kControlNoPart || part > kLastButtonPart) return eventNotHandledErr;
    // An exception must not unwind through the toolbox's event dispatcher, so it ends here.
    try {
        pane->Prepare();
        pane->DoGoodClick(part);
    } catch (...) {
    }
    // Answering "not handled" even after DoGoodClick lets the event go on to the control's other
    // handlers.
    return eventNotHandledErr;
}

// --- Values and title

void CControl::SetValue(short value) {
    Prepare();
    SetControlValue(fMacControl, value);
    BroadcastChange(kValueChanged, &value);
}

short CControl::GetValue() const { return GetControlValue(fMacControl); }

void CControl::SetMaxValue(short maximum) {
    Prepare();
    SetControlMaximum(fMacControl, maximum);
}

short CControl::GetMaxValue() const { return GetControlMaximum(fMacControl); }

void CControl::SetMinValue(short minimum) {
    Prepare();
    SetControlMinimum(fMacControl, minimum);
}

short CControl::GetMinValue() const { return GetControlMinimum(fMacControl); }

void CControl::SetTitle(const TCFString& title) {
    Prepare();
    FailOSErr(SetControlTitleWithCFString(fMacControl, title.StringRef()));
}

TCFString CControl::GetTitle() const {
    CFStringRef title = nullptr;
    FailOSErr(CopyControlTitleAsCFString(fMacControl, &title));
    return title ? TCFString::Adopt(title) : TCFString();
}

void CControl::SetActionProc(ControlActionUPP actionProc) { SetControlAction(fMacControl, actionProc); }

short CControl::GetHelpBalloonState() const {
    // Inactivity is tested first: an inactive control with value 1 answers 1, not 2.
    if (!IsActive()) return kHelpDisabled;
    if (!fMacControl || GetValue() != 0) return kHelpOn;
    return kHelpEnabled;
}

void CControl::SetFontStyleRec(const ControlFontStyleRec& style) {
    if (!fMacControl || !UTCLAppearance::HasAppearance()) Fail(paramErr);
    // The caller's record is const, so the font flag is cleared in a copy.
    ControlFontStyleRec used = style;
    if (AppIsJapanese()) used.flags = SInt16(used.flags & ~kUseFontFlag);
    FailOSErr(SetControlFontStyle(fMacControl, &used));
    Refresh();
}

void CControl::GetFontStyleRec(ControlFontStyleRec* style) const {
    if (!fMacControl || !UTCLAppearance::HasAppearance()) Fail(paramErr);
    FailOSErr(GetControlData(fMacControl, kControlEntireControl, kControlFontStyleTag, sizeof *style, style, nullptr));
}

bool CControl::SupportsKeyboardFocus() const {
    UInt32 features = 0;
    // The order matters: the features are asked for only when there is a control and an Appearance
    // Manager. A failed query counts as no focus.
    return fMacControl && UTCLAppearance::HasAppearance() && GetControlFeatures(fMacControl, &features) == noErr &&
           (features & kFeatureSupportsFocus) != 0;
}

// --- Showing and activation

void CControl::Show() {
    if (IsVisible()) return;
    Prepare();
    ShowControl(fMacControl);
    InvalControlBounds();
    CView::Show();
}

void CControl::Hide() {
    if (!IsVisible()) return;
    HideSelf();
    CView::Hide();
}

void CControl::SuperHide() {
    CView::SuperHide();
    HideSelf();
}

void CControl::HideSelf() {
    Prepare();
    HideControl(fMacControl);
    // HideControl deals with the control's own bounds; this also invalidates the margin of
    // kControlOutset pixels around them.
    InvalControlBounds();
    ForceNextPrepare();
}

void CControl::Activate() {
    if (PeekActive()) return;
    CView::Activate();
    Prepare();
    // Part 0 draws the control as active with nothing pressed; Deactivate uses the inactive part
    // to dim it.
    HiliteControl(fMacControl, kControlNoPart);
    Refresh();
}

void CControl::Deactivate() {
    if (!PeekActive()) return;
    CView::Deactivate();
    Prepare();
    HiliteControl(fMacControl, kControlInactivePart);
    Refresh();
}

void CControl::InvalControlBounds() {
    WindowRef window = fMacControl ? GetControlOwner(fMacControl) : nullptr;
    if (!window) return;
    Rect bounds;
    GetControlBounds(fMacControl, &bounds);
    bounds = Grown(bounds, kControlOutset);
    InvalWindowRect(window, &bounds);
}

// --- Preparing

void CControl::Prepare() { PrepareClipped(fClipOutsetH, fClipOutsetV); }

// The outsets h and v widen the clip only on screen. While printing, PrepareToPrint chooses the
// clip by fPrintClip and ignores them. RestoreEnvironment comes last in both cases, after port,
// origin and clip are set.
void CControl::PrepareClipped(short h, short v) {
    CView::Prepare();
    if (fPrinting) {
        PrepareToPrint();
    } else {
        SetPort(fMacPort);
        SetOrigin(0, 0);
        ClipToAperture(h, v);
    }
    RestoreEnvironment();
}

void CControl::ClipToAperture(short h, short v) {
    Rect clip;
    FrameToWindR(&fAperture, &clip);
    InsetRect(&clip, short(-h), short(-v));
    ClipRect(&clip);
}

// Window coordinates on the page: the page area's top-left lies at the
// page's top-left, as for any pane.
void CControl::PrepareToPrint() {
    CView::Prepare();
    // With a page area whose top is 700, a point at window v 710 lands 10 pixels below the top of
    // the page.
    SetOrigin(cPageArea.left, cPageArea.top);
    Rect clip;
    switch (fPrintClip) {
    case clipFRAME:
        FrameToWindR(&fFrame, &clip);
        break;
    case clipPAGE:
        clip = cPageArea;
        break;
    case clipAPERTURE:
    default:
        FrameToWindR(&fAperture, &clip);
        break;
    }
    ClipRect(&clip);
}

// --- Geometry

void CControl::Offset(long dh, long dv, bool redraw) {
    // The pane must move first, because PlaceMacControl reads the new interior from it.
    CPane::Offset(dh, dv, redraw);
    MoveKeepingUpdates(false, redraw);
}

void CControl::ChangeSize(const Rect* delta, bool redraw) {
    CPane::ChangeSize(delta, redraw);
    MoveKeepingUpdates(true, redraw);
}

// The toolbox control invalidates where it was and where it goes; without
// redraw that must not reach the window's update region.
void CControl::MoveKeepingUpdates(bool resize, bool redraw) {
    if (!fMacControl) return;
    WindowRef window = GetControlOwner(fMacControl);
    if (redraw || !window) {
        // The control is hidden at its old place and stays hidden until Draw finds it invisible,
        // places it and shows it again.
        if (redraw) HideControl(fMacControl);
        PlaceMacControl(resize);
        ForceNextPrepare();
        return;
    }
    WindowAttributes attributes = 0;
    FailOSErr(GetWindowAttributes(window, &attributes));
    bool compositing = (attributes & kWindowCompositingAttribute) != 0;
    RgnHandle pending = NewRgn();
    // The update region is saved before the move. In a window that is not compositing, the whole
    // port is then validated, which drops what the move added, and the saved region is made
    // invalid again.
    GetWindowRegion(window, kWindowUpdateRgn, pending);
    PlaceMacControl(resize);
    if (!compositing) {
        Rect port;
        GetPortBounds(GetWindowPort(window), &port);
        ValidWindowRect(window, &port);
        Rect content;
        GetWindowBounds(window, kWindowContentRgn, &content);
        // The saved region is in global coordinates, but InvalWindowRgn wants the window's own.
        // With the content's left edge at 100, a region starting at 130 moves to 30.
        OffsetRgn(pending, short(-content.left), short(-content.top));
        InvalWindowRgn(window, pending);
    } else if (resize) {
        Refresh();
    }
    DisposeRgn(pending);
    ForceNextPrepare();
}

void CControl::PlaceMacControl() { PlaceMacControl(false); }

void CControl::PlaceMacControl(bool resize) {
    if (!fMacControl) return;
    LongRect interior;
    GetInterior(&interior);
    Rect windRect;
    FrameToWindR(&interior, &windRect);
    MoveControl(fMacControl, windRect.left, windRect.top);
    // A plain move skips this and leaves the control's size alone.
    if (resize) SizeControl(fMacControl, short(windRect.right - windRect.left), short(windRect.bottom - windRect.top));
}

// --- Drawing

void CControl::Draw(Rect* /*area*/) {
    if (!fMacControl) return;
    WindowRef window = GetControlOwner(fMacControl);
    GrafPtr current = nullptr;
    GetPort(&current);
    // A current port other than the window's means the output goes elsewhere, such as to a printed
    // page, where the control cannot draw by itself.
    if (window && current != GetWindowPort(window)) {
        DrawElsewhere();
        return;
    }
    // A hidden control is placed again first, so that it appears at the present interior.
    // ShowControl draws it, so Draw1Control is needed only for one already visible.
    if (!IsControlVisible(fMacControl)) {
        PlaceMacControl();
        ShowControl(fMacControl);
    } else {
        CWindow* owner = GetWindow();
        // In a compositing window the system draws the views, so no direct drawing is done there.
        if (!owner || !owner->IsCompositing()) Draw1Control(fMacControl);
    }
}

// Printing: the control draws in its window, clipped to itself, and its
// pixels go to the pane's interior in the current port.
void CControl::DrawElsewhere() {
    WindowRef window = GetControlOwner(fMacControl);
    GrafPtr destination = nullptr;
    GetPort(&destination);
    LongRect interior;
    GetInterior(&interior);
    Rect destRect;
    FrameToWindR(&interior, &destRect);
    if (!IsControlVisible(fMacControl)) {
        PlaceMacControl();
        ShowControl(fMacControl);
    }
    CGrafPtr windowPort = GetWindowPort(window);
    SetPort(windowPort);
    SetOrigin(0, 0);
    RgnHandle savedClip = NewRgn();
    // This clip belongs to the window's port, so it has to be put back before SetPort returns to
    // the destination.
    GetClip(savedClip);
    PenNormal();
    Rect bounds;
    GetControlBounds(fMacControl, &bounds);
    // The environment chain draws behind the control here and in front of it after Draw1Control,
    // so both layers are among the pixels copied.
    if (fEnvirons) fEnvirons->Background(this, &bounds);
    ClipRect(&bounds);
    Draw1Control(fMacControl);
    if (fEnvirons) fEnvirons->Foreground(this, &bounds);
    SetClip(savedClip);
    DisposeRgn(savedClip);
    SetPort(destination);
    // CopyBits scales when the two rectangles differ in size, so the control's picture always
    // fills the pane's interior.
    CopyBits(GetPortBitMapForCopyBits(windowPort), GetPortBitMapForCopyBits(destination), &bounds, &destRect, srcCopy,
             nullptr);
    // The window's port was left at origin (0, 0) with a normal pen.
    ForceNextPrepare();
}

void CControl::DrawAll(Rect* area) {
    Prepare();
    Draw(area);
    // While printing, the subviews are not drawn from here. Otherwise the loop counts from 1, and
    // a subview that is not a CPane is passed over.
    if (fPrinting || !fSubviews) return;
    for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
        if (auto* sub = dynamic_cast<CPane*>(fSubviews->NthItem(index))) Pane_Draw(sub, area);
}

void CControl::RefreshLongRect(const LongRect* area) {
    if (!ReallyVisible()) return;
    Rect qdRect;
    if (!SectAperture(area, &qdRect)) return;
    WindowRef window = fMacPort ? GetWindowFromPort(fMacPort) : nullptr;
    if (!window) return;
    // The rectangle is taken from port to window coordinates by subtracting the pane's origin:
    // with fHOrigin 100, a left edge of 130 becomes 30.
    OffsetRect(&qdRect, short(-fHOrigin), short(-fVOrigin));
    InvalWindowRect(window, &qdRect);
}

// --- Clicks and keys

void CControl::DoClick(Point hitPt, short /*modifiers*/, long /*when*/) {
    // Controls, embedded in a view or not, are tested in window coordinates.
    if (EmbeddingView()) SetOrigin(0, 0);
    LongPt framePt{hitPt.v, hitPt.h};
    Point where;
    FrameToWind(&framePt, &where);
    ControlPartCode part = TestControl(fMacControl, where);
    PenNormal();
    if (part <= kControlNoPart) return;
    if (part <= kLastButtonPart) {
        // TrackControl answers no part when the mouse is released outside the part, and then
        // nothing is reported. DoGoodClick gets the part found at the press.
        if (TrackControl(fMacControl, where, kControlOwnAction) != kControlNoPart) DoGoodClick(part);
        return;
    }
    // The indicator is tracked without an action routine and the movement is read from the value:
    // from 10 to 25 reports 15, and a thumb put back where it was reports nothing.
    short before = GetValue();
    TrackControl(fMacControl, where, nullptr);
    short after = GetValue();
    if (after != before) DoThumbDragged(short(after - before));
}

// Tab, Return and Enter stay the dialog's even while a control has the focus.
void CControl::PassKeyToControl(char theChar, Byte keyCode, const EventRecord* event) {
    auto c = Byte(theChar);
    if (c == kTabChar || c == kReturnChar || c == kEnterChar || !SupportsKeyboardFocus()) return;
    HandleControlKey(fMacControl, keyCode, theChar, event ? event->modifiers : 0);
}

void CControl::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    // The control sees the key before the chain of command does, which gets it whether or not the
    // control used it.
    PassKeyToControl(theChar, keyCode, event);
    CBureaucrat::DoKeyDown(theChar, keyCode, event);
}

void CControl::DoAutoKey(char theChar, Byte keyCode, EventRecord* event) {
    PassKeyToControl(theChar, keyCode, event);
    CBureaucrat::DoAutoKey(theChar, keyCode, event);
}

void CControl::DoKeyUp(char theChar, Byte keyCode, EventRecord* event) {
    // Key releases go to the chain of command alone.
    CBureaucrat::DoKeyUp(theChar, keyCode, event);
}

// --- Views

HIViewRef CControl::EmbeddingView() {
    return sHIViewPaneLink.embeddingView ? sHIViewPaneLink.embeddingView(this) : nullptr;
}

void CControl::EmbedControlInParentHIView(ControlRef control) {
    if (!control) control = fMacControl;
    HIViewRef embedding = EmbeddingView();
    if (!control || !embedding) return;
    // The frame is in the old parent's coordinates, so both it and that parent must be read before
    // the control is removed.
    HIRect frame;
    FailOSErr(HIViewGetFrame(control, &frame));
    HIViewRef oldParent = HIViewGetSuperview(control);
    FailOSErr(HIViewRemoveFromSuperview(control));
    FailOSErr(HIViewAddSubview(embedding, control));
    // Converting keeps the place in the window: with the old parent at 20 and the new one at 50, a
    // left edge of 40 becomes 10.
    FailOSErr(HIViewConvertRect(&frame, oldParent, embedding));
    FailOSErr(HIViewSetFrame(control, &frame));
    // The fixer is attached last, when the control already has its new parent and frame.
    if (sHIViewPaneLink.attachFixer) sHIViewPaneLink.attachFixer(control);
}
