// TextEdit: editable text records over our own text engine.
//
// A record holds Mac Roman bytes (at most 32767) in its text handle, lays them
// out in lines with Pango (broken at the destination rectangle's width, or at
// returns only when crOnly is negative) and draws them, with the selection
// and the caret, into its port (inPort: the port current at TENew, which a
// caller may change). Coordinates are the port's local ones.
//
// A single-style record has one font, face and size for all its text (txFont,
// txFace, txSize) and one line height. A multi-style record (TEStyleNew) keeps
// runs of styles; adjacent runs of one style are always merged. Its txSize is
// -1, and so are lineHeight and fontAscent while every line takes the height
// of its tallest style; a positive lineHeight makes every line that high.
//
// Font numbers map to the bundled faces by kind: Monaco and Courier to the
// monospaced face, Times and New York to the serif face, every other family
// to the sans-serif face. Size 0 is 12 points. Bold, italic and underline
// are drawn; condense and extend narrow or widen the letter spacing by one
// pixel; outline and shadow draw as plain.
//
// Cut and Copy of a single-style record fill the private text scrap
// (TEScrapHandle); TEToScrap and TEFromScrap move it to and from the system
// scrap's 'TEXT'. A multi-style record cuts and copies to the system scrap
// itself, 'TEXT' and 'styl', and TEStylePaste pastes both from there; a
// 'styl' flavour is used only when 2 + 20 × count bytes are there and its
// starts rise within the text, else the text comes in with the insertion
// point's style. 'styl' data is a style scrap record as it lies in memory.
//
// A new record is inactive: TEActivate shows the selection (a highlight) or
// the caret, which TEIdle blinks every GetCaretTime ticks. An inactive record
// shows neither. Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/QuickDraw.h"

struct TERec;
using TEPtr = TERec*;
using TEHandle = TERec**;
using CharsHandle = Handle;
using StyleField = unsigned char;
using CharParameter = SInt16;

// Called while the mouse is held in TEClick; answering false ends tracking.
using TEClickLoopProcPtr = Boolean (*)(TEPtr pTE);
using TEClickLoopUPP = TEClickLoopProcPtr;
TEClickLoopUPP NewTEClickLoopUPP(TEClickLoopProcPtr proc);
void DisposeTEClickLoopUPP(TEClickLoopUPP upp);

namespace textedit_internal {
class TextEngine;
}

// The text record. lineStarts holds nLines + 1 entries: the offset of each
// line's first byte, then teLength. nLines does not count the empty line
// after a text that ends with a return (its caret still goes there), nor
// any line of an empty text.
struct TERec {
    Rect destRect;
    Rect viewRect;
    Rect selRect;
    short lineHeight;
    short fontAscent;
    Point selPoint;
    short selStart;
    short selEnd;
    short active;
    TEClickLoopUPP clickLoop;
    SInt32 clickTime;
    short clickLoc;
    SInt32 caretTime;
    short caretState;
    short just;
    short teLength;
    Handle hText;
    short crOnly;
    short txFont;
    StyleField txFace;
    short txMode;
    short txSize;
    GrafPtr inPort;
    short nLines;
    textedit_internal::TextEngine* engine;
    short lineStarts[32769];
};

// Alignment (just and TESetAlignment); the Appearance Manager names the
// others (teFlushDefault, teJustCenter, teJustRight).
enum : short {
    teCenter = 1,
    teFlushRight = -1,
    teFlushLeft = -2,
};

// Style records keep the classic packing: 2-byte alignment, no holes beyond
// the face's filler byte.
#pragma pack(push, 2)
struct TextStyle {
    short tsFont;
    StyleField tsFace;
    short tsSize;
    RGBColor tsColor;
};

// One run of a style scrap: where it starts (relative to the scrap's text),
// its style's line height and ascent, then the style.
struct ScrpSTElement {
    SInt32 scrpStartChar;
    short scrpHeight;
    short scrpAscent;
    short scrpFont;
    StyleField scrpFace;
    short scrpSize;
    RGBColor scrpColor;
};

struct StScrpRec {
    short scrpNStyles;
    ScrpSTElement scrpStyleTab[1];
};
#pragma pack(pop)
static_assert(sizeof(TextStyle) == 12);
static_assert(sizeof(ScrpSTElement) == 20);
using StScrpPtr = StScrpRec*;
using StScrpHandle = StScrpRec**;

// The modes of TESetStyle and TEContinuousStyle.
enum : short {
    doFont = 1,
    doFace = 2,
    doSize = 4,
    doColor = 8,
    doAll = 15,
    addSize = 16,
    doToggle = 32,
};

// Face bits beyond QuickDraw's bold, italic and underline.
enum : StyleField {
    outline = 8,
    shadow = 16,
    condense = 32,
    extend = 64,
};

