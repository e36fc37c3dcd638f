// The bodies of the window, control, border and picture kinds, each read up to
// (not including) its closing brace and turned into the resource's bytes
// (big-endian). Fields may come in any order unless said otherwise; a field
// given twice stops the build.
//
//   'WIND'  bounds TOP LEFT BOTTOM RIGHT; proc ID; [visible]; [goaway];
//           [refcon N]; [title "text"]; [position WORD]: the rectangle, the
//           definition id, visible and close-box words (0x0100 when set),
//           the reference constant, the title, the position (0 when left out)
//   'DLOG'  bounds TOP LEFT BOTTOM RIGHT; proc ID; items DITL-ID; [visible];
//           [goaway]; [refcon N]; [title "text"]; [position WORD]: as 'WIND'
//           with the item list id before the title, and a pad byte before
//           the position when the title ends at an odd offset
//   'CNTL'  bounds TOP LEFT BOTTOM RIGHT; proc ID; [value N] [min N] [max N];
//           [visible]; [refcon N]; [title "text"]: the rectangle, value,
//           visible word, maximum, minimum, definition id, reference
//           constant, title
//   'PBrd'  flags N; [pen V H] (1 1); [offset V H] [shadow V H] [rounding V H]
//           (shadow offset, shadow size, corner ovals; 0 0); [pattern ID]
//           (0, black); [margin TOP LEFT BOTTOM RIGHT]: 30 bytes
//   'PAT '  eight texts of eight pixels, '#' set and '.' clear: 8 bytes
//   'SICN'  icons of sixteen texts of sixteen pixels, '#' and '.', each
//           begun by the word icon: 32 bytes an icon
//   'pltt'  one line per colour: color RED GREEN BLUE (0..65535): a 16-bit
//           count, 14 zero bytes, then 16 bytes a colour (the colour, the
//           rest zero)
//   'ppat'  color "C" RED GREEN BLUE lines naming one character each, then
//           rows of those characters (at most 64 by 64, all rows as long):
//           the full-colour pattern's classic layout with 8-bit pixels
//           indexed in the order of the colours, a zero one-bit pattern
//   'dlgx'  flags N: a dialog's extras (bit 0 the theme background): version
//           0, then the 32-bit flags
//   'tabP'  the item list id of each tab's panel in order (0 an empty
//           panel): a 16-bit count, then the ids
#pragma once

#include "RezTokenStream.h"

#include <vector>

class RezGraphicBodies {
public:
    // Whether this class reads the type's bodies.
    static bool Reads(ResType type);
    static std::vector<UInt8> Read(ResType type, RezTokenStream& in);

private:
    static std::vector<UInt8> Window(RezTokenStream& in);
    static std::vector<UInt8> Dialog(RezTokenStream& in);
    static std::vector<UInt8> Control(RezTokenStream& in);
    static std::vector<UInt8> Border(RezTokenStream& in);
    static std::vector<UInt8> Pattern(RezTokenStream& in);
    static std::vector<UInt8> SmallIcons(RezTokenStream& in);
    static std::vector<UInt8> Palette(RezTokenStream& in);
    static std::vector<UInt8> PixPattern(RezTokenStream& in);
    static std::vector<UInt8> DialogExtras(RezTokenStream& in);
    static std::vector<UInt8> TabPanels(RezTokenStream& in);
    static void Bits(RezTokenStream& in, int size, std::vector<UInt8>& out);
};
