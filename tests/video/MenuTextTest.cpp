// Menu text: styles from theme fonts, one-line layouts with their
// alignment and truncation, drawn into a bitmap context.
#include "src/foundation/core/LException.h"
#include "src/video/menus/CATSULayout.h"
#include "src/video/menus/CATSUStyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Text is checked here at three levels: the style made from a theme font, the controls set on a
// one-line layout, and the pixels drawn into a bitmap. The styles feed the layouts, and a layout
// needs its CGContext set before it is measured and drawn. Control reads one layout control back
// from ATSUI and gives 0 when the control yields no value.
UInt32 Control(const CATSULayout& layout, ATSUAttributeTag tag) {
    UInt32 value = 0;
    ATSUGetLayoutControl(layout.Get(), tag, sizeof value, &value, nullptr);
    return value;
}

} // namespace

TEST(MenuTextTest, ColourIndexesOutsideTheTableAreRefused) {
    // The two indexes lie just outside the ends of the table, whose last entry is 5. The code
    // starts at 0, so an index that is accepted fails the check.
    for (long index : {-1L, 6L}) {
        SInt32 code = 0;
        try {
            delete CATSUStyle::CreateWithColorIndex(4, 0, 20, index);
        } catch (const LException& e) {
            code = e.GetErrorCode();
        }
        EXPECT_EQ(code, -50) << index;
    }
}

TEST(MenuTextTest, SizeZeroTakesTheThemeFontsSize) {
    std::unique_ptr<CATSUStyle> style(CATSUStyle::CreateWithColorIndex(4, 0, 0, 5));
    ASSERT_TRUE(style);
    Fixed size = 0;
    ASSERT_EQ(ATSUGetAttribute(style->Get(), kATSUSizeTag, sizeof size, &size, nullptr), noErr);
    // ATSUI sizes are 16.16 fixed point: 13 points are 13 << 16, or 851968.
    EXPECT_EQ(size, 13 << 16);
    EXPECT_EQ(CATSUStyle::CreateWithRGBAColor(99, 0, 10, nullptr), nullptr) << "no such theme font";
}

TEST(MenuTextTest, AlignmentsAndTruncation) {
    // The factor is a fraction with 30 binary places: 0x40000000 is 1, flush right, and 0x20000000
    // is one half, centred. TextEdit's 1 is centre, -1 right and -2 forced left; its default 0
    // gives left too.
    EXPECT_EQ(atsuFlushFactorFromTEAlignment(1), 0x20000000);
    EXPECT_EQ(atsuFlushFactorFromTEAlignment(-1), 0x40000000);
    EXPECT_EQ(atsuFlushFactorFromTEAlignment(-2), 0);
    EXPECT_EQ(atsuFlushFactorFromTEAlignment(0), 0);
    std::unique_ptr<CATSUStyle> style(CATSUStyle::CreateWithColorIndex(4, 0, 24, 5));
    // With a width of 0 there is no edge to cut at, so truncation stays off although mode 2 is
    // passed.
    std::unique_ptr<CATSULayout> noWidth(CATSULayout::Create(TCFString("Holidays"), *style, 0, 2, 0));
    EXPECT_EQ(Control(*noWidth, kATSULineTruncationTag), 0u);
    std::unique_ptr<CATSULayout> cut(CATSULayout::Create(TCFString("Holidays"), *style, 100, 2, 0));
    EXPECT_EQ(Control(*cut, kATSULineTruncationTag), 2u | kATSUTruncFeatNoSquishing);
    // The line width is fixed point as well, 100 pixels being 100 << 16.
    EXPECT_EQ(Control(*cut, kATSULineWidthTag), 100u << 16);
}

TEST(MenuTextTest, TextIsDrawnUprightAtItsBaselineInAFlippedContext) {
    constexpr long kWidth = 200, kHeight = 60;
    // Opaque black, so that any bright pixel later on is ink.
    std::vector<UInt32> pixels(kWidth * kHeight, 0xFF000000);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(pixels.data(), kWidth, kHeight, 8, kWidth * 4, space,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
    CGColorSpaceRelease(space);
    ASSERT_NE(context, nullptr);
    // The menu pictures work with the origin at the bottom left.
    CGContextTranslateCTM(context, 0, kHeight);
    CGContextScaleCTM(context, 1, -1);
    std::unique_ptr<CATSUStyle> style(CATSUStyle::CreateWithColorIndex(4, 0, 24, 5));
    std::unique_ptr<CATSULayout> layout(CATSULayout::Create(TCFString("Ünïcode 1"), *style, 0, 0, 0));
    layout->SetCGContext(context);
    const short width = layout->GetWidth();
    EXPECT_GT(width, 60);
    ASSERT_EQ(CATSUDraw::Draw(layout.get(), 10, 20), noErr);
    CGContextRelease(context);
    // Baseline at y 20 from the bottom: the ink lies above row 40 from the
    // top and right of x 10.
    long lit = 0, below = 0, left = 0;
    for (long y = 0; y < kHeight; ++y)
        for (long x = 0; x < kWidth; ++x) {
            // The low byte of each pixel is blue; a level under half is taken for background or
            // the faint edge of a glyph.
            if ((pixels[y * kWidth + x] & 0xFF) < 0x80) continue;
            ++lit;
            // Seven rows of leeway under the baseline: a bright pixel counts as too low from row
            // 48 on.
            if (y > 40 + 7) ++below;
            if (x < 9) ++left;
        }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(left, 0);
}
