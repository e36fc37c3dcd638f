// A picture turned into what a tattooing recorder prints: the picture fitted
// into a square whose inscribed circle stands for the disc up to radius 570,
// as grey levels, and then as polar rings of samples for the radii 250 to
// 569, each ring 3744 samples running clockwise from straight below the
// centre.
#pragma once

#include "base/MacTypes.h"
#include "carbon/drawing/QuickDraw.h"

class TFSSpec;

// The grey picture: kGreySide rows of kGreySide bytes from the top, each the
// index of the pixel in the platform's 8-bit grey table (0 white, 255 black).
inline constexpr long kGreySide = 2048;
inline constexpr long kGreyBytes = kGreySide * kGreySide;
inline constexpr long kTattooFirstRadius = 250;
inline constexpr long kTattooLastRadius = 569;
inline constexpr long kTattooOuterRadius = 570;
inline constexpr long kTattooRingBytes = 3744;
inline constexpr long kTattooPolarBytes = (kTattooLastRadius - kTattooFirstRadius + 1) * kTattooRingBytes;

// The invert setting of the tattoo dialog: false prints dark where the
// picture is dark; never stored.
extern bool cInvertLabel;

// Draws the file's picture into a size × size grey buffer (kept as grey
// table indexes), fitted so that the shorter side fills the square and the
// longer one is cut, centred. The status of a picture that cannot be read.
OSStatus DrawPicture(const TFSSpec& file, UInt8* grey, long size);
// Fills the kGreyBytes grey picture. A picture that cannot be read posts
// message 8105/2 naming the file and its status, then throws the silent
// code 1.
void GetPictureGrayscaleData(const TFSSpec& file, UInt8* grey);
// Fills the kTattooPolarBytes rings from the grey picture.
void ConvertToPolarCoordinates(const UInt8* grey, UInt8* polar);
void GetPolarDataFromFSSpec(const TFSSpec& file, UInt8* polar);

// The preview of a label: the picture drawn on the free area of the disc, a
// ring whose inner radius is percentUsed per cent of its outer one, inverted
// with the invert setting, its edges framed; kPreviewSide pixels square,
// drawn at four times that and scaled down. The caller disposes the
// picture. Without a file, a bare ring. A picture that cannot be read posts
// 8105/2 and throws the silent code 1.
inline constexpr long kPreviewSide = 196;
inline constexpr long kPreviewDrawnSide = 784;
PicHandle GetLabelPreviewPicture(const TFSSpec* file, short percentUsed, bool invert);
// Whether the pixel (h, v) of a side x side square lies on the ring of the
// free area: inside the square's oval and outside the oval inset by
// half - half x percentUsed / 100 on every side.
bool InDiscClipRegion(long h, long v, long side, short percentUsed);
// The inset of the inner oval.
long DiscClipInset(long side, short percentUsed);
