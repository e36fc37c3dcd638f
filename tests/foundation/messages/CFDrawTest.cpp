// Theme text in a port: where the pen ends, alignment, shortening, and the
// dimmed look of inactive text.
#include "src/foundation/graphics/CGraphicsWorld.h"
#include "src/framework/views/CFDraw.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CFDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous port and device are kept so that TearDown can make them current again
        // before the world is destroyed.
        GetGWorld(&fPort, &fDevice);
        world.IGraphicsWorld(300, 60, 32, nullptr, 0);
        world.SetWorld();
    }
    void TearDown() override { SetGWorld(fPort, fDevice); }

    // The darkest grey level in the rectangle (255: nothing drawn).
    int Darkest(short left, short right) {
        // The text is grey, so red alone gives the level; the shift brings the 16-bit component
        // down to 0 to 255.
        int darkest = 255;
        for (short v = 0; v < 60; ++v)
            for (short h = left; h < right; ++h) darkest = std::min(darkest, GetPortPixel(world.GetWorld(), h, v).red >> 8);
        return darkest;
    }

    CGraphicsWorld world;
    CGrafPtr fPort = nullptr;
    GDHandle fDevice = nullptr;
};

TEST_F(CFDrawTest, PenEndsAfterTheTextOrTheBox) {
    const TCFString text("Kavor");
    CFDrawContext ctx;
    long width = CFDraw::StringWidth(text, ctx);
    ASSERT_GT(width, 0);
    Point pen;
    // A box width of 0 means no box: nothing is shortened and the pen stops after the text's own
    // width.
    CFDraw::DrawString(text, ctx, 10, 30, 0, truncEnd);
    GetPen(&pen);
    EXPECT_EQ(pen.h, 10 + width);
    EXPECT_EQ(pen.v, 30);

    // Centred on h: the box starts w/2 to the left.
    ctx.SetJustification(teJustCenter);
    // Half of 41 is 20 in whole numbers, so the box runs from 130 to 171, and the pen stops at the
    // box's end and not at the text's.
    CFDraw::DrawString(text, ctx, 150, 30, 41, truncEnd);
    GetPen(&pen);
    EXPECT_EQ(pen.h, 150 - 20 + 41);
    ctx.SetJustification(teJustRight);
    // Aligned right, h is the right edge of the box, so the pen ends where it was told to draw.
    CFDraw::DrawString(text, ctx, 150, 30, 41, truncEnd);
    GetPen(&pen);
    EXPECT_EQ(pen.h, 150);

    MoveTo(5, 20);
    ctx.SetJustification(teFlushDefault);
    CFDraw::DrawString(text, ctx);
    GetPen(&pen);
    EXPECT_EQ(pen.h, 5 + width);
}

TEST_F(CFDrawTest, ShortensOnlyWhatDoesNotFit) {
    CFDrawContext ctx(kThemeSmallSystemFont);
    const TCFString text("Backup of the Photo Library 2026");
    long width = CFDraw::StringWidth(text, ctx);
    // A width that fits exactly must leave the text untouched.
    EXPECT_TRUE(CFDraw::TruncateString(text, ctx, truncMiddle, width) == text);
    TCFString cut = CFDraw::TruncateString(text, ctx, truncMiddle, width / 2);
    EXPECT_LT(cut.Length(), text.Length());
    EXPECT_LE(CFDraw::StringWidth(cut, ctx), width / 2);
}

TEST_F(CFDrawTest, InactiveTextIsDimmed) {
    const TCFString text("MMMM");
    CFDraw::DrawString(text, CFDrawContext(kThemeSystemFont, kThemeStateActive), 10, 30, 0, truncEnd);
    CFDraw::DrawString(text, CFDrawContext(kThemeSystemFont, kThemeStateInactive), 160, 30, 0, truncEnd);
    // The two texts lie in separate halves of the world, so each can be measured alone.
    EXPECT_LT(Darkest(0, 150), 0x30);
    int dimmed = Darkest(150, 300);
    EXPECT_GE(dimmed, 0x60);
    EXPECT_LT(dimmed, 0xC0);
}

} // namespace
