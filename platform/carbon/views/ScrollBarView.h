// The scroll bar of a scroll view: value between minimum and maximum, the
// size of what the view shows (the thumb's length), arrows and track parts
// as the theme draws them. A click on an arrow or in the track tells its
// listener the part; dragging the thumb sets the value by the mouse's
// travel and tells the listener kControlIndicatorPart.
#pragma once

#include "carbon/views/StandardView.h"

#include <functional>

class ScrollBarView : public StandardView {
public:
    using Listener = std::function<void(ScrollBarView& bar, ControlPartCode part)>;

    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view);
    // A new bar out of any window.
    static OSStatus Create(bool horizontal, HIViewRef* outView);
    static ScrollBarView* Of(HIViewRef view);

    bool Horizontal() const { return fHorizontal; }
    void SetViewSize(SInt32 viewSize);
    void SetListener(Listener listener) { fListener = std::move(listener); }

protected:
    void Draw(CGContextRef context, CGRect bounds) override;
    ControlPartCode HitTest(CGPoint where) override;
    OSStatus Hit(ControlPartCode part, UInt32 modifiers) override;
    OSStatus Track(EventRef event, ControlPartCode* outPart) override;

private:
    HIThemeTrackDrawInfo DrawInfo(CGRect bounds) const;

    bool fHorizontal = false;
    SInt32 fViewSize = 0;
    Listener fListener;
};
