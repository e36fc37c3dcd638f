/*
 * Builds pattern and palette resources byte by byte, loads them through the QuickDraw calls and
 * checks both the loaded result and the pixels or port colours it leads to. Each test adds its
 * bytes to a temporary resource file, asks for them by id and, where it paints, reads single
 * pixels back from an 8 × 8 world that is the current port. TwoByTwo and Palette make well-formed
 * data, which the tests of refusal then damage by one byte or cut short. Pen, back pattern and
 * colours are state of the port, so the order of the calls inside a test matters.
 */
#include "CurrentWorld.h"
#include "TempResourceFile.h"

#include "base/MacErrors.h"
#include "carbon/drawing/Palettes.h"
#include "carbon/drawing/Patterns.h"

#include <gtest/gtest.h>

namespace {

constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

bool Same(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A 'ppat' of 2 × 2 pixels, 8 bits each, in the classic layout: the pattern
// record, the pixel map, the pixels (2 bytes a row) and a colour table of
// two entries (index 0 red, 5 blue).
std::vector<UInt8> TwoByTwo() {
    // The parts are the pattern record (28), the pixel map (50), the pixels (4), the colour
    // table's header (8) and two entries of 8 bytes, 106 in all. The pixel map thus starts at 28,
    // the pixels at 78 and the table at 82; the offsets written below count from the start of the
    // resource.
    std::vector<UInt8> b(28 + 50 + 4 + 8 + 16, 0);
    WriteBE16(&b[0], 1);
    WriteBE32(&b[2], 28);      // pixel map
    WriteBE32(&b[6], 28 + 50); // pixels
    UInt8* map = &b[28];
    // The high bit marks a pixel map as opposed to a plain bitmap; the rest is the 2 bytes a row.
    WriteBE16(map + 4, 0x8002); // row bytes
    WriteBE16(map + 10, 2);     // bottom
    WriteBE16(map + 12, 2);     // right
    WriteBE16(map + 32, 8);     // pixel size
    WriteBE32(map + 42, 28 + 50 + 4);
    UInt8* pixels = &b[78];
    // A checkerboard of the values 0 and 5: red, blue, then blue, red.
    pixels[0] = 0, pixels[1] = 5, pixels[2] = 5, pixels[3] = 0;
    UInt8* table = &b[82];
    // The table stores the number of entries less one.
    WriteBE16(table + 6, 1); // two entries
    WriteBE16(table + 8, 0), WriteBE16(table + 10, 0xFFFF);
    // The second entry has the value 5 although it stands at position 1, so colours must be found
    // by the stored value and not by position.
    WriteBE16(table + 16, 5), WriteBE16(table + 22, 0xFFFF);
    return b;
}

// A 'pltt' of the given colours: count, 14 reserved bytes, 16-byte entries.
std::vector<UInt8> Palette(std::initializer_list<RGBColor> colors) {
    std::vector<UInt8> b(16, 0);
    WriteBE16(&b[0], UInt16(colors.size()));
    for (const RGBColor& c : colors) {
        // Three colour channels take the first 6 bytes of an entry; the other 10 stay zero.
        std::vector<UInt8> entry(16, 0);
        WriteBE16(&entry[0], c.red), WriteBE16(&entry[2], c.green), WriteBE16(&entry[4], c.blue);
        b.insert(b.end(), entry.begin(), entry.end());
    }
    return b;
}

class Patterns : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(fCurrent.Status(), noErr); }

    TempResourceFile fResources;
    CurrentWorld fCurrent{Rect{0, 0, 8, 8}};
    // Initialised from fCurrent, so it has to be declared after it.
    GWorldPtr fWorld = fCurrent.World();
};

// In each byte the highest bit is the leftmost pixel, and a set bit paints black: 0xF0 blackens
// the left four pixels of the first four rows, 0x0F the right four of the others. A resource
// shorter than 8 bytes and a missing one both give null.
TEST_F(Patterns, APatternResourceBecomesThePen) {
    fResources.AddBytes('PAT ', 200, {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F});
    fResources.AddBytes('PAT ', 201, {0xF0, 0xF0});
    PatHandle pat = GetPattern(200);
    ASSERT_NE(pat, nullptr);
    EXPECT_EQ((*pat)->pat[4], 0x0F);
    EXPECT_EQ(GetPattern(201), nullptr);
    EXPECT_EQ(GetPattern(202), nullptr);

    PenPat(*pat);
    Rect r = {0, 0, 8, 8};
    PaintRect(&r);
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 0, 0), RGBColor{0, 0, 0}));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 4, 0), kWhite));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 4, 4), RGBColor{0, 0, 0}));
}

