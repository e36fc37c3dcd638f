// The tall content of a scroll view: it sits in a scroll container, which
// moves it up and down, and keeps the look of the scrolling area (border,
// background colour and image) and the scroll operations of its subclasses.
// Its scroll position is its frame origin negated.
#pragma once

#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/core/Fail.h"
#include "src/hiview/views/CreateTView.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/skin/TCGImageRef.h"
#include "src/hiview/views/TContainerView.h"
#include "src/hiview/views/TScrollContainerView.h"

class TScrollingView : public TContainerView {
public:
    static constexpr const char* kClassID = "com.ostrel.hif.TScrollingView";
    static constexpr OSType kKindSignature = 'Ostr';
    static constexpr OSType kKindCode = 'SCR1';
    static constexpr THIViewID kScrollViewID{'Scro', 0};

    using TContainerView::TContainerView;

    void Draw(RgnHandle region, CGContextRef context) override;
    void DrawDragHilite(RgnHandle region, CGContextRef context) override;

    virtual void InvalidateScrollingView();
    virtual void DrawScrollContainerBackground(RgnHandle region, CGContextRef context, const HIRect& rect);
    virtual ControlPartCode ScrollingViewHitTest(const CGPoint& point);
    virtual OSStatus ScrollingViewTrack(TCarbonEvent& event, ControlPartCode* part);
    virtual HISize GetScrollableLineSize();
    virtual CGPoint GetScrollPosition();
    virtual void ScrollTo(CGPoint position);
    virtual void ScrollToBottom();
    virtual void ScrollToTop();
    // Closes an empty band at either end of the visible area.
    virtual void ScrollIntoView();
    virtual bool GetHasBorder();
    virtual void SetHasBorder(bool hasBorder);
    virtual bool GetHasBackground();
    virtual void SetHasBackground(bool hasBackground);
    virtual float GetBackgroundAlpha();
    virtual void SetBackgroundAlpha(float alpha);
    virtual TCGImageRef& GetBackgroundImage();
    virtual void SetBackgroundImage(TCGImageRef& image);
    virtual float GetBackgroundImageAlpha();
    virtual void SetBackgroundImageAlpha(float alpha);
    virtual bool ScrollingViewDragEnter(DragRef drag);
    virtual bool ScrollingViewDragLeave(DragRef drag);
    virtual bool ScrollingViewDragWithin(DragRef drag);
    virtual OSStatus ScrollingViewDragReceive(DragRef drag);
    virtual bool ScrollingViewCanReceiveDrags();

    // A system scroll view with a vertical bar, fitted to the parent and
    // growing with it, holding a container that holds a new view of class T
    // with the id given; answers the T object. The views belong to the
    // view tree.
    template <class T> static T* CreateScrollingView(const CHIView& parent, const THIViewID& id);

protected:
    void SetLineSize(HISize size) { fLineSize = size; }

private:
    static CHIView NewSystemScrollView(CHIView parent);
    static void HoldInContainer(CHIView scrollView, CHIView container, CHIView content);
    bool InContainer() const;

    bool fHasBorder = false;
    bool fHasBackground = true;
    float fBackgroundAlpha = 1.0f;
    TCGImageRef fBackgroundImage;
    float fBackgroundImageAlpha = 1.0f;
    HISize fLineSize = CGSizeMake(16, 16);
};

template <class T> T* TScrollingView::CreateScrollingView(const CHIView& parent, const THIViewID& id) {
    CHIView scrollView = NewSystemScrollView(parent);
    HIRect bounds = scrollView.Bounds();
    CHIView container = CreateTView<TScrollContainerView>(bounds, scrollView.GetOwner());
    container.SetHIViewID(TScrollContainerView::kContainerID);
    CHIView content = CreateTView<T>(scrollView.Frame(), scrollView.GetOwner());
    content.Show();
    content.SetHIViewID(id);
    HoldInContainer(scrollView, container, content);
    return GetTViewFromControl<T>(content, true);
}
