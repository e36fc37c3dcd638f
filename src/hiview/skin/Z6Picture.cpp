/*
 * Shows a picture in one of four forms: at its natural size, scaled to the view, or built from a
 * row or a column of tiles. LoadImages finds the form from the view's title, while SetImage
 * supplies a picture directly; Draw then takes the first form that has images. GetImageRect gives
 * the area for the reported structure region, for hits and for the pressed shade, so these three
 * agree.
 */
#include "src/hiview/skin/Z6Picture.h"

#include "src/hiview/skin/UCGImagePool.h"

#include <cmath>

namespace {

CGFloat WidthOf(const TCGImageRef& image) {
    return image.IsNull() ? 0 : CGFloat(CGImageGetWidth(image.Get()));
}

CGFloat HeightOf(const TCGImageRef& image) {
    return image.IsNull() ? 0 : CGFloat(CGImageGetHeight(image.Get()));
}

void DrawAt(CGContextRef context, const TCGImageRef& image, CGFloat x, CGFloat y) {
    CGContextDrawImage(context, CGRectMake(x, y, WidthOf(image), HeightOf(image)), image.Get());
}

TCGImageRef Lookup(const TCFString& name) {
    return UCGImagePool::GetImage(name, TCFString());
}

} // namespace

// Shrinks rect about its centre to the proportions width by height; it never grows. Both widths
// must be nonzero, as they are divided by. A rect of 200 by 100 for a square picture has a ratio
// of 0.5 against 1, so it becomes 100 wide, inset by 50 on each side.
void SetRectAspectRatio(HIRect& rect, CGFloat width, CGFloat height) {
    CGFloat wanted = height / width;
    CGFloat own = rect.size.height / rect.size.width;
    if (own > wanted) {
        CGFloat newHeight = std::trunc(wanted * rect.size.width);
        rect = CGRectInset(rect, 0, (rect.size.height - newHeight) / 2);
    } else if (own < wanted) {
        CGFloat newWidth = std::trunc(rect.size.height / wanted);
        rect = CGRectInset(rect, (rect.size.width - newWidth) / 2, 0);
    }
}

Z6Picture::Z6Picture(HIViewRef view) : TViewPlus(view) {
    ChangeAutoInvalidateFlags(kAutoInvalidateOnActivate | kAutoInvalidateOnHilite | kAutoInvalidateOnEnable,
                              0);
}

Z6Picture::~Z6Picture() = default;

void Z6Picture::InitializeSelf(TCarbonEvent& event) {
    TViewPlus::InitializeSelf(event);
    LoadImages();
}

OSStatus Z6Picture::TitleChanged() {
    LoadImages();
    return noErr;
}

void Z6Picture::LoadImages() {
    fImage = fDisabledImage = fScaledImage = TCGImageRef();
    fLeft = fHTile = fRight = fTop = fVTile = fBottom = TCGImageRef();

    TCFString title = GetCHIView().GetDescriptor();
    TCFString extension = title.HasSuffix(".png") ? TCFString() : TCFString(".png");
    // The titles "a" and "a.png" both find "a.png" here.
    fImage = Lookup(title + extension);
    fDisabledImage = Lookup(title + ".disabled" + extension);
    // Each form is looked up only when the ones before it are missing, so a title with a plain
    // picture costs no search for tiles. Only a missing left piece starts the search for the
    // column.
    if (fImage.IsNull()) fScaledImage = Lookup(title + ".scaled" + extension);
    if (fImage.IsNull() && fScaledImage.IsNull()) {
        fLeft = Lookup(title + ".left" + extension);
        fHTile = Lookup(title + ".htile" + extension);
        fRight = Lookup(title + ".right" + extension);
    }
    if (fImage.IsNull() && fScaledImage.IsNull() && fLeft.IsNull()) {
        fTop = Lookup(title + ".top" + extension);
        fVTile = Lookup(title + ".vtile" + extension);
        fBottom = Lookup(title + ".bottom" + extension);
    }
    Invalidate();
}

float Z6Picture::GetAlpha() {
    return fAlpha;
}

void Z6Picture::SetAlpha(float alpha) {
    fAlpha = alpha;
}

bool Z6Picture::GetBlackBackground() {
    return fBlackBackground;
}

void Z6Picture::SetBlackBackground(bool blackBackground) {
    fBlackBackground = blackBackground;
}

void Z6Picture::SetImage(const TCGImageRef& image, bool scaled, bool keepAspectRatio, bool blackBackground) {
    // Must come before the image is stored: if emptying the title brings on TitleChanged,
    // LoadImages clears every picture, the new one included.
    GetCHIView().SetDescriptor(TCFString());
    fKeepAspectRatio = keepAspectRatio;
    fBlackBackground = blackBackground;
    (scaled ? fScaledImage : fImage) = image;
}

HIRect Z6Picture::GetImageRect() {
    HIRect bounds = Bounds();
    // A plain picture keeps its own size, even beyond the bounds. Tiles, or no picture at all,
    // count as the full bounds.
    if (!fImage.IsNull())
        return CGRectMake(bounds.origin.x, bounds.origin.y, WidthOf(fImage), HeightOf(fImage));
    if (!fScaledImage.IsNull() && fKeepAspectRatio)
        SetRectAspectRatio(bounds, WidthOf(fScaledImage), HeightOf(fScaledImage));
    return bounds;
}

