// A read-only, unselectable plain text from a file, shown inside a scroll
// view. The text engine lays the text out in the visible area and scrolls
// it itself; this view is as tall as the laid-out text, so that the scroll
// view's bar can move it, and the engine's scroll follows the view's. When
// the scroll view changes size, the text is laid out again at the next pass
// of the repeaters.
#pragma once

#include "carbon/textengine/MacTextEditor.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/hiview/views/TScrollingView.h"

class TTextView : public TScrollingView, public LPeriodical {
public:
    static constexpr const char* kClassID = "com.ostrel.hif.TTextView";
    static constexpr OSType kKindSignature = 'Ostx';
    static constexpr OSType kKindCode = 'TxtV';
    // The text engine's margins on every side.
    static constexpr SInt16 kMargin = 5;

    explicit TTextView(HIViewRef view);
    ~TTextView() override;

    OSStatus BoundsChanged(UInt32 attributes, const CGRect& startFrame, const CGRect& currentFrame,
                           RgnHandle invalRgn) override;
    void Draw(RgnHandle region, CGContextRef context) override;
    OSStatus GetRegion(ControlPartCode part, RgnHandle region) override;
    void InitializeSelf(TCarbonEvent& event) override;
    virtual OSStatus SuperViewBoundsChanged(EventHandlerCallRef callRef, EventRef event);
    void SpendTime(const EventRecord& event) override;

    // A file among the bundle's resources; -43 is thrown when there is none.
    void LoadText(ConstStr255Param name);
    void LoadText(const FSRef& fileRef);
    void CreateTXNObject();
    // The visible area, in the window's content view coordinates.
    void GetContentFrame(HIRect& rect) const;

private:
    Rect ContentRect() const;
    SInt32 ScrollEngine(SInt32 delta);
    TXNLongRect TextBounds() const;
    void DrawClipped() const;

    TXNObject fTextObject = nullptr;
    TXNFrameID fFrameID = 0;
    TEventHandler<TTextView> fSuperViewHandler;
};
