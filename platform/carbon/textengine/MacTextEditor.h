// The multilingual text engine: text objects (TXN) that lay plain text out
// in a frame of a window, wrapped at the frame's width inside its margins,
// scroll it within the frame and draw it into the window's port.
//
// Coordinates: the frame and the view rectangle are the port's (a window's
// port counts from the top-left of its content). The destination and text
// rectangles count from the top-left of the area inside the margins, with
// the text scrolled to its beginning at top 0; scrolling by n pixels moves
// both up by n. The text rectangle is as wide as the wrapping width and as
// tall as the laid-out lines.
//
// Text is stored as characters: 'TEXT' data in the system encoding (Mac
// Roman) gives one character a byte; offsets count characters. Returns,
// line feeds and return-line-feed pairs end paragraphs. Every object draws
// in the application font at 12 points, black, each line as high as the
// font's whole-pixel ascent and descent. Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/windows/MacWindows.h"
#include "files/Files.h"

struct OpaqueTXNObject;
using TXNObject = OpaqueTXNObject*;
using TXNFrameID = UInt32;
using TXNFrameOptions = UInt32;
using TXNFrameType = UInt32;
using TXNFileType = OSType;
using TXNPermanentTextEncodingType = UInt32;
using TXNObjectRefcon = void*;
using TXNDataType = OSType;
using TXNOffset = UInt32;
using TXNControlTag = FourCharCode;
using TXNScrollUnit = UInt32;

enum : TXNFrameOptions {
    kTXNReadOnlyMask = 1u << 5,
    kTXNNoSelectionMask = 1u << 7,
};

enum : TXNFrameType { kTXNTextEditStyleFrameType = 1 };
enum : TXNFileType { kTXNTextFile = 'TEXT' };
enum : TXNPermanentTextEncodingType { kTXNSystemDefaultEncoding = 0, kTXNMacOSEncoding = 1 };
enum : TXNDataType { kTXNTextData = 'TEXT' };
enum : TXNOffset { kTXNStartOffset = 0, kTXNEndOffset = 0x7FFFFFFF };
enum : TXNControlTag { kTXNMarginsTag = 'marg' };
enum : TXNScrollUnit { kTXNScrollUnitsInPixels = 0 };

// A data type or tag the object does not keep.
inline constexpr OSStatus kTXNDataTypeNotAllowedErr = -22015;

struct TXNMargins {
    SInt16 topMargin;
    SInt16 leftMargin;
    SInt16 bottomMargin;
    SInt16 rightMargin;
};

union TXNControlData {
    UInt32 uValue;
    SInt32 sValue;
    TXNMargins* marginsPtr;
};

struct TXNLongRect {
    SInt32 top;
    SInt32 left;
    SInt32 bottom;
    SInt32 right;
};

// A new, empty object in the window's frame. Only text-edit style frames of
// plain text without a file are made (paramErr otherwise); the margins start
// at 0.
OSStatus TXNNewObject(const FSSpec* iFileSpec, WindowRef iWindow, const Rect* iFrame, TXNFrameOptions iFrameOptions,
                      TXNFrameType iFrameType, TXNFileType iFileType, TXNPermanentTextEncodingType iPermanentEncoding,
                      TXNObject* oTXNObject, TXNFrameID* oTXNFrameID, TXNObjectRefcon iRefCon);
void TXNDeleteObject(TXNObject iTXNObject);

// Only the margins are kept; iClearAll sets them back to 0 first. Margins
// below 0 are paramErr.
OSStatus TXNSetTXNObjectControls(TXNObject iTXNObject, Boolean iClearAll, ItemCount iControlCount,
                                 const TXNControlTag iControlTags[], const TXNControlData iControlData[]);

// Replaces the characters from iStartOffset up to iEndOffset (both cut to
// the text's length) with the data, and lays the text out again.
OSStatus TXNSetData(TXNObject iTXNObject, TXNDataType iDataType, const void* iDataPtr, ByteCount iDataSize,
                    TXNOffset iStartOffset, TXNOffset iEndOffset);

// Any of the three may be null.
OSStatus TXNGetRectBounds(TXNObject iTXNObject, Rect* oViewRect, TXNLongRect* oDestinationRect,
                          TXNLongRect* oTextRect);

// Positive deltas move toward the end of the text. Scrolling stops at the
// beginning and where the last line meets the bottom margin; the deltas come
// back as far as the text moved.
OSStatus TXNScroll(TXNObject iTXNObject, TXNScrollUnit iVerticalScrollUnit, TXNScrollUnit iHorizontalScrollUnit,
                   SInt32* ioVerticalDelta, SInt32* ioHorizontalDelta);

// Keeps the frame's top-left; the text wraps at the new width.
void TXNResizeFrame(TXNObject iTXNObject, UInt32 iWidth, UInt32 iHeight, TXNFrameID iTXNFrameID);

// Draws the lines that show inside the margins into the port of the world
// given, or the window's port, within the port's clip. Nothing is erased:
// in a compositing window the views behind the text paint its background.
void TXNDraw(TXNObject iTXNObject, GWorldPtr iDrawPort);
