// The tab view: a centred row of tabs named by their 'tabi' over the pane;
// the value is the front tab, and a click on another tab brings it to the
// front. The panes of the tabs are the caller's subviews.
#include "carbon/views/ControlDefinitions.h"
#include "carbon/views/StandardView.h"

#include "base/MacErrors.h"

#include <cmath>
#include <vector>

namespace {

// Draws a row of tabs over a pane and turns clicks on them into the control's value. Tabs are
// numbered from 1, and that number serves as part code, as control value and as the key of the
// stored name. Draw and HitTest both take their geometry from TabRects, which measures the names
// afresh each time, so what is seen and what is clicked agree. CreateTabsControl stores the names
// first and then sets the range and the front tab.
constexpr CGFloat kTabPadding = 12;
constexpr CGFloat kMinimumTab = 40;

class TabView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view) { return new TabView(view); }

protected:
    bool TakesFocusFromKeyboardOnly() const override { return true; }
    UInt32 Features() const override {
        // The view supports focus, but TakesFocusFromKeyboardOnly makes the base accept it only
        // when everything may have it. Embedding lets the panes be subviews.
        return StandardView::Features() | kControlSupportsEmbedding | kControlSupportsFocus;
    }

    void Draw(CGContextRef context, CGRect bounds) override {
        bool active = IsActiveAndEnabled();
        CGRect pane = bounds;
        // The pane starts half a tab height down, so the row straddles its top edge; the height
        // shrinks by the same amount to keep the bottom in place, and stops at 0 for a very low
        // view.
        pane.origin.y += kHIThemeTabHeight / 2;
        pane.size.height = std::max<CGFloat>(0, pane.size.height - kHIThemeTabHeight / 2);
        HIThemeTabPaneDrawInfo paneInfo{0, active ? kThemeStateActive : kThemeStateInactive, kThemeTabNorth,
                                        kHIThemeTabSizeNormal};
        HIThemeDrawTabPane(&pane, &paneInfo, context, kHIThemeOrientationNormal);
        std::vector<CGRect> tabs = TabRects(bounds);
        SInt32 front = GetControl32BitValue(View());
        ControlPartCode pressed = GetControlHilite(View());
        for (size_t i = 0; i < tabs.size(); ++i) {
            SInt32 number = SInt32(i + 1);
            HIThemeTabDrawInfo info{};
            // The order decides: the front tab never looks pressed, and an inactive view shows no
            // pressed tab at all.
            if (number == front) info.style = active ? kThemeTabFront : kThemeTabFrontInactive;
            else if (!active) info.style = kThemeTabNonFrontInactive;
            else info.style = number == pressed ? kThemeTabNonFrontPressed : kThemeTabNonFront;
            // A single tab is also the first and the last, so that case must be tested first.
            info.position = tabs.size() == 1 ? kHIThemeTabPositionOnly
                            : i == 0          ? kHIThemeTabPositionFirst
                            : i + 1 == tabs.size() ? kHIThemeTabPositionLast
                                                   : kHIThemeTabPositionMiddle;
            HIThemeDrawTab(&tabs[i], &info, context, kHIThemeOrientationNormal);
            CFStringRef name = CopyName(number);
            DrawLabel(context, name, tabs[i], kThemeSystemFont, active ? kThemeStateActive : kThemeStateInactive,
                      kHIThemeTextHorizontalFlushCenter);
            CFRelease(name);
        }
    }

    ControlPartCode HitTest(CGPoint where) override {
        std::vector<CGRect> tabs = TabRects(Bounds());
        // Neighbours overlap by 1 along their shared edge; the search runs from the left, so a
        // point there belongs to the left tab.
        for (size_t i = 0; i < tabs.size(); ++i)
            if (CGRectContainsPoint(tabs[i], where)) return ControlPartCode(i + 1);
        return kControlNoPart;
    }

    OSStatus Hit(ControlPartCode part, UInt32) override {
        if (part > 0) SetControl32BitValue(View(), part);
        return eventNotHandledErr;
    }

    // A new name redraws the row.
    OSStatus SetData(ControlPartCode, ResType tag, Size, const void*) override {
        if (tag == kControlTabInfoTag) Invalidate();
        return eventNotHandledErr;
    }

