// The case folding of HFS Plus names. The folding is part of the volume
// format: names are sorted by it, and every reader searches the catalog by it,
// so it stays frozen at the Unicode 2.0 data the format was defined with. It
// folds only letters that have no canonical decomposition (a decomposed name
// folds its base letter instead), in the blocks listed below; later additions
// to Unicode and the Latin Extended Additional and Greek Extended blocks are
// not folded.
#include "text/FastUnicodeCompare.h"

#include <array>

namespace {

// Units first, first + step, ... up to last fold to the unit plus delta
// (modulo 2^16).
struct FoldRange {
    UniChar first;
    UniChar last;
    UniChar step;
    UniChar delta;
};

constexpr FoldRange kFolds[] = {
    {0x0000, 0x0000, 1, 0xFFFF}, // U+0000 sorts last
    // Basic Latin and Latin-1
    {0x0041, 0x005A, 1, 0x20},
    {0x00C6, 0x00C6, 1, 0x20}, // Æ
    {0x00D0, 0x00D0, 1, 0x20}, // Ð
    {0x00D8, 0x00D8, 1, 0x20}, // Ø
    {0x00DE, 0x00DE, 1, 0x20}, // Þ
    // Latin Extended-A: the letters with strokes, ligatures and ENG
    {0x0110, 0x0110, 1, 1},
    {0x0126, 0x0126, 1, 1},
    {0x0132, 0x0132, 1, 1},
    {0x013F, 0x013F, 1, 1},
    {0x0141, 0x0141, 1, 1},
    {0x014A, 0x014A, 1, 1},
    {0x0152, 0x0152, 1, 1},
    {0x0166, 0x0166, 1, 1},
    // Latin Extended-B: pairs in the block
    {0x0182, 0x0184, 2, 1},
    {0x0187, 0x0187, 1, 1},
    {0x018B, 0x018B, 1, 1},
    {0x0191, 0x0191, 1, 1},
    {0x0198, 0x0198, 1, 1},
    {0x01A2, 0x01A4, 2, 1},
    {0x01A7, 0x01A7, 1, 1},
    {0x01AC, 0x01AC, 1, 1},
    {0x01B3, 0x01B5, 2, 1},
    {0x01B8, 0x01B8, 1, 1},
    {0x01BC, 0x01BC, 1, 1},
    {0x01C4, 0x01CA, 3, 2}, // DŽ LJ NJ
    {0x01C5, 0x01CB, 3, 1}, // Dž Lj Nj
    {0x01E4, 0x01E4, 1, 1},
    {0x01F1, 0x01F1, 1, 2}, // DZ
    {0x01F2, 0x01F2, 1, 1}, // Dz
    // Latin Extended-B: capitals whose small letters are IPA letters
    {0x0181, 0x0181, 1, 0x0253 - 0x0181},
    {0x0186, 0x0186, 1, 0x0254 - 0x0186},
    {0x0189, 0x018A, 1, 0x0256 - 0x0189},
    {0x018E, 0x018E, 1, 0x01DD - 0x018E},
    {0x018F, 0x018F, 1, 0x0259 - 0x018F},
    {0x0190, 0x0190, 1, 0x025B - 0x0190},
    {0x0193, 0x0193, 1, 0x0260 - 0x0193},
    {0x0194, 0x0194, 1, 0x0263 - 0x0194},
    {0x0196, 0x0196, 1, 0x0269 - 0x0196},
    {0x0197, 0x0197, 1, 0x0268 - 0x0197},
    {0x019C, 0x019C, 1, 0x026F - 0x019C},
    {0x019D, 0x019D, 1, 0x0272 - 0x019D},
    {0x019F, 0x019F, 1, 0x0275 - 0x019F},
    {0x01A9, 0x01A9, 1, 0x0283 - 0x01A9},
    {0x01AE, 0x01AE, 1, 0x0288 - 0x01AE},
    {0x01B1, 0x01B2, 1, 0x028A - 0x01B1},
    {0x01B7, 0x01B7, 1, 0x0292 - 0x01B7},
    // Greek and Coptic
    {0x0391, 0x03A1, 1, 0x20},
    {0x03A3, 0x03A9, 1, 0x20},
    {0x03E2, 0x03EE, 2, 1},
    // Cyrillic
    {0x0402, 0x0402, 1, 0x50},
    {0x0404, 0x0406, 1, 0x50},
    {0x0408, 0x040B, 1, 0x50},
    {0x040F, 0x040F, 1, 0x50},
    {0x0410, 0x0418, 1, 0x20},
    {0x041A, 0x042F, 1, 0x20},
    {0x0460, 0x0474, 2, 1},
    {0x0478, 0x0480, 2, 1},
    {0x0490, 0x04BE, 2, 1},
    {0x04C3, 0x04C7, 4, 1},
    {0x04CB, 0x04CB, 1, 1},
    // Armenian, Georgian (capitals to the letters of everyday use), Roman
    // numerals, full-width Latin
    {0x0531, 0x0556, 1, 0x30},
    {0x10A0, 0x10C5, 1, 0x30},
    {0x2160, 0x216F, 1, 0x10},
    {0xFF21, 0xFF3A, 1, 0x20},
};

// Units the comparison skips: zero-width joiners and direction marks, the
// deprecated format characters, and the byte-order mark.
struct IgnoredRange {
    UniChar first;
    UniChar last;
};

constexpr IgnoredRange kIgnored[] = {
    {0x200C, 0x200F},
    {0x202A, 0x202E},
    {0x206A, 0x206F},
    {0xFEFF, 0xFEFF},
};

using FoldTable = std::array<UniChar, 0x10000>;

const FoldTable& GetFoldTable() {
    static const FoldTable table = [] {
        FoldTable t;
        for (UInt32 unit = 0; unit < 0x10000; ++unit)
            t[unit] = UniChar(unit);
        for (const FoldRange& range : kFolds) {
            for (UInt32 unit = range.first; unit <= range.last; unit += range.step)
                t[unit] = UniChar(unit + range.delta);
        }
        for (const IgnoredRange& range : kIgnored) {
            for (UInt32 unit = range.first; unit <= range.last; ++unit)
                t[unit] = 0;
        }
        return t;
    }();
    return table;
}

// The next unit that counts, folded, from position; 0 at the end of the name.
UniChar NextFolded(const FoldTable& fold, const UniChar* str, UniCharCount length, UniCharCount& position) {
    while (position < length) {
        UniChar folded = fold[str[position++]];
        if (folded != 0) return folded;
    }
    return 0;
}

} // namespace

UniChar HFSPlusFoldCase(UniChar unit) {
    return GetFoldTable()[unit];
}

SInt32 FastUnicodeCompare(const UniChar* str1, UniCharCount length1, const UniChar* str2,
                          UniCharCount length2) {
    const FoldTable& fold = GetFoldTable();
    UniCharCount i = 0, j = 0;
    for (;;) {
        UniChar c1 = NextFolded(fold, str1, length1, i);
        UniChar c2 = NextFolded(fold, str2, length2, j);
        if (c1 != c2) return c1 < c2 ? -1 : 1;
        if (c1 == 0) return 0;
    }
}