// Characters TEKey treats as commands rather than text.
enum : CharParameter {
    kTEBackspaceChar = 8,
    kTETabChar = 9,
    kTEReturnChar = 13,
    kTELeftArrowChar = 28,
    kTERightArrowChar = 29,
    kTEUpArrowChar = 30,
    kTEDownArrowChar = 31,
    kTEForwardDeleteChar = 0x7F,
};

// Ticks between two blinks of the caret.
UInt32 GetCaretTime();

void TEInit();

// Records. The destination rectangle is where the text lies (its width is
// where lines break); the view rectangle is what is drawn.
TEHandle TENew(const Rect* destRect, const Rect* viewRect);
TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle hTE);

// Text. TESetText copies the bytes, puts the insertion point at the end and
// draws nothing. TEGetText answers the record's own handle.
void TESetText(const void* text, long length, TEHandle hTE);
CharsHandle TEGetText(TEHandle hTE);
// Lays the text out again after a change of rectangles, font or crOnly.
void TECalText(TEHandle hTE);

// Selection and input. Offsets are pinned to the text.
void TESetSelect(long selStart, long selEnd, TEHandle hTE);
void TEActivate(TEHandle hTE);
void TEDeactivate(TEHandle hTE);
void TEIdle(TEHandle hTE);
// pt in local coordinates. Shift extends the selection (fExtend), a second
// click within the double-click time at the same place takes the word. While
// the button stays down the selection follows the mouse.
void TEClick(Point pt, Boolean fExtend, TEHandle hTE);
// Inserts a printable character (32 and up), a tab or a return in place of
// the selection; backspace, forward delete and the four arrows act; other
// control characters do nothing.
void TEKey(CharParameter key, TEHandle hTE);

// Editing. TEInsert puts text before the selection, which it keeps after it.
void TECut(TEHandle hTE);
void TECopy(TEHandle hTE);
void TEPaste(TEHandle hTE);
void TEDelete(TEHandle hTE);
void TEInsert(const void* text, long length, TEHandle hTE);

// Display.
void TESetAlignment(short just, TEHandle hTE);
// Draws the lines that cross rUpdate (local coordinates) within the view
// rectangle, without erasing first.
void TEUpdate(const void* rUpdate, TEHandle hTE);
// Moves the destination rectangle by (dh, dv) and redraws the view.
void TEScroll(short dh, short dv, TEHandle hTE);
// As TEScroll, but never past the first line's top or the last line's bottom.
void TEPinScroll(short dh, short dv, TEHandle hTE);
// With automatic view on, TESelView and every edit scroll the selection into
// the view.
void TEAutoView(Boolean fAuto, TEHandle hTE);
void TESelView(TEHandle hTE);
void TESetClickLoop(TEClickLoopUPP clikProc, TEHandle hTE);

// Measuring. TEGetOffset: the offset nearest to pt; TEGetPoint: the point at
// the bottom left of the character at offset (bottom of its line).
short TEGetOffset(Point pt, TEHandle hTE);
Point TEGetPoint(short offset, TEHandle hTE);
// The height in pixels of lines startLine to endLine (1-based, inclusive),
// in either order, pinned to the lines there are.
SInt32 TEGetHeight(SInt32 endLine, SInt32 startLine, TEHandle hTE);

// Styles. A single-style record's style is its txFont, txFace and txSize:
// TESetStyle and TEUseStyleScrap leave it alone. On an
// insertion point TESetStyle sets the style the next typed or inserted
// characters take, until the selection moves.
void TESetStyle(short mode, const TextStyle* newStyle, Boolean fRedraw, TEHandle hTE);
// The style of the character at offset (the last one at the end), with its
// line height and ascent.
void TEGetStyle(short offset, TextStyle* theStyle, short* lineHeight, short* fontAscent, TEHandle hTE);
// Keeps the mode bits of the attributes that are the same over the whole
// selection and answers whether all asked ones are; for the face, tsFace
// holds the bits every character has.
Boolean TEContinuousStyle(short* mode, TextStyle* aStyle, TEHandle hTE);
// The number of style runs over the range.
SInt32 TENumStyles(SInt32 rangeStart, SInt32 rangeEnd, TEHandle hTE);
// A new style scrap of the selection, starts relative to its start; one run
// of the insertion point's style for an empty selection.
StScrpHandle TEGetStyleScrapHandle(TEHandle hTE);
// Puts the styles of newStyles over the range.
void TEUseStyleScrap(SInt32 rangeStart, SInt32 rangeEnd, StScrpHandle newStyles, Boolean fRedraw, TEHandle hTE);
// TEInsert with the runs of hST (or the insertion point's style without them).
void TEStyleInsert(const void* text, long length, StScrpHandle hST, TEHandle hTE);
// Pastes the system scrap's 'TEXT' with its 'styl' in place of the selection.
void TEStylePaste(TEHandle hTE);

// The private text scrap.
OSErr TEFromScrap();
OSErr TEToScrap();
Handle TEScrapHandle();
SInt32 TEGetScrapLength();
void TESetScrapLength(SInt32 length);
