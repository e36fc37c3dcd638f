/*
 * Lays a slider control over the lower edge of a picture and carries its value into the asset.
 * Build makes the control and stores this object as its reference; the control's action then finds
 * the object again and calls Track, which sets the key slide or the preview time. The asset is
 * borrowed, so Destroy or Forget must come before it goes.
 */
#include "src/ui/video/CThumbnailSlider.h"

#include "carbon/views/ControlDefinitions.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CFileInfo.h"

namespace {
constexpr SInt32 kSteps = 1000;
} // namespace

void CThumbnailSlider::LiveTracking(ControlRef control, ControlPartCode) {
    if (auto* slider = reinterpret_cast<CThumbnailSlider*>(GetControlReference(control))) slider->Track();
}

void CThumbnailSlider::Build(CHIView cellView, const Rect& frame, KavorMediaAsset* asset) {
    Destroy();
    fAsset = asset;
    // From 4 above the picture's bottom edge to 16 below it, and 7 wider on each side: a picture
    // from 20 to 100 across with its bottom at 70 gives 13 to 107 across, 66 to 86 down.
    const Rect bounds{short(frame.bottom - 4), short(frame.left - 7), short(frame.bottom + 16), short(frame.right + 7)};
    ControlRef control = nullptr;
    // One callback serves all sliders; the control's reference tells them apart.
    static const ControlActionUPP action = NewControlActionUPP(LiveTracking);
    OSStatus status = CreateSliderControl(nullptr, &bounds, 0, 0, kSteps,
                                          kControlSliderPointsDownOrRight, 0, true, action, &control);
    if (status != noErr) LException::Throw(status);
    fSlider = CHIView(control);
    SetControlReference(control, SRefCon(this));
    if (auto* slideshow = dynamic_cast<KavorMediaAssetSlideshow*>(asset)) {
        // Slides count from 1, so the value is the slide number itself. With one slide or none
        // there is nothing to choose and the control is hidden.
        SetControl32BitMaximum(control, SInt32(slideshow->GetNumberOfItems()));
        SetControl32BitMinimum(control, 1);
        SetControl32BitValue(control, SInt32(slideshow->KeySlide()));
        if (slideshow->GetNumberOfItems() <= 1) HIViewSetVisible(control, false);
    } else if (CFileInfo* info = asset->GetFileInfo(); info && info->GetDuration() > 0) {
        // Time becomes thousandths of the duration: 30 of 120 gives 250. The test above keeps a
        // zero duration out of the division.
        SetControl32BitValue(control, SInt32(asset->GetPreviewTime() * kSteps / info->GetDuration()));
    }
    cellView.AddSubview(fSlider);
    HIRect place = CGRectMake(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    HIViewSetFrame(control, &place);
}

void CThumbnailSlider::Destroy() {
    if (fSlider.IsNull()) return;
    ControlRef control = fSlider;
    // The members are cleared before the control is disposed, so a call to Track in between finds
    // nothing to do.
    fSlider = CHIView();
    fAsset = nullptr;
    DisposeControl(control);
}

short CThumbnailSlider::GetPartHit(const CGPoint& windowPoint) const {
    if (fSlider.IsNull()) return 0;
    HIPoint point = windowPoint;
    if (OSStatus status = HIViewConvertPoint(&point, nullptr, fSlider); status != noErr) LException::Throw(status);
    return CGRectContainsPoint(fSlider.Bounds(), point) ? 1 : 0;
}

void CThumbnailSlider::Track() {
    if (fSlider.IsNull() || !fAsset) return;
    const SInt32 value = GetControl32BitValue(fSlider);
    if (auto* slideshow = dynamic_cast<KavorMediaAssetSlideshow*>(fAsset)) {
        slideshow->SetKeySlide(value);
    } else if (CFileInfo* info = fAsset->GetFileInfo()) {
        // The reverse of Build's scaling: 250 of a duration of 120 gives 30. The product is formed
        // in 64 bits before the division.
        fAsset->SetPreviewTime(SInt64(value) * info->GetDuration() / kSteps);
    }
}
