// The themed list-box frame around a scrolling area. The frame lies just
// outside the bounds, so the structure region reaches 3 points beyond them.
#pragma once

#include "src/hiview/views/TContainerView.h"

class TScrollViewBorder : public TContainerView {
public:
    static constexpr const char* kClassID = "com.ostrel.hif.TScrollViewBorder";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'ScVB';
    static constexpr short kStructureOutset = 3;

    using TContainerView::TContainerView;

    void Draw(RgnHandle region, CGContextRef context) override;
    OSStatus GetRegion(ControlPartCode part, RgnHandle region) override;
};
