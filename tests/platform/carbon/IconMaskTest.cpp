// The masks of one-bit images and one-bit bitmaps copied onto a port with
// the transfer modes icons are drawn with.
#include "carbon/drawing/Icons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 16 × n pictures, '#' set, one 16-bit word a row.
std::vector<UInt8> Bits(const std::vector<std::string>& rows) {
    // The leftmost pixel is the high bit of the first byte. Column 9, for example, is bit 0x40 of
    // the row's second byte. Each string must have at least 16 characters, since the loop reads
    // that many.
    std::vector<UInt8> bits(rows.size() * 2, 0);
    for (size_t v = 0; v < rows.size(); ++v)
        for (size_t h = 0; h < 16; ++h)
            if (rows[v][h] == '#') bits[v * 2 + h / 8] |= UInt8(0x80 >> (h % 8));
    return bits;
}

// The inverse of Bits, so a failed comparison prints as pictures.
std::vector<std::string> Rows(const std::vector<UInt8>& bits) {
    std::vector<std::string> rows(bits.size() / 2, std::string(16, '.'));
    for (size_t v = 0; v < rows.size(); ++v)
        for (size_t h = 0; h < 16; ++h)
            if (bits[v * 2 + h / 8] & (0x80 >> (h % 8))) rows[v][h] = '#';
    return rows;
}

struct MaskCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::vector<std::string> image;
    std::vector<std::string> mask;
};

class CalcMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(CalcMaskTest, MaskIsTheShapeWithItsEnclosedHoles) {
    const MaskCase& c = GetParam();
    // The mask starts as alternating bits, so a byte that CalcMask left unwritten would show as
    // "#.#.#.#." in the result.
    std::vector<UInt8> image = Bits(c.image), mask(image.size(), 0xAA);
    // Both images have 2 bytes a row, and the width is counted in 16-bit words, hence the 1.
    CalcMask(image.data(), mask.data(), 2, 2, short(c.image.size()), 1);
    EXPECT_EQ(Rows(mask), c.mask);
}

// A clear pixel stays out of the mask if it can be reached from the edge through clear neighbours
// beside, above or below it. In the diagonal case the hole at row 1, column 2 has set pixels on
// all four sides, so it is filled even though clear pixels touch its corners.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CalcMaskTest,
    ::testing::Values(
        MaskCase{"closed_ring_is_filled",
                 {"................", ".#####..........", ".#...#..........", ".#####..........", "................"},
                 {"................", ".#####..........", ".#####..........", ".#####..........", "................"}},
        MaskCase{"open_ring_is_not",
                 {"................", ".#####..........", ".#..............", ".#####..........", "................"},
                 {"................", ".#####..........", ".#..............", ".#####..........", "................"}},
        MaskCase{"diagonal_gap_keeps_the_hole_closed",
                 {"..#.............", ".#.#............", "..#.............", "................"},
                 {"..#.............", ".###............", "..#.............", "................"}},
        MaskCase{"empty", {"................", "................"}, {"................", "................"}},
        MaskCase{"full", {"################", "################"}, {"################", "################"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A one-bit bitmap onto a 32-bit world.
class OneBitCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current port is saved before the new world replaces it. Black and white are then set
        // because a one-bit copy takes the foreground colour for set bits and the background
        // colour for clear ones.
        GetGWorld(&fSavedPort, &fSavedDevice);
        Rect bounds = {0, 0, 4, 16};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
        const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&black);
        RGBBackColor(&white);
    }
    void TearDown() override {
        // The saved port comes back first, so that the world isn't the current port when it is
        // disposed of.
        SetGWorld(fSavedPort, fSavedDevice);
        DisposeGWorld(fWorld);
    }
    // The world's first row: '#' black, '.' white, '?' anything else.
    std::string Row() const {
        std::string row;
        for (short h = 0; h < 16; ++h) {
            RGBColor c = GetPortPixel(fWorld, h, 0);
            // The sum of the three high bytes runs from 0 for black to 765 for white; a tinted or
            // blended pixel falls between and shows as '?'.
            int level = (c.red >> 8) + (c.green >> 8) + (c.blue >> 8);
            row += level == 0 ? '#' : level == 3 * 255 ? '.' : '?';
        }
        return row;
    }
    // Draws the first row pixel by pixel with the port's foreground and background colours, so
    // CopyBits has no part in setting up the destination.
    void Paint(const std::string& row) {
        for (short h = 0; h < 16; ++h) {
            Rect pixel{0, h, 1, short(h + 1)};
            if (row[h] == '#')
                PaintRect(&pixel);
            else
                EraseRect(&pixel);
        }
    }
    void Copy(const std::string& source, short mode) {
        // The bitmap only points at these bytes, so they must stay alive until CopyBits returns.
        std::vector<UInt8> bits = Bits({source});
        BitMap map{reinterpret_cast<Ptr>(bits.data()), 2, Rect{0, 0, 1, 16}};
        CopyBits(&map, GetPortBitMapForCopyBits(fWorld), &map.bounds, &map.bounds, mode, nullptr);
    }

    GWorldPtr fWorld = nullptr;
    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
};

TEST_F(OneBitCopyTest, ModesPaintClearAndInvertUnderTheSetBits) {
    struct Case {
        short mode;
        const char* expected;
    };
    const std::string before = "##..##..##..##..", source = "####....####....";
    // In the first eight columns the world has "##..##.." and the source "####....". Or adds the
    // set bits, giving "######..". Bic clears under them and leaves "....##..". Xor flips columns
    // 0 to 3 and gives "..####..". Copy ignores what was there.
    const Case cases[] = {{srcCopy, "####....####...."},
                          {srcOr, "######..######.."},
                          {srcBic, "....##......##.."},
                          {srcXor, "..####....####.."}};
    for (const Case& c : cases) {
        // Each mode starts from the same row, since the copy before has changed it.
        Paint(before);
        Copy(source, c.mode);
        EXPECT_EQ(Row(), c.expected) << "mode " << c.mode;
    }
}

} // namespace
