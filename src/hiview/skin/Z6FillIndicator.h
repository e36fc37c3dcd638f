// The disc fill gauge: a quarter-circle sector of the full picture shown
// over the empty picture in proportion to value / maximum. A change of value
// after the first is animated in seven steps from the previous fraction.
#pragma once

#include "src/hiview/skin/TCGImageRef.h"
#include "src/hiview/views/TViewPlus.h"

class Z6FillIndicator : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.melvo.tcl.Z6FillIndicator";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = '6Fil';
    static constexpr int kAnimationSteps = 7;

    using TViewPlus::TViewPlus;
    ~Z6FillIndicator() override;

    void Draw(RgnHandle region, CGContextRef context) override;
    OSStatus ValueChanged() override;
    void InitializeSelf(TCarbonEvent& event) override;

    // value / maximum, unbounded above; 0 without a positive maximum.
    double CalculateCurrentP() const;

protected:
    // Not computed yet.
    static constexpr double kUnset = -1.0;

    double GetFraction() const { return fFraction; }

private:
    void Animate(double target);

    TCGImageRef fFullImage;
    TCGImageRef fEmptyImage;
    double fFraction = kUnset;
    double fPreviousFraction = kUnset;
};