OSStatus Z6Picture::GetRegion(ControlPartCode part, RgnHandle region) {
    if (part != kControlStructureMetaPart) return TViewPlus::GetRegion(part, region);
    HIRect r = GetImageRect();
    SetRectRgn(region, short(std::trunc(CGRectGetMinX(r))), short(std::trunc(CGRectGetMinY(r))),
               short(std::trunc(CGRectGetMaxX(r))), short(std::trunc(CGRectGetMaxY(r))));
    return noErr;
}

ControlPartCode Z6Picture::HitTest(const CGPoint& point) {
    UInt32 command = 0;
    GetControlCommandID(GetViewRef(), &command);
    // A picture with no command is decoration and takes no clicks.
    if (command == 0 || !CGRectContainsPoint(GetImageRect(), point)) return kControlNoPart;
    return kPressedPart;
}

void Z6Picture::Draw(RgnHandle, CGContextRef context) {
    bool faded = GetAlpha() != 1.0f;
    if (faded) {
        // The alpha covers everything drawn until the restore at the end, the pressed shade too:
        // at 0.5 the shade's 0.3 acts as 0.15.
        CGContextSaveGState(context);
        CGContextSetAlpha(context, GetAlpha());
    }
    HIRect bounds = Bounds();
    if (!fImage.IsNull()) {
        // The disabled picture replaces only a plain image, only while the view is inactive, and
        // is drawn at its own size.
        const TCGImageRef& shown = !fDisabledImage.IsNull() && !IsActive() ? fDisabledImage : fImage;
        DrawAt(context, shown, bounds.origin.x, bounds.origin.y);
    } else if (!fScaledImage.IsNull()) {
        DrawScaled(context);
    } else if (!fLeft.IsNull() || !fHTile.IsNull() || !fRight.IsNull()) {
        DrawHTile(context);
    } else if (!fTop.IsNull() || !fVTile.IsNull() || !fBottom.IsNull()) {
        DrawVTile(context);
    }
    if (GetHilite() == kPressedPart) {
        CGContextSaveGState(context);
        CGContextSetRGBFillColor(context, 0, 0, 0, 0.3f);
        CGContextFillRect(context, GetImageRect());
        CGContextRestoreGState(context);
    }
    if (faded) CGContextRestoreGState(context);
}

void Z6Picture::DrawScaled(CGContextRef context) {
    HIRect bounds = Bounds();
    HIRect target = bounds;
    if (fKeepAspectRatio) SetRectAspectRatio(target, WidthOf(fScaledImage), HeightOf(fScaledImage));
    // Bars remain only where fitting made the target smaller than the bounds, and they are filled
    // before the picture is drawn.
    if (fBlackBackground && !CGRectEqualToRect(target, bounds)) CGContextFillRect(context, bounds);
    CGContextDrawImage(context, target, fScaledImage.Get());
}

void Z6Picture::DrawHTile(CGContextRef context) {
    HIRect b = Bounds();
    CGFloat a = WidthOf(fLeft), tile = WidthOf(fHTile), c = WidthOf(fRight);
    CGFloat left = CGRectGetMinX(b), right = CGRectGetMaxX(b), top = CGRectGetMinY(b);
    if (a > 0) DrawAt(context, fLeft, left, top);
    if (tile > 0) {
        // The last tile is cut where the right piece begins, so a right piece
        // with transparent parts shows no tile behind them.
        CGContextSaveGState(context);
        CGContextClipToRect(context, CGRectMake(left + a, top, right - c - (left + a), CGRectGetHeight(b)));
        // In a view 100 wide with end pieces of 10 and a tile of 30, tiles start at 10, 40 and 70;
        // the last would reach 100 and is clipped at 90. The test for a positive tile width also
        // keeps this loop from running forever on a missing tile.
        for (CGFloat x = left + a; x < right - c; x += tile)
            DrawAt(context, fHTile, x, top);
        CGContextRestoreGState(context);
    }
    if (c > 0) DrawAt(context, fRight, right - c, top);
}

void Z6Picture::DrawVTile(CGContextRef context) {
    HIRect b = Bounds();
    CGFloat a = HeightOf(fTop), tile = HeightOf(fVTile), c = HeightOf(fBottom);
    CGFloat left = CGRectGetMinX(b), top = CGRectGetMinY(b), bottom = CGRectGetMaxY(b);
    if (a > 0) DrawAt(context, fTop, left, top);
    // Unclipped: the bottom piece is drawn over the last tile.
    if (tile > 0)
        for (CGFloat y = top + a; y < bottom - c; y += tile)
            DrawAt(context, fVTile, left, y);
    // Drawn last, so that it covers the overrun: with a height of 100, a top of 20, tiles of 25
    // and a bottom of 15, the last tile spans 70 to 95 and this piece starts at 85.
    if (c > 0) DrawAt(context, fBottom, left, bottom - c);
}
