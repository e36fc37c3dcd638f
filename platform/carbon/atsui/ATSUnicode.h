// The Unicode text engine as menu pictures use it: styles (font, size, bold,
// italic, colour), one-line layouts of UTF-16 text in one style with a line
// width, a flush factor and truncation, measured and drawn into a Core
// Graphics context with Pango and Cairo. Fonts are the bundled families that
// stand for the classic ones (Fonts.h). A layout's origin is its baseline's
// left end, in the context's coordinates; the text is always drawn upright,
// whichever way the context's y grows. Main thread only.
#pragma once

#include "base/FixMath.h"
#include "base/MacTypes.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/hiview/CoreGraphics.h"

using ATSUStyle = struct OpaqueATSUStyle*;
using ATSUTextLayout = struct OpaqueATSUTextLayout*;
using ATSUFontID = UInt32;
using ATSUAttributeTag = UInt32;
using ATSUAttributeValuePtr = void*;
using ConstATSUAttributeValuePtr = const void*;
using UniCharArrayOffset = unsigned long;
using ATSUTextMeasurement = Fixed;


struct ATSURGBAlphaColor {
    float red;
    float green;
    float blue;
    float alpha;
};

enum : ATSUAttributeTag {
    // Layout controls.
    kATSULineWidthTag = 1,
    kATSULineFlushFactorTag = 5,
    kATSULineTruncationTag = 12,
    kATSUCGContextTag = 32767,
    // Style attributes.
    kATSUQDBoldfaceTag = 256,
    kATSUQDItalicTag = 257,
    kATSUFontTag = 261,
    kATSUSizeTag = 262,
    kATSURGBAlphaColorTag = 288,
};

enum : UInt32 {
    kATSUNoTruncation = 0,
    kATSUTruncateStart = 1,
    kATSUTruncateEnd = 2,
    kATSUTruncateMiddle = 3,
    kATSUTruncFeatNoSquishing = 8,
};

enum : OSStatus {
    kATSUInvalidStyleErr = -8800,
    kATSUInvalidTextLayoutErr = -8801,
    kATSUInvalidAttributeValueErr = -8802,
    kATSUInvalidAttributeTagErr = -8804,
    kATSUInvalidFontErr = -8809,
    kATSUNotSetErr = -8810,
    kATSUInvalidTextRangeErr = -8792,
};

inline constexpr UniCharArrayOffset kATSUFromTextBeginning = 0xFFFFFFFF;
inline constexpr UniCharCount kATSUToTextEnd = 0xFFFFFFFF;
inline constexpr Fixed kATSUUseGrafPortPenLoc = Fixed(0x80000000);

// A font of a family number and a face (bold 1, italic 2); kATSUInvalidFontErr
// for a family no font has.
OSStatus ATSUFONDtoFontID(short fontFamily, Style fontStyle, ATSUFontID* font);

OSStatus ATSUCreateStyle(ATSUStyle* style);
OSStatus ATSUDisposeStyle(ATSUStyle style);
OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count, const ATSUAttributeTag tags[], const ByteCount sizes[],
                           const ATSUAttributeValuePtr values[]);
// The value of one attribute (size bytes at most); kATSUNotSetErr when unset.
OSStatus ATSUGetAttribute(ATSUStyle style, ATSUAttributeTag tag, ByteCount size, ATSUAttributeValuePtr value,
                          ByteCount* actualSize);

// The text is not copied: it must live as long as the layout. Every run
// takes the style of its place; this engine keeps the first run's style.
OSStatus ATSUCreateTextLayoutWithTextPtr(const UniChar* text, UniCharArrayOffset offset, UniCharCount length,
                                         UniCharCount total, ItemCount runCount, const UniCharCount runLengths[],
                                         ATSUStyle styles[], ATSUTextLayout* layout);
OSStatus ATSUDisposeTextLayout(ATSUTextLayout layout);
OSStatus ATSUSetLayoutControls(ATSUTextLayout layout, ItemCount count, const ATSUAttributeTag tags[],
                               const ByteCount sizes[], const ATSUAttributeValuePtr values[]);
OSStatus ATSUGetLayoutControl(ATSUTextLayout layout, ATSUAttributeTag tag, ByteCount size,
                              ATSUAttributeValuePtr value, ByteCount* actualSize);
OSStatus ATSUSetTransientFontMatching(ATSUTextLayout layout, Boolean on);
// The bounds of the drawn pixels of the text with its origin at (x, y), in a
// coordinate space whose y grows down.
OSStatus ATSUMeasureTextImage(ATSUTextLayout layout, UniCharArrayOffset offset, UniCharCount length,
                              ATSUTextMeasurement x, ATSUTextMeasurement y, Rect* bounds);
// Draws into the layout's context (kATSUCGContextTag); kATSUNotSetErr without one.
OSStatus ATSUDrawText(ATSUTextLayout layout, UniCharArrayOffset offset, UniCharCount length,
                      ATSUTextMeasurement x, ATSUTextMeasurement y);

// Whether the system writes right to left (never here).
Boolean TextDirectionIsRightToLeft();
