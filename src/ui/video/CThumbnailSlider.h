// The slider laid over the bottom edge of a cell's picture: its knob chooses
// the frame of a movie that stands for it, or the key slide of a slide show,
// and the picture follows as the knob moves.
#pragma once

#include "src/hiview/views/CHIView.h"

class KavorMediaAsset;

class CThumbnailSlider {
public:
    CThumbnailSlider() = default;
    ~CThumbnailSlider() = default;
    CThumbnailSlider(const CThumbnailSlider&) = delete;
    CThumbnailSlider& operator=(const CThumbnailSlider&) = delete;

    // pictureFrame: the picture's frame in the cell view's coordinates.
    void Build(CHIView cellView, const Rect& pictureFrame, KavorMediaAsset* asset);
    void Destroy();
    // The cell that carried the slider went, and the slider with it.
    void Forget() { fSlider = CHIView(); fAsset = nullptr; }
    bool Exists() const { return !fSlider.IsNull(); }
    // 1 when the point (window coordinates) is on the slider, else 0.
    short GetPartHit(const CGPoint& windowPoint) const;
    void Track();

private:
    static void LiveTracking(ControlRef control, ControlPartCode part);

    CHIView fSlider;
    KavorMediaAsset* fAsset = nullptr;
};
