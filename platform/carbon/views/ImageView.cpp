// The image view: its image scaled into its bounds, half transparent while
// greyed.
#include "carbon/views/ControlDefinitions.h"
#include "carbon/views/StandardView.h"

#include "base/MacErrors.h"

#include <cstring>

namespace {

constexpr CGFloat kGreyedAlpha = 0.5f;

// Holds one reference of its own to the image, taken in SetImage and given back there or in the
// destructor. Both ways in, the control data and HIImageViewSetImage, pass through SetImage.
class ImageView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view) { return new ImageView(view); }
    ~ImageView() override {
        if (fImage) CGImageRelease(fImage);
    }

    void SetImage(CGImageRef image) {
        // The new image is retained before the old one is released: if both are the same image,
        // releasing first could free it.
        if (image) CGImageRetain(image);
        if (fImage) CGImageRelease(fImage);
        fImage = image;
        Invalidate();
    }
    // Lends the view's own reference; a caller that keeps the image must retain it.
    CGImageRef Image() const { return fImage; }

protected:
    void Draw(CGContextRef context, CGRect bounds) override {
        if (!fImage) return;
        CGContextSaveGState(context);
        if (!IsActiveAndEnabled()) CGContextSetAlpha(context, kGreyedAlpha);
        // The image is stretched to the bounds without keeping its proportions, so one of 200 by
        // 100 fills a square view squeezed.
        CGContextDrawImage(context, bounds, fImage);
        CGContextRestoreGState(context);
    }

    // Image content set through the control data becomes the image.
    OSStatus SetData(ControlPartCode, ResType tag, Size size, const void* data) override {
        if (tag != kControlImageViewContentTag || !data || size != Size(sizeof(ControlButtonContentInfo)))
            return eventNotHandledErr;
        ControlButtonContentInfo content;
        std::memcpy(&content, data, sizeof content);
        if (content.contentType != kControlContentCGImageRef) return errDataNotSupported;
        SetImage(content.u.imageRef);
        // The same result as for an unknown tag, even though the image was taken; a caller cannot
        // tell from it that the view changed.
        return eventNotHandledErr;
    }

private:
    CGImageRef fImage = nullptr;
};

ImageView* ImageOf(HIViewRef view) {
    // The cast holds because views of this class ID are made by ImageView::Make. A null from Of
    // stays null, and the callers that take a view from outside test for it.
    return static_cast<ImageView*>(StandardView::Of(view, kHIImageViewClassID));
}

} // namespace

OSStatus HIImageViewCreate(CGImageRef inImage, HIViewRef* outControl) {
    if (!outControl) return paramErr;
    OSStatus status = StandardView::Register(kHIImageViewClassID, ImageView::Make);
    if (status == noErr)
        status = StandardView::Create(kHIImageViewClassID, {kControlKindSignatureApple, kControlKindImageView}, nullptr,
                                      nullptr, outControl);
    if (status != noErr) return status;
    // A null image is allowed and gives a view that draws nothing.
    ImageOf(*outControl)->SetImage(inImage);
    return noErr;
}

OSStatus HIImageViewSetImage(HIViewRef inView, CGImageRef inImage) {
    ImageView* view = ImageOf(inView);
    if (!view) return paramErr;
    view->SetImage(inImage);
    return noErr;
}

// The caller owns the reference returned and must release it; null means no such view or no image.
CGImageRef HIImageViewCopyImage(HIViewRef inView) {
    ImageView* view = ImageOf(inView);
    if (!view || !view->Image()) return nullptr;
    return CGImageRetain(view->Image());
}
