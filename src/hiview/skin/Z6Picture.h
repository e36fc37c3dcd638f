// A picture from the bundle's PNG files named after the view's title: drawn
// at natural size, scaled to the view, or built from two end pieces and a
// repeated middle tile so that it grows with the window; or an image handed
// over by code (a movie frame, a preview). The whole picture can be faded,
// a scaled image letterboxed on black, and with a command the picture acts
// as a button that darkens while pressed.
//
// The files looked up for a title T (".png" appended unless T ends in it):
// T, T.disabled (drawn while inactive), then T.scaled, then T.left, T.htile,
// T.right, then T.top, T.vtile, T.bottom; each group only when none of the
// groups before it was found.
#pragma once

#include "src/hiview/skin/TCGImageRef.h"
#include "src/hiview/views/TViewPlus.h"

// Narrows rect to the proportions width × height, centred in the old rect;
// the narrowed side is cut toward zero to whole points.
void SetRectAspectRatio(HIRect& rect, CGFloat width, CGFloat height);

class Z6Picture : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.melvo.tcl.Z6Picture";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'Z6Pi';
    static constexpr ControlPartCode kPressedPart = 10;

    explicit Z6Picture(HIViewRef view);
    ~Z6Picture() override;

    void Draw(RgnHandle region, CGContextRef context) override;
    OSStatus GetRegion(ControlPartCode part, RgnHandle region) override;
    ControlPartCode HitTest(const CGPoint& point) override;
    OSStatus TitleChanged() override;
    void InitializeSelf(TCarbonEvent& event) override;

    // Neither setter redraws.
    virtual float GetAlpha();
    virtual void SetAlpha(float alpha);
    // Whether what a letterboxed scaled image leaves free is filled black.
    virtual bool GetBlackBackground();
    virtual void SetBlackBackground(bool blackBackground);
    // Empties the title (and with it every image of the bundle), then shows
    // the image scaled to the view or at natural size.
    virtual void SetImage(const TCGImageRef& image, bool scaled, bool keepAspectRatio, bool blackBackground);

    void LoadImages();
    // The part of the bounds the picture covers.
    HIRect GetImageRect();

private:
    void DrawHTile(CGContextRef context);
    void DrawVTile(CGContextRef context);
    void DrawScaled(CGContextRef context);

    TCGImageRef fImage;
    TCGImageRef fDisabledImage;
    TCGImageRef fScaledImage;
    TCGImageRef fLeft;
    TCGImageRef fHTile;
    TCGImageRef fRight;
    TCGImageRef fTop;
    TCGImageRef fVTile;
    TCGImageRef fBottom;
    float fAlpha = 1.0f;
    bool fBlackBackground = false;
    bool fKeepAspectRatio = false;
};
