// Static text: the view system keeps its text, style and truncation; the
// view draws them, one line shortened with an ellipsis when a truncation is
// set, else wrapped to its width.
#include "carbon/views/ControlDefinitions.h"
#include "carbon/views/StandardView.h"

#include "base/MacErrors.h"

#include <cmath>
#include <cstring>

namespace {

// Draws a piece of static text and creates the control that shows it. The class has no fields of
// its own: each drawing asks for the text, style and truncation anew through GetControlData, and
// SetData only asks for a redraw when one of them changes. CreateStaticTextControl registers the
// class, makes the view and then sends it the text and style as control data, in that order
// because the data needs a view to belong to.
constexpr TruncCode kNoTruncation = -1;

class StaticTextView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view) { return new StaticTextView(view); }

protected:
    void Draw(CGContextRef context, CGRect bounds) override {
        CFStringRef text = nullptr;
        // The get hands over a reference of its own, which the end of Draw releases. When it fails
        // or gives null there is nothing to draw and nothing to release.
        if (GetControlData(View(), kControlEntireControl, kControlStaticTextCFStringTag, sizeof text, &text,
                           nullptr) != noErr ||
            !text)
            return;
        HIThemeTextInfo info{};
        info.state = IsActiveAndEnabled() ? kThemeStateActive : kThemeStateInactive;
        info.fontID = StyleFont(kThemeSystemFont);
        info.horizontalFlushness = Flush();
        info.verticalFlushness = kHIThemeTextVerticalFlushTop;
        TruncCode truncation = Truncation();
        if (truncation != kNoTruncation) {
            info.options = kHIThemeTextBoxOptionStronglyVertical;
            // Only truncMiddle shortens in the middle; any other value, truncEnd among them,
            // shortens at the end.
            info.truncationPosition =
                truncation == truncMiddle ? kHIThemeTextTruncationMiddle : kHIThemeTextTruncationEnd;
            info.truncationMaxLines = 1;
        }
        HIThemeDrawTextBox(text, &bounds, &info, context, kHIThemeOrientationNormal);
        CFRelease(text);
    }

    // The height of a line of its font ('thei').
    OSStatus GetData(ControlPartCode, ResType tag, Size size, void* buffer, Size* outSize) override {
        if (tag != kControlStaticTextTextHeightTag) return eventNotHandledErr;
        HIThemeTextInfo info{};
        info.state = kThemeStateActive;
        info.fontID = StyleFont(kThemeSystemFont);
        info.options = kHIThemeTextBoxOptionStronglyVertical;
        CGFloat height = 0;
        HIThemeGetTextDimensions(CFSTR(" "), 0, &info, nullptr, &height, nullptr);
        // Rounded up so that a whole line fits: a measured height of 15.2 is reported as 16.
        SInt16 lineHeight = SInt16(std::ceil(height));
        *outSize = sizeof lineHeight;
        // A null buffer asks for the size alone, so the size is filled in before this test. With a
        // buffer the caller's size must match exactly, 2 bytes here.
        if (!buffer) return noErr;
        if (size != *outSize) return errDataSizeMismatch;
        std::memcpy(buffer, &lineHeight, sizeof lineHeight);
        return noErr;
    }

    // What the view system keeps for it changes how it looks.
    OSStatus SetData(ControlPartCode, ResType tag, Size, const void*) override {
        if (tag == kControlStaticTextCFStringTag || tag == kControlStaticTextTruncTag || tag == kControlFontStyleTag)
            Invalidate();
        // Left unhandled so that the event goes on to the view system, which stores the data;
        // answering noErr would end it here.
        return eventNotHandledErr;
    }

private:
    TruncCode Truncation() const {
        TruncCode truncation = kNoTruncation;
        if (GetControlData(View(), kControlEntireControl, kControlStaticTextTruncTag, sizeof truncation, &truncation,
                           nullptr) != noErr)
            return kNoTruncation;
        return truncation;
    }

    // The style's justification counts only when its flags include kControlUseJustMask. Without
    // the flag, or when the get fails, the text is flush left.
    HIThemeTextHorizontalFlush Flush() const {
        ControlFontStyleRec style{};
        if (GetControlData(View(), kControlEntireControl, kControlFontStyleTag, sizeof style, &style, nullptr) !=
                noErr ||
            !(style.flags & kControlUseJustMask))
            return kHIThemeTextHorizontalFlushLeft;
        if (style.just == teJustCenter) return kHIThemeTextHorizontalFlushCenter;
        if (style.just == teJustRight) return kHIThemeTextHorizontalFlushRight;
        return kHIThemeTextHorizontalFlushLeft;
    }
};

} // namespace

OSStatus CreateStaticTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text,
                                 const ControlFontStyleRec* style, ControlRef* outControl) {
    if (!outControl) return paramErr;
    OSStatus status = StandardView::Register(kHIStaticTextViewClassID, StaticTextView::Make);
    if (status == noErr)
        status = StandardView::Create(kHIStaticTextViewClassID, {kControlKindSignatureApple, kControlKindStaticText},
                                      window, boundsRect, outControl);
    if (status != noErr) return status;
    CFStringRef contents = text ? text : CFSTR("");
    SetControlData(*outControl, kControlEntireControl, kControlStaticTextCFStringTag, sizeof contents, &contents);
    if (style) SetControlData(*outControl, kControlEntireControl, kControlFontStyleTag, sizeof *style, style);
    return noErr;
}
