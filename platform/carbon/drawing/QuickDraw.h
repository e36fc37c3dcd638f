// QuickDraw: graphics ports, offscreen worlds, regions, colours and pictures.
//
// Every port keeps its pixels in a Cairo image surface of 32-bit direct colour
// (0xXXRRGGBB words in the machine's byte order). There are no windows yet, so
// the ports are the screen's own port (current at start) and the offscreen
// worlds the program makes. Pictures are stored as PNG data: a 'PICT'
// resource holds a PNG file, and its frame is the image's size at the origin.
// Regions are sets of rectangles (pixman regions). Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/windows/Screens.h"

struct OpaqueGrafPtr;
using CGrafPtr = OpaqueGrafPtr*;
using GrafPtr = CGrafPtr;
using GWorldPtr = CGrafPtr;

struct OpaqueGDevice;
using GDHandle = OpaqueGDevice*;

struct MacRegion;
using RgnHandle = MacRegion*;

struct OpaquePixMap;
using PixMapHandle = OpaquePixMap*;

struct ColorTable;
using CTabHandle = ColorTable**;

using QDErr = OSErr;
using GWorldFlags = UInt32;

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

struct Pattern {
    UInt8 pat[8];
};

struct PenState {
    Point pnLoc;
    Point pnSize;
    short pnMode;
    Pattern pnPat;
};

// A picture: the handle holds the PNG data.
struct Picture;
using PicHandle = Picture**;

inline constexpr OSErr cDepthErr = -157;
inline constexpr OSErr pixmapTooDeepErr = -148;
inline constexpr OSErr noMemForPictPlaybackErr = -145;
inline constexpr OSErr badPictErr = -11000; // unreadable picture data

enum : GWorldFlags {
    pixPurge = 1 << 0,
    noNewDevice = 1 << 1,
    useTempMem = 1 << 2,
    keepLocal = 1 << 3,
    pixelsPurgeable = 1 << 6,
    pixelsLocked = 1 << 7,
    // UpdateGWorld's answers.
    reallocPix = 1 << 0,
    clipPix = 1 << 0,
    stretchPix = 1 << 1,
};

// Pen modes: patCopy paints the pattern's set bits in the fore colour and its
// clear bits in the back colour; patXor inverts the pixels under the set bits,
// whatever the colours, so the same drawing twice leaves the pixels as they were
// (marks shown and hidden over anything); patBic paints only the set bits, in
// the back colour (the grey wash over disabled panes). Other pen modes paint as
// patCopy.
enum : short {
    srcOr = 1,
    srcXor = 2,
    srcBic = 3,
    patCopy = 8,
    patXor = 10,
    patBic = 11,
};

// Transfer modes of CopyBits. On direct colour, ditherCopy copies; transparent
// leaves the destination where the source has the destination's back colour.
enum : short {
    srcCopy = 0,
    transparent = 36,
    ditherCopy = 64,
};

// Ports and worlds. The current port starts as the screen's port.
void GetGWorld(CGrafPtr* port, GDHandle* gdh);
void SetGWorld(CGrafPtr port, GDHandle gdh);
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
Rect* GetPortBounds(CGrafPtr port, Rect* rect);
// Moves the port's coordinate system: the pixels stay, their coordinates change.
void SetPortBounds(CGrafPtr port, const Rect* rect);
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
PixMapHandle GetPortPixMap(CGrafPtr port);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
Boolean IsPortColor(CGrafPtr port);
// A port of its own on the main screen, in global coordinates (its bounds the
// screen's); null without memory. DisposePort frees it; when it was the
// current port, the screen's port becomes current.
CGrafPtr CreateNewPort();
void DisposePort(CGrafPtr port);

// Graphics devices: one main device as deep as the screen (32 bits).
GDHandle GetMainDevice();
GDHandle GetGDevice();
// The deepest device under the global rectangle.
GDHandle GetMaxDevice(const Rect* globalRect);
short GetDeviceDepth(GDHandle gdh);

// Offscreen worlds. depth 0 takes the depth of the deepest device under the
// bounds; 32 and 1 are the pixel depths kept. The bounds are the port's bounds.
// A 1-bit world draws like any port and then keeps each pixel black or white,
// whichever the colour drawn lies nearer to (so a copy into it with srcCopy
// turns dark pixels black and light ones white); its pixel map holds the
// pixels as a bitmap, a set bit (most significant first) for black, rows of
// an even number of bytes, refreshed after each drawing call.
QDErr NewGWorld(GWorldPtr* world, short depth, const Rect* bounds, CTabHandle cTable, GDHandle device,
                GWorldFlags flags);
void DisposeGWorld(GWorldPtr world);
// Resizes the world to the new bounds, keeping the pixels that still fit at
// their place (clipPix); negative answers are errors.
GWorldFlags UpdateGWorld(GWorldPtr* world, short depth, const Rect* bounds, CTabHandle cTable, GDHandle device,
                         GWorldFlags flags);
PixMapHandle GetGWorldPixMap(GWorldPtr world);
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
GWorldFlags GetPixelsState(PixMapHandle pm);
void SetPixelsState(PixMapHandle pm, GWorldFlags state);
Ptr GetPixBaseAddr(PixMapHandle pm);
// Row bytes with the pixel map flag (bit 15) set, as the record holds them.
short GetPixMapRowBytesField(PixMapHandle pm);
long GetPixRowBytes(PixMapHandle pm);
short GetPixDepth(PixMapHandle pm);
Rect* GetPixBounds(PixMapHandle pm, Rect* bounds);
// The result of the last QuickDraw call that can fail.
OSErr QDError();

