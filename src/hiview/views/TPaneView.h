// A view that hosts a tree of the framework's classic panes: it owns the
// tree's root and hands it its drawing, size changes, enabled and active
// states and the clicks on its subviews and on itself. The panes work in the
// coordinates of this view's superview; the view's frame is the root's
// interior.
#pragma once

#include "src/hiview/views/TViewPlus.h"

class CHIViewPane;

class TPaneView : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.melvo.tcl.TPaneView";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'TPnV';
    static constexpr UInt32 kAdditionalBehaviors = kControlSupportsEmbedding;
    // What a click on the view itself hits: the panes under it.
    static constexpr ControlPartCode kPanesPart = 1;

    explicit TPaneView(HIViewRef view);
    ~TPaneView() override;

    void InitializeSelf(TCarbonEvent& event) override;
    void Draw(RgnHandle region, CGContextRef context) override;
    OSStatus BoundsChanged(UInt32 attributes, const CGRect& startFrame, const CGRect& currentFrame,
                           RgnHandle invalRgn) override;
    OSStatus ActiveStateChanged() override;
    OSStatus EnabledStateChanged() override;
    OSStatus InterceptSubviewClick(EventHandlerCallRef callRef, TCarbonEvent& mouseEvent) override;
    ControlPartCode HitTest(const CGPoint& point) override;
    OSStatus Track(TCarbonEvent& event, ControlPartCode* part) override;

    // Null until the view is initialised.
    CHIViewPane* GetHIViewPane() const { return fHIViewPane; }

    // The context of the pane view drawing now, for panes that draw with
    // Core Graphics; null outside drawing.
    static CGContextRef sCurrentCGContext;

private:
    CHIViewPane* fHIViewPane = nullptr;
};