TEST_F(Patterns, PatternListItemsAndTheBackPatternThatEraseRectPaints) {
    // Two items; a third is claimed by the count but cut off.
    fResources.AddBytes('PAT#', 130, {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0});
    Pattern pat;
    // Starts as white, all zero, while both whole items begin with another value, so pat[0] shows
    // whether a call wrote anything. Items count from 1, which makes 0 as wrong as 4.
    GetQDGlobalsWhite(&pat);
    for (short index : {0, 3, 4}) {
        GetIndPattern(&pat, 130, index);
        EXPECT_EQ(pat.pat[0], 0) << "item " << index << " leaves the pattern alone";
    }
    GetIndPattern(&pat, 131, 1);
    EXPECT_EQ(pat.pat[0], 0) << "missing list";
    GetIndPattern(&pat, 130, 2);
    EXPECT_EQ(pat.pat[0], 0xFF);
    EXPECT_EQ(pat.pat[1], 0);

    Rect r = {0, 0, 8, 8};
    EraseRect(&r);
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 0, 1), kWhite)) << "the white back pattern is the back colour";
    BackPat(&pat);
    EraseRect(&r);
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 0, 0), RGBColor{0, 0, 0}));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 0, 1), kWhite));
    Pattern back;
    // Byte 2 is the third row, which is 0xFF again in this striped pattern.
    EXPECT_EQ(GetPortBackPat(fWorld, &back)->pat[2], 0xFF);
}

// A pixel's place in the tile is its port coordinates modulo 2: 2, 1 becomes 0, 1 and is blue,
// while 7, 7 becomes 1, 1 and is red.
TEST_F(Patterns, AColourPatternTilesTheRectangleFromThePortsCorner) {
    fResources.AddBytes('ppat', 128, TwoByTwo());
    PixPatHandle pat = GetPixPat(128);
    ASSERT_NE(pat, nullptr);
    EXPECT_EQ(QDError(), noErr);
    Rect r = {1, 1, 8, 8};
    FillCRect(&r, pat);
    DisposePixPat(pat);
    constexpr RGBColor red = {0xFFFF, 0, 0}, blue = {0, 0, 0xFFFF};
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 0, 0), RGBColor{0, 0, 0})) << "outside the rectangle";
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 1, 1), red));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 2, 1), blue));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 3, 2), blue));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 7, 7), red));
}

// Each case changes a single byte of good data. The value 0xFF at offset 8, for example, turns the
// pixel offset 78 (0x4E) into 0xFF4E, far past the 106 bytes. A right edge of 17 needs 17 bytes a
// row at 8 bits a pixel, but the rows have 2.
TEST_F(Patterns, ColourPatternsThatDoNotHoldTogetherAreRefused) {
    struct Case {
        const char* name;
        size_t offset;
        UInt8 value;
    } cases[] = {
        {"pixel map past the end", 3, 0xFF},
        {"pixels past the end", 8, 0xFF},
        {"colour table past the end", 28 + 45, 0xFF},
        {"pixel size 3", 28 + 33, 3},
        {"packed", 28 + 17, 1},
        {"wider than its rows", 28 + 13, 17},
        {"not a full-colour pattern", 1, 2},
    };
    // Each case gets an id of its own, so no lookup can find the data of an earlier one.
    short id = 300;
    for (const Case& c : cases) {
        std::vector<UInt8> bytes = TwoByTwo();
        bytes[c.offset] = c.value;
        fResources.AddBytes('ppat', id, bytes);
        EXPECT_EQ(GetPixPat(id), nullptr) << c.name;
        EXPECT_EQ(QDError(), paramErr) << c.name;
        ++id;
    }
    std::vector<UInt8> cut = TwoByTwo();
    // The byte lost is the last one of the blue entry.
    cut.resize(cut.size() - 1);
    fResources.AddBytes('ppat', id, cut);
    EXPECT_EQ(GetPixPat(id), nullptr) << "colour table cut short";
    EXPECT_EQ(GetPixPat(999), nullptr);
    // A missing resource is told apart from a damaged one, which gives paramErr.
    EXPECT_EQ(QDError(), resNotFound);
}

TEST_F(Patterns, PaletteEntriesBecomeTheColoursOfThePort) {
    constexpr RGBColor grey = {0x8888, 0x8888, 0x8888}, green = {0, 0xFFFF, 0};
    fResources.AddBytes('pltt', 500, Palette({kWhite, grey, green}));
    std::vector<UInt8> cut = Palette({kWhite, grey});
    cut.resize(cut.size() - 1);
    fResources.AddBytes('pltt', 501, cut);
    EXPECT_EQ(GetNewPalette(501), nullptr);
    EXPECT_EQ(GetNewPalette(502), nullptr);

    PaletteHandle palette = GetNewPalette(500);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetPaletteSize(palette), 3);
    // The -1 is a marker and not a window; the palette set with it is the one that GetPalette
    // answers for a null window.
    SetPalette(reinterpret_cast<WindowRef>(-1), palette, false);
    EXPECT_EQ(GetPalette(nullptr), palette);

    // Entries count from 0: 0 is white, 1 grey and 2 green.
    PmForeColor(2);
    PmBackColor(1);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    EXPECT_TRUE(Same(fore, green));
    EXPECT_TRUE(Same(back, grey));

    // An entry beyond the palette leaves the colour alone.
    PmForeColor(3);
    PmForeColor(-1);
    GetForeColor(&fore);
    EXPECT_TRUE(Same(fore, green));

    DisposePalette(palette);
    EXPECT_EQ(GetPalette(nullptr), nullptr);
    // Entry 0 was white, so a foreground that is still green shows that the disposed palette is no
    // longer consulted.
    PmForeColor(0);
    GetForeColor(&fore);
    EXPECT_TRUE(Same(fore, green));
}

} // namespace
