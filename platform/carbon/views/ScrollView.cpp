// The scroll view: its scroll bars and the scrolled content, which answers
// the scrollable events. The bars show what the content last said of its
// sizes and origin; the content alone moves what it shows.
#include "carbon/views/ControlDefinitions.h"
#include "carbon/views/ScrollBarView.h"

#include "base/MacErrors.h"

#include <algorithm>
#include <cmath>

namespace {

// Holds up to two bars and one content view. Layout places them; AskInfo copies the content's
// answer into the fields, and UpdateBars hands it to the bars. A bar hit goes the other way,
// through BarHit and ScrollTo to the content, and ends in AskInfo again.
class ScrollView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view) { return new ScrollView(view); }

    // Stops at the first bar that fails; HIScrollViewCreate then releases the whole view.
    OSStatus MakeBars(OptionBits options) {
        if (options & kHIScrollViewOptionsVertScroll)
            if (OSStatus status = MakeBar(false, &fVertical)) return status;
        if (options & kHIScrollViewOptionsHorizScroll)
            if (OSStatus status = MakeBar(true, &fHorizontal)) return status;
        return noErr;
    }

protected:
    UInt32 Features() const override { return StandardView::Features() | kControlSupportsEmbedding; }

    // The corner between two bars.
    void Draw(CGContextRef context, CGRect bounds) override {
        // With a single bar Layout runs it along the whole side, so there is no corner to fill.
        if (!fVertical || !fHorizontal) return;
        CGContextSetGrayFillColor(context, 0xE6 / 255.0f, 1);
        CGContextFillRect(context, CGRectMake(CGRectGetMaxX(bounds) - kHIScrollBarThickness,
                                              CGRectGetMaxY(bounds) - kHIScrollBarThickness, kHIScrollBarThickness,
                                              kHIScrollBarThickness));
    }

    void AddedSubview(HIViewRef subview) override {
        if (subview == fVertical || subview == fHorizontal || fMakingBar) return;
        // The subview added last is the content; an earlier one is no longer laid out or asked.
        fContent = subview;
        Layout();
        AskInfo();
    }

    void RemovingSubview(HIViewRef subview) override {
        if (subview != fContent) return;
        fContent = nullptr;
        // Zero sizes make Limit zero both ways, so UpdateBars leaves the bars with nothing to
        // scroll.
        fImage = fViewSize = CGSizeZero;
        fOrigin = CGPointZero;
        UpdateBars();
    }

    void BoundsChanged() override {
        // The layout comes first, because the size the content reports as visible can depend on
        // the frame it has just been given.
        Layout();
        AskInfo();
    }

    OSStatus OtherEvent(EventHandlerCallRef, EventRef event) override {
        if (GetEventClass(event) != kEventClassScrollable || GetEventKind(event) != kEventScrollableInfoChanged)
            return eventNotHandledErr;
        AskInfo();
        return noErr;
    }