private:
    // The result is never null and NameWidth and Draw both release it. The fallback is a constant
    // string, on which CFRelease has no effect.
    CFStringRef CopyName(SInt32 tab) const {
        ControlTabInfoRecV1 info{};
        if (GetControlData(View(), ControlPartCode(tab), kControlTabInfoTag, sizeof info, &info, nullptr) != noErr ||
            !info.name)
            return CFSTR("");
        return info.name;
    }

    CGFloat NameWidth(SInt32 tab) const {
        CFStringRef name = CopyName(tab);
        HIThemeTextInfo info{};
        // Measured in the active state and in the font Draw uses, so the tabs keep their widths
        // when the view is deactivated.
        info.state = kThemeStateActive;
        info.fontID = kThemeSystemFont;
        info.options = kHIThemeTextBoxOptionStronglyVertical;
        CGFloat width = 0;
        HIThemeGetTextDimensions(name, 0, &info, &width, nullptr, nullptr);
        CFRelease(name);
        return width;
    }

    // Side by side, each as wide as its name needs, the row centred.
    std::vector<CGRect> TabRects(CGRect bounds) const {
        // The control's maximum is the number of tabs; a negative one gives an empty row.
        SInt32 count = std::max<SInt32>(0, GetControl32BitMaximum(View()));
        std::vector<CGFloat> widths;
        CGFloat total = 0;
        for (SInt32 tab = 1; tab <= count; ++tab) {
            widths.push_back(std::max(kMinimumTab, std::ceil(NameWidth(tab)) + 2 * kTabPadding));
            total += widths.back();
        }
        if (count > 1) total -= CGFloat(count - 1); // neighbours share their edge
        std::vector<CGRect> rects;
        // Names 30.2 and 10 wide give tabs of 31 + 24 = 55 and, by the minimum, 40, in total 95 -
        // 1 = 94. In bounds from 0 to 200 the row starts at 53, the second tab at 53 + 55 - 1 =
        // 107, and it ends at 147. A row wider than the view sticks out on both sides.
        CGFloat x = std::floor(CGRectGetMinX(bounds) + (CGRectGetWidth(bounds) - total) / 2);
        for (CGFloat w : widths) {
            rects.push_back(CGRectMake(x, CGRectGetMinY(bounds), w, kHIThemeTabHeight));
            x += w - 1;
        }
        return rects;
    }
};

} // namespace

OSStatus CreateTabsControl(WindowRef window, const Rect* boundsRect, ControlTabSize, ControlTabDirection,
                           UInt16 numTabs, const ControlTabEntry* tabArray, ControlRef* outControl) {
    if (!outControl || (numTabs > 0 && !tabArray)) return paramErr;
    OSStatus status = StandardView::Register(kHITabViewClassID, TabView::Make);
    if (status == noErr)
        status = StandardView::Create(kHITabViewClassID, {kControlKindSignatureApple, kControlKindTabs}, window,
                                      boundsRect, outControl);
    if (status != noErr) return status;
    for (UInt16 i = 0; i < numTabs; ++i) {
        ControlTabInfoRecV1 info{1, 0, tabArray[i].name ? tabArray[i].name : CFSTR("")};
        SetControlData(*outControl, ControlPartCode(i + 1), kControlTabInfoTag, sizeof info, &info);
    }
    // The range is set before the value, because a control's value is held between its minimum and
    // maximum. Without tabs all three are 0.
    SetControl32BitMaximum(*outControl, numTabs);
    SetControl32BitMinimum(*outControl, numTabs > 0 ? 1 : 0);
    SetControl32BitValue(*outControl, numTabs > 0 ? 1 : 0);
    return noErr;
}
