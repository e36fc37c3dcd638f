// The bodies of the resource kinds the sources describe, each read up to its
// closing brace and turned into the resource's bytes (big-endian).
//
//   'STR ', 'Estr'  one text: a length-prefixed string
//   'STR#'          texts, one item each: a 16-bit count, then the strings
//   'ALRT'          bounds TOP LEFT BOTTOM RIGHT; items DITL-ID; stages WORD;
//                   position WORD (0x300A when left out)
//   'DITL'          one line per item: [disabled] KIND TOP LEFT BOTTOM RIGHT DATA
//                   KIND: button checkbox radio static edit (DATA a text),
//                   icon picture (DATA a resource id), user (no DATA)
//   'TEXT'          one or more texts, joined: the bytes without a length
//   'styl'          one line per style run: run START FONT FACE SIZE
//                   [color RED GREEN BLUE]; a 16-bit count, then 20-byte
//                   records (start, height and ascent 0, font, face and a
//                   pad byte, size, colour)
//   'SCER'          one line per sense code: ASC "text"; the records back to back
//   'SCEr'          one line per sense code: ASC ASCQ "text"; a 16-bit count first
//   'KPl#'          one line per drive: drive DESCRIPTION-ID FAMILY RANK SPEED-MAP
//                   "display name" "identification"; a 32-bit count, then
//                   80-byte records (four 32-bit words, two 32-byte strings)
//   'MENU'          title "text"; [disabled]; one line per item:
//                   item "text" [key "K"] [submenu ID] [mark N] [style N]
//                   [icon N] [disabled]; the classic layout: id, width,
//                   height, definition id, filler, enable flags (bit 0 the
//                   menu, bit n item n), the title, per item its text, icon,
//                   key, mark and style, then a zero byte
//   'MBAR'          menu ids: a 16-bit count, then the ids
//   'WIND', 'CNTL', 'PBrd', 'PAT ', 'SICN', 'pltt', 'ppat': RezGraphicBodies
//   'aete', 'vers': RezScriptingBodies
//   any type        hex "0A0B ..." (one or more texts of hex digits)
#pragma once

#include "RezTokenStream.h"

#include <vector>

class RezBodies {
public:
    static std::vector<UInt8> Read(ResType type, SInt16 id, RezTokenStream& in);

private:
    static std::vector<UInt8> String(RezTokenStream& in);
    static std::vector<UInt8> StringList(RezTokenStream& in);
    static std::vector<UInt8> PlainText(RezTokenStream& in);
    static std::vector<UInt8> StyleRuns(RezTokenStream& in);
    static std::vector<UInt8> Alert(RezTokenStream& in);
    static std::vector<UInt8> ItemList(RezTokenStream& in);
    static void Item(RezTokenStream& in, std::vector<UInt8>& out);
    static std::vector<UInt8> SenseTexts(RezTokenStream& in);
    static std::vector<UInt8> QualifiedSenseTexts(RezTokenStream& in);
    static std::vector<UInt8> DriveList(RezTokenStream& in);
    static void Drive(RezTokenStream& in, std::vector<UInt8>& out);
    static std::vector<UInt8> Menu(RezTokenStream& in, SInt16 id);
    static bool MenuItem(RezTokenStream& in, std::vector<UInt8>& out, bool mayDisable);
    static std::vector<UInt8> MenuBar(RezTokenStream& in);
    static std::vector<UInt8> Hex(RezTokenStream& in);
};
