// The main window's push button, skinned with the bundle's PNG images named
// after its title ("<title>.active.png", ".rollover.png", ".mousedown.png",
// ".disabled.png", ".selected.png", ".clickmask.png"). It is hit only inside
// the shape of its click mask (or of its active image), rolls over when a
// rollover image exists, and can send commands while held (auto-repeat),
// at each change of its pressed state, or at once on mouse-down. A caption,
// the sibling view numbered one after it, can be tied to it.
#pragma once

#include "src/hiview/views/CHIView.h"
#include "src/hiview/views/StRegion.h"
#include "src/hiview/skin/TCGImageRef.h"
#include "src/hiview/views/TViewPlus.h"

class Z6Button : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.melvo.tcl.Z6Button";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'Z6Bt';
    // The part a click counts on, and the hilite of a pressed button.
    static constexpr ControlPartCode kButtonPart = 10;

    explicit Z6Button(HIViewRef view);
    ~Z6Button() override;

    void Draw(RgnHandle region, CGContextRef context) override;
    OSStatus GetRegion(ControlPartCode part, RgnHandle region) override;
    ControlPartCode HitTest(const CGPoint& point) override;
    OSStatus TitleChanged() override;
    OSStatus SetFocusPart(ControlPartCode part, RgnHandle invalRgn, Boolean focusEverything,
                          ControlPartCode* actualPart) override;
    OSStatus Track(TCarbonEvent& event, ControlPartCode* part) override;
    OSStatus GetOptimalSize(HISize* size, float* baseline) override;
    void InitializeSelf(TCarbonEvent& event) override;
    OSStatus VisibilityChanged(EventHandlerCallRef callRef, TCarbonEvent& event) override;
    void HandleMouseEntered(EventHandlerCallRef callRef, TCarbonEvent& event, void* data) override;
    void HandleMouseExited(EventHandlerCallRef callRef, TCarbonEvent& event, void* data) override;
    void GetMouseTrackingRgn(RgnHandle region, void* data) override;

    void LoadImages();
    // At the bounds' origin, as large as the active image (empty without one).
    HIRect GetImageRect() const;
    // The pixels of the image that, laid over black, come out dark. Throws
    // the platform's status when the image cannot be drawn offscreen.
    static void LoadRegionFromCGImage(CGImageRef image, RgnHandle region);
    void SetRollOvered(bool rolledOver);
    bool IsRolledOver() const { return fRolledOver; }
    // Looks for the caption while none is known; once one is, does nothing.
    void InitializeCaption(bool centre, const ControlFontStyleRec* style);
    CHIView GetCaption() const { return fCaption; }

    void SetImmediateAction(bool immediate) { fImmediateAction = immediate; }
    UInt32 GetTrackCommand() const { return fTrackCommand; }
    void SetTrackCommand(UInt32 command) { fTrackCommand = command; }
    UInt32 GetTrackCommandDelay() const { return fTrackCommandDelay; }
    void SetHiliteCommand(UInt32 command) { fHiliteCommand = command; }
    UInt32 GetHiliteCommandDelay() const { return fHiliteCommandDelay; }
    void SetIsSticky(bool sticky) { fSticky = sticky; }

private:
    CGImageRef ImageToDraw() const;
    void SendCommandOnMouseDown();
    bool MouseInRegion(RgnHandle region) const;
    static void IdleOneTick();

    TCGImageRef fActiveImage;
    TCGImageRef fRolloverImage;
    TCGImageRef fMouseDownImage;
    TCGImageRef fDisabledImage;
    TCGImageRef fSelectedImage;
    bool fRolledOver = false;
    StRegion fHitRegion;
    CHIView fCaption;
    bool fImmediateAction = false;
    UInt32 fTrackCommand = 0;
    UInt32 fTrackCommandDelay = 30;
    UInt32 fHiliteCommand = 0;
    UInt32 fHiliteCommandDelay = 30;
    bool fSticky = false;
};
