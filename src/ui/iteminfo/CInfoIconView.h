// The icon of the information sheet: draws the icon reference given to it as
// button content, scaled into its bounds, greyed while inactive. The
// reference stays the giver's.
#pragma once

#include "carbon/icons/IconServices.h"
#include "src/hiview/views/TViewPlus.h"

class CInfoIconView : public TViewPlus {
public:
    static constexpr const char* kClassID = "org.kavor.ui.InfoIconView";
    static constexpr OSType kKindSignature = 'Kavr';
    static constexpr OSType kKindCode = 'InIc';

    using TViewPlus::TViewPlus;
    // Once per process, before a window holding the view is built.
    static void Register();

    void Draw(RgnHandle region, CGContextRef context) override;
    OSStatus SetData(OSType tag, ControlPartCode part, Size size, const void* buffer) override;

private:
    IconRef fIconRef = nullptr;
};