// Regions.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void SetEmptyRgn(RgnHandle rgn);
void RectRgn(RgnHandle rgn, const Rect* rect);
void SetRectRgn(RgnHandle rgn, short left, short top, short right, short bottom);
void CopyRgn(RgnHandle src, RgnHandle dst);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
// What is in a and not in b.
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void OffsetRgn(RgnHandle rgn, short dh, short dv);
Boolean EmptyRgn(RgnHandle rgn);
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);
Boolean PtInRgn(Point pt, RgnHandle rgn);
// The region of a one-bit bitmap's set pixels, in the bitmap's coordinates:
// a bitmap in memory or a 1-bit world's (GetPortBitMapForCopyBits).
// pixmapTooDeepErr for a deeper port's pixels, paramErr without either.
OSErr BitMapToRegion(RgnHandle region, const BitMap* bMap);

// Clipping of the current port.
void GetClip(RgnHandle rgn);
void SetClip(RgnHandle rgn);
void ClipRect(const Rect* rect);

// Colours and pen of the current port.
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
void GetPenState(PenState* state);
void SetPenState(const PenState* state);
void PenNormal();
// The pen's place in the current port.
void MoveTo(short h, short v);
void GetPen(Point* pt);
// The pen is a rectangle of pnSize hanging below and right of the pen's place.
void PenSize(short width, short height);
void PenPat(const Pattern* pat);
void PenMode(short mode);
// The back pattern of the current port, which EraseRect paints.
void BackPat(const Pattern* pat);
Pattern* GetPortBackPat(CGrafPtr port, Pattern* pat);
// The standard patterns: black, white and the 50 % grey checkerboard.
Pattern* GetQDGlobalsBlack(Pattern* pat);
Pattern* GetQDGlobalsWhite(Pattern* pat);
Pattern* GetQDGlobalsGray(Pattern* pat);

// Text state of the current port. Theme text drawn in the port's own font
// (kThemeCurrentPortFont) takes the family, size and face from here.
using Style = unsigned char;
enum : Style {
    normal = 0,
    bold = 1,
    italic = 2,
    underline = 4,
};
void TextFont(short familyID);
void TextSize(short size);
void TextFace(Style face);
void TextMode(short mode);
short GetPortTextFont(CGrafPtr port);
short GetPortTextSize(CGrafPtr port);
Style GetPortTextFace(CGrafPtr port);
short GetPortTextMode(CGrafPtr port);

// Moves the current port's coordinate system so that its top-left is (h, v):
// the pixels stay, the visible region moves with them, the clip stays in
// local coordinates.
void SetOrigin(short h, short v);

// Drawing into the current port, within its clip and visible regions.
void EraseRect(const Rect* rect);
// The shapes below draw with the pen's pattern, mode and size; patterns line
// up with the port's pixels, so neighbouring fills join without a seam.
void PaintRect(const Rect* rect);
// Frames lie inside the rectangle, as wide as the pen; a pen wider than half
// the rectangle fills it.
void FrameRect(const Rect* rect);
// Corners curved by ovals ovalWidth wide and ovalHeight high.
void FrameRoundRect(const Rect* rect, short ovalWidth, short ovalHeight);
void FrameOval(const Rect* rect);
// The pen swept from its place to (h, v), both ends included; the pen ends
// at (h, v).
void LineTo(short h, short v);
void Line(short dh, short dv);
// Moves the pixels within rect of the current port by (dh, dv); the part of
// rect that is left uncovered is erased in the back colour and returned in
// updateRgn (local coordinates). Limited to the clip and visible regions.
void ScrollRect(const Rect* rect, short dh, short dv, RgnHandle updateRgn);
// The colour between back colour and fore colour (given in foreGround, where
// the answer goes); false when no colour lies distinctly between them.
Boolean GetGray(GDHandle device, const RGBColor* backGround, RGBColor* foreGround);
// Copies between ports named by their bitmaps (GetPortBitMapForCopyBits),
// scaling when the rectangles differ in size; maskRgn (destination
// coordinates) and the current port's clip limit what changes when the
// destination is the current port. A source that is a one-bit bitmap in
// memory (baseAddr, rowBytes, bounds) is copied unscaled with srcCopy,
// srcOr, srcXor (inverting under its set bits) or srcBic.
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, short mode,
              RgnHandle maskRgn);

// Pictures. GetPicture reads 'PICT' id from the resource chain.
PicHandle GetPicture(short pictureID);
// The picture's frame; empty for data that is not a picture.
Rect* QDGetPictureBounds(PicHandle picture, Rect* frame);
// Draws the picture (PNG data) scaled into dstRect of the current port;
// QDError gives paramErr for other data.
void DrawPicture(PicHandle picture, const Rect* dstRect);

// Rectangles.
void SetRect(Rect* r, short left, short top, short right, short bottom);
void OffsetRect(Rect* r, short dh, short dv);
// Moves the sides inwards by dh and dv (outwards when negative); a rectangle
// that becomes empty is (0, 0, 0, 0).
void InsetRect(Rect* r, short dh, short dv);
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst);
Boolean EmptyRect(const Rect* r);

// Reading pixels back, for the program's own checks and tests: the colour at
// a point in the port's coordinates (black outside the port).
RGBColor GetPortPixel(CGrafPtr port, short h, short v);
