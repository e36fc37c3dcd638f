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
//   'SCER'          one line per sense code: ASC "text"; the records back to back
//   'SCEr'          one line per sense code: ASC ASCQ "text"; a 16-bit count first
//   'KPl#'          one line per drive: drive DESCRIPTION-ID FAMILY RANK SPEED-MAP
//                   "display name" "identification"; a 32-bit count, then
//                   80-byte records (four 32-bit words, two 32-byte strings)
//   any type        hex "0A0B ..." (one or more texts of hex digits)
#pragma once

#include "RezTokenStream.h"

#include <vector>

class RezBodies {
public:
    static std::vector<UInt8> Read(ResType type, RezTokenStream& in);

private:
    static std::vector<UInt8> String(RezTokenStream& in);
    static std::vector<UInt8> StringList(RezTokenStream& in);
    static std::vector<UInt8> Alert(RezTokenStream& in);
    static std::vector<UInt8> ItemList(RezTokenStream& in);
    static void Item(RezTokenStream& in, std::vector<UInt8>& out);
    static std::vector<UInt8> SenseTexts(RezTokenStream& in);
    static std::vector<UInt8> QualifiedSenseTexts(RezTokenStream& in);
    static std::vector<UInt8> DriveList(RezTokenStream& in);
    static void Drive(RezTokenStream& in, std::vector<UInt8>& out);
    static std::vector<UInt8> Hex(RezTokenStream& in);
};
