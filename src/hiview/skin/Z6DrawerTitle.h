// The title strip of a drawer: a background picture with the view's title
// in white.
#pragma once

#include "src/hiview/skin/TCGImageRef.h"
#include "src/hiview/views/TViewPlus.h"

class Z6DrawerTitle : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.melvo.tcl.Z6DrawerTitle";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'Z6DT';

    using TViewPlus::TViewPlus;
    ~Z6DrawerTitle() override;

    void Draw(RgnHandle region, CGContextRef context) override;
    void InitializeSelf(TCarbonEvent& event) override;

private:
    TCGImageRef fCaptionImage;
};
