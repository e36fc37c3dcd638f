// The group box: the theme's group frame, its top edge broken by the title.
#include "carbon/views/ControlDefinitions.h"
#include "carbon/views/StandardView.h"

#include "base/MacErrors.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kTitleIndent = 8;
constexpr CGFloat kTitleGap = 3;

// The title is measured first, because its size decides both how far down the frame starts and
// which piece of its top edge is left out. Nothing is kept between drawings but the kind of frame.
class GroupBoxView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view) { return new GroupBoxView(view); }
    void SetPrimary(bool primary) { fPrimary = primary; }

protected:
    UInt32 Features() const override { return StandardView::Features() | kControlSupportsEmbedding; }

    void Draw(CGContextRef context, CGRect bounds) override {
        ThemeDrawState state = IsActiveAndEnabled() ? kThemeStateActive : kThemeStateInactive;
        CFStringRef title = CopyTitle();
        HIThemeTextInfo text{};
        text.state = state;
        text.fontID = kThemeSmallSystemFont;
        text.options = kHIThemeTextBoxOptionStronglyVertical;
        CGFloat width = 0, height = 0;
        // An empty title is not measured, and one that can't be measured counts as none, so the
        // frame then keeps the whole bounds and an unbroken edge.
        bool titled = CFStringGetLength(title) > 0 &&
                      HIThemeGetTextDimensions(title, 0, &text, &width, &height, nullptr) == noErr;
        CGRect frame = bounds;
        CGRect titleBox = CGRectZero;
        if (titled) {
            // Moves the top edge to the middle of the title: a height of 13 gives 6, so the frame
            // starts 6 lower and is 6 shorter, while its bottom stays in place.
            CGFloat half = std::floor(height / 2);
            frame.origin.y += half;
            frame.size.height = std::max<CGFloat>(0, frame.size.height - half);
            // A title 40.2 wide takes 41 + 6 = 47 points, but no more than the bounds less 8 on
            // each side. The outer limit keeps the width from going below 0 in a very narrow box.
            titleBox = CGRectMake(CGRectGetMinX(bounds) + kTitleIndent, CGRectGetMinY(bounds),
                                  std::max<CGFloat>(0, std::min(std::ceil(width) + 2 * kTitleGap,
                                                                CGRectGetWidth(bounds) - 2 * kTitleIndent)),
                                  std::ceil(height));
        }
        // The frame goes round the title, leaving whatever lies behind it.
        CGContextSaveGState(context);
        if (titled) {
            // Under the even-odd rule the title's box, lying within the bounds, is counted twice
            // and so falls outside the clip.
            CGContextAddRect(context, bounds);
            CGContextAddRect(context, titleBox);
            CGContextEOClip(context);
        }
        HIThemeGroupBoxDrawInfo info{0, state, fPrimary ? kHIThemeGroupBoxKindPrimary : kHIThemeGroupBoxKindSecondary};
        HIThemeDrawGroupBox(&frame, &info, context, kHIThemeOrientationNormal);
        CGContextRestoreGState(context);
        // Has to follow the restore, since the clip used for the frame shuts out the very place
        // where the title goes.
        if (titled)
            DrawLabel(context, title, CGRectInset(titleBox, kTitleGap, 0), kThemeSmallSystemFont, state);
        CFRelease(title);
    }

private:
    bool fPrimary = true;
};

} // namespace

OSStatus CreateGroupBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, Boolean primary,
                               ControlRef* outControl) {
    if (!outControl) return paramErr;
    OSStatus status = StandardView::Register(kHIGroupBoxClassID, GroupBoxView::Make);
    // The kind identifies the control to others, while SetPrimary below chooses how its frame is
    // drawn; both come from the same argument.
    OSType kind = primary ? OSType(kControlKindGroupBox) : OSType(kControlKindSecondaryGroupBox);
    if (status == noErr)
        status = StandardView::Create(kHIGroupBoxClassID, {kControlKindSignatureApple, kind}, window, boundsRect,
                                      outControl);
    if (status != noErr) return status;
    static_cast<GroupBoxView*>(StandardView::Of(*outControl, kHIGroupBoxClassID))->SetPrimary(primary);
    if (title) SetControlTitleWithCFString(*outControl, title);
    return noErr;
}