private:
    OSStatus MakeBar(bool horizontal, HIViewRef* bar) {
        OSStatus status = ScrollBarView::Create(horizontal, bar);
        if (status != noErr) return status;
        // The listener holds this object's plain pointer, so the bar must not call it once the
        // scroll view's object is gone.
        ScrollBarView::Of(*bar)->SetListener([this](ScrollBarView& b, ControlPartCode part) { BarHit(b, part); });
        // Adding the bar makes AddedSubview run on this same view; the flag keeps the bar from
        // being taken for the content.
        fMakingBar = true;
        status = HIViewAddSubview(View(), *bar);
        fMakingBar = false;
        Layout();
        return status;
    }

    void Layout() {
        CGRect b = Bounds();
        CGFloat right = fVertical ? kHIScrollBarThickness : 0, bottom = fHorizontal ? kHIScrollBarThickness : 0;
        // Each bar takes its thickness from one side only: the vertical one from the width, the
        // horizontal one from the height. The maximum with 0 keeps the frames from turning
        // negative in a view smaller than a bar.
        CGFloat w = std::max<CGFloat>(0, CGRectGetWidth(b) - right), h = std::max<CGFloat>(0, CGRectGetHeight(b) - bottom);
        if (fVertical) {
            HIRect frame = CGRectMake(w, 0, kHIScrollBarThickness, h);
            HIViewSetFrame(fVertical, &frame);
        }
        if (fHorizontal) {
            HIRect frame = CGRectMake(0, h, w, kHIScrollBarThickness);
            HIViewSetFrame(fHorizontal, &frame);
        }
        if (fContent) {
            HIRect frame = CGRectMake(0, 0, w, h);
            HIViewSetFrame(fContent, &frame);
        }
    }

    // What the content says of its sizes and where it shows from; a content
    // that does not answer leaves nothing to scroll.
    void AskInfo() {
        // Cleared before asking, so that a size or origin the content does not supply counts as
        // zero. The line size is not cleared: it stays as last told, 16 by 16 at first.
        fImage = fViewSize = CGSizeZero;
        fOrigin = CGPointZero;
        if (fContent) {
            EventRef event = nullptr;
            CreateEvent(nullptr, kEventClassScrollable, kEventScrollableGetInfo, GetCurrentEventTime(), 0, &event);
            // Without this option an event the content leaves unanswered could travel on past it,
            // and the answer might then describe another view.
            if (SendEventToEventTargetWithOptions(event, HIObjectGetEventTarget(fContent), kEventTargetDontPropagate) ==
                noErr) {
                GetEventParameter(event, kEventParamImageSize, typeHISize, nullptr, sizeof fImage, nullptr, &fImage);
                GetEventParameter(event, kEventParamViewSize, typeHISize, nullptr, sizeof fViewSize, nullptr, &fViewSize);
                GetEventParameter(event, kEventParamLineSize, typeHISize, nullptr, sizeof fLine, nullptr, &fLine);
                GetEventParameter(event, kEventParamOrigin, typeHIPoint, nullptr, sizeof fOrigin, nullptr, &fOrigin);
            }
            ReleaseEvent(event);
        }
        UpdateBars();
    }

    // The furthest origin each way: an image 500 high seen through a view 200 high can start at 0
    // to 300. An image smaller than the view gives 0, never a negative limit, which the clamps in
    // ScrollTo rely on.
    CGPoint Limit() const {
        return CGPointMake(std::max<CGFloat>(0, fImage.width - fViewSize.width),
                           std::max<CGFloat>(0, fImage.height - fViewSize.height));
    }

    static void SetBar(HIViewRef bar, CGFloat limit, CGFloat value, CGFloat viewSize) {
        if (!bar) return;
        // The range goes in before the value, so that the value is set against the new limits and
        // not the old ones.
        SetControl32BitMinimum(bar, 0);
        SetControl32BitMaximum(bar, SInt32(std::lround(limit)));
        SetControl32BitValue(bar, SInt32(std::lround(value)));
        ScrollBarView::Of(bar)->SetViewSize(SInt32(std::lround(viewSize)));
    }

    void UpdateBars() {
        CGPoint limit = Limit();
        SetBar(fVertical, limit.y, fOrigin.y, fViewSize.height);
        SetBar(fHorizontal, limit.x, fOrigin.x, fViewSize.width);
    }

    // The content moves itself; the bars then show where it says it is.
    void ScrollTo(CGPoint origin) {
        if (!fContent) return;
        CGPoint limit = Limit();
        // BarHit adds whole steps without looking at the ends: at 250 with a limit of 300, a page
        // of 200 asks for 450 and gets 300 here.
        origin.x = std::clamp<CGFloat>(origin.x, 0, limit.x);
        origin.y = std::clamp<CGFloat>(origin.y, 0, limit.y);
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassScrollable, kEventScrollableScrollTo, GetCurrentEventTime(), 0, &event);
        SetEventParameter(event, kEventParamOrigin, typeHIPoint, sizeof origin, &origin);
        SendEventToEventTargetWithOptions(event, HIObjectGetEventTarget(fContent), kEventTargetDontPropagate);
        ReleaseEvent(event);
        // The origin is asked for again and not assumed, since the content may have stopped
        // elsewhere. This also puts back a thumb whose drag set a value the content did not
        // follow.
        AskInfo();
    }

    void BarHit(ScrollBarView& bar, ControlPartCode part) {
        bool horizontal = bar.Horizontal();
        CGFloat line = horizontal ? fLine.width : fLine.height;
        CGFloat page = horizontal ? fViewSize.width : fViewSize.height;
        CGFloat at = horizontal ? fOrigin.x : fOrigin.y;
        switch (part) {
        case kControlUpButtonPart:
            at -= line;
            break;
        case kControlDownButtonPart:
            at += line;
            break;
        case kControlPageUpPart:
            at -= page;
            break;
        case kControlPageDownPart:
            at += page;
            break;
        case kControlIndicatorPart:
            // The bar has already set its value from the drag, so this is a position and not a
            // step from the old origin.
            at = CGFloat(GetControl32BitValue(bar.View()));
            break;
        default:
            return;
        }
        // The other axis keeps the origin the content last gave.
        ScrollTo(horizontal ? CGPointMake(at, fOrigin.y) : CGPointMake(fOrigin.x, at));
    }

    HIViewRef fVertical = nullptr;
    HIViewRef fHorizontal = nullptr;
    HIViewRef fContent = nullptr;
    bool fMakingBar = false;
    HISize fImage = CGSizeZero;
    HISize fViewSize = CGSizeZero;
    // The step of an arrow click until the content names its own.
    HISize fLine = CGSizeMake(16, 16);
    HIPoint fOrigin = CGPointZero;
};

} // namespace

OSStatus HIScrollViewCreate(OptionBits inOptions, HIViewRef* outView) {
    if (!outView) return paramErr;
    *outView = nullptr;
    // The one event this class needs beyond the standard set; it arrives in OtherEvent.
    static const std::vector<EventTypeSpec> kScrollable = {{kEventClassScrollable, kEventScrollableInfoChanged}};
    OSStatus status = StandardView::Register(kHIScrollViewClassID, ScrollView::Make, kScrollable);
    HIViewRef view = nullptr;
    if (status == noErr)
        status = StandardView::Create(kHIScrollViewClassID, {kControlKindSignatureApple, kControlKindHIScrollView},
                                      nullptr, nullptr, &view);
    if (status != noErr) return status;
    // The bars are added as subviews, so the view and its object must exist first.
    status = static_cast<ScrollView*>(StandardView::Of(view, kHIScrollViewClassID))->MakeBars(inOptions);
    if (status != noErr) {
        // A view without all the bars asked for is not handed out; outView stays null.
        CFRelease(view);
        return status;
    }
    *outView = view;
    return noErr;
}
