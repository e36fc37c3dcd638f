// Patterns, colour patterns and palettes written by rezc, read back and drawn
// by QuickDraw.
#include "base/MacErrors.h"
#include "carbon/drawing/Icons.h"
#include "carbon/drawing/Palettes.h"
#include "carbon/drawing/Patterns.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Compares the high byte of each component only, because a pixel 32 bits deep keeps eight bits for
// each: 0xFFFF and 0xFF00 count as equal here.
bool Same(const RGBColor& a, const RGBColor& b) {
    return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8) && (a.blue >> 8) == (b.blue >> 8);
}

// Gives each test a temporary folder for its compiled resources and an offscreen world as the
// current port, so that drawing calls land in pixels the test can read back. A test calls
// CompileAndOpen first, since the resources it asks for come from the file opened there.
class GraphicResources : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kavor-graphics-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so the string must be writable and
        // is copied to fFolder only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
        // Taken before the new world becomes current, so that TearDown has the earlier port and
        // device to go back to.
        GetGWorld(&fSavedPort, &fSavedDevice);
        Rect bounds = {0, 0, 8, 8};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
    }
    void TearDown() override {
        // The order matters: the earlier port becomes current before the world is disposed of, or
        // the current port would be one that no longer exists. The resource file is likewise
        // closed before its folder is deleted.
        SetGWorld(fSavedPort, fSavedDevice);
        DisposeGWorld(fWorld);
        // Still -1 when no file was opened, in which case there is nothing to close.
        if (fRefNum > 0) CloseResFile(fRefNum);
        fs::remove_all(fFolder);
    }

    void CompileAndOpen(const std::string& source) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // rezc finds the whole source. The quotes in the command below keep paths with spaces in
        // one piece.
        std::ofstream(fFolder / "g.rez", std::ios::binary) << source;
        std::string command = std::string("'") + kavortest::BinaryDir() + "/tools/rezc/rezc' -o '" + (fFolder / "g.rsrc").string() +
                              "' '" + (fFolder / "g.rez").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_EQ(OpenResourceFileAtPath((fFolder / "g.rsrc").c_str(), 1, &fRefNum), noErr);
    }

    fs::path fFolder;
    short fRefNum = -1;
    GWorldPtr fWorld = nullptr;
    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
};

TEST_F(GraphicResources, PatternsAndPalettesRoundTrip) {
    CompileAndOpen(R"(
resource 'PAT ' 129 {
    "##......" "##......" "........" "........"
    "........" "........" "........" "........"
}
resource 'ppat' 130 {
    color "w" 0xFFFF 0xFFFF 0xFFFF
    color "r" 0xFFFF 0 0
    color "b" 0 0 0xFFFF
    "rwb"
    "bbr"
}
resource 'pltt' 500 {
    color 0xFFFF 0xFFFF 0xFFFF
    color 0 0 0
    color 0x1111 0x2222 0x3333
}
)");
    PatHandle pat = GetPattern(129);
    ASSERT_NE(pat, nullptr);
    // PaintRect fills with the pen's pattern, so the pattern has to be set on the port first.
    PenPat(*pat);
    Rect all = {0, 0, 8, 8};
    PaintRect(&all);
    // The pattern's black square covers h and v 0 to 1, so (1, 1) is its last pixel and (2, 1) the
    // first white one beside it.
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 1, 1), RGBColor{0, 0, 0}));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 2, 1), RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));

    // Three pixels wide: the tile repeats at h 3, with odd rows padded in the resource.
    PixPatHandle colours = GetPixPat(130);
    ASSERT_NE(colours, nullptr);
    FillCRect(&all, colours);
    // The pattern can go as soon as it is painted; the checks below read the world's pixels.
    DisposePixPat(colours);
    constexpr RGBColor red = {0xFFFF, 0, 0}, blue = {0, 0, 0xFFFF}, white = {0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 0, 0), red));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 1, 0), white));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 2, 0), blue));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 3, 0), red));
    // The tile is two rows high: v 1 reads "bbr", and v 3 is row 3 mod 2 = 1 again, so h 2 is red
    // in both.
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 2, 1), red));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 2, 3), red));

    PaletteHandle palette = GetNewPalette(500);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetPaletteSize(palette), 3);
    RGBColor third = {};
    // Entries count from 0, so 2 is the third colour. It is compared in full 16 bits, not with
    // Same, because it never passes through a pixel.
    GetEntryColor(palette, 2, &third);
    EXPECT_EQ(third.red, 0x1111);
    EXPECT_EQ(third.green, 0x2222);
    EXPECT_EQ(third.blue, 0x3333);
    DisposePalette(palette);
}

TEST_F(GraphicResources, TheFirstSmallIconDrawsItsSetPixels) {
    CompileAndOpen(R"(
resource 'SICN' 200 {
    icon
    "#..............#" "................" "................" "................"
    "................" "................" "................" "................"
    "................" "................" "................" "................"
    "................" "................" "................" "##.............."
    icon
    "################" "################" "################" "################"
    "################" "################" "################" "################"
    "################" "################" "################" "################"
    "################" "################" "################" "################"
}
resource 'SICN' 201 { hex "FFFF" }
)");
    Rect world = {0, 0, 20, 20};
    // The 8 by 8 world from SetUp cannot hold a 16 by 16 icon with a margin, so it is enlarged,
    // then erased to white to give the unset pixels a known colour.
    UpdateGWorld(&fWorld, 32, &world, nullptr, nullptr, 0);
    constexpr RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF}, red = {0xFFFF, 0, 0};
    RGBBackColor(&white);
    EraseRect(&world);
    RGBForeColor(&red);
    // Top 2, left 3: the icon's pixel (0, 0) lands at (3, 2), column 15 of the first row at (18,
    // 2), and column 1 of the last row at (4, 17). The second icon is solid, so any trace of it
    // would redden (4, 2).
    Rect at = {2, 3, 18, 19};
    Handle icons = GetResource('SICN', 200);
    ASSERT_EQ(PlotSICNHandle(&at, kAlignNone, kTransformNone, icons), noErr);
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 3, 2), red));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 18, 2), red));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 4, 17), red));
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 4, 2), white)) << "the second icon is not drawn";
    EXPECT_TRUE(Same(GetPortPixel(fWorld, 5, 17), white));

    // One icon takes 16 rows of 16 bits, 32 bytes; this resource has two, not enough for even one.
    EXPECT_EQ(PlotSICNHandle(&at, kAlignNone, kTransformNone, GetResource('SICN', 201)), paramErr);
}

} // namespace
