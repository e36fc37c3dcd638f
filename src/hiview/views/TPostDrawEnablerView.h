// A one-point child that a TViewPlus keeps frontmost among its subviews:
// drawn after them, it lets the parent draw over them (PostDraw).
#pragma once

#include "src/hiview/views/TViewPlus.h"

class TPostDrawEnablerView : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.ostrel.hif.TPostDrawEnablerView";
    static constexpr OSType kKindSignature = 'Ostr';
    static constexpr OSType kKindCode = 'PDrE';

    using TViewPlus::TViewPlus;

    void Draw(RgnHandle region, CGContextRef context) override;
};
