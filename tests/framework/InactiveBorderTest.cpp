// Inactive borders: black while the pane is active, the screen's grey while
// it is not (shadow included), the port's colours and pen put back, and a
// border redrawn at once without an update.
#include "src/framework/borders/CInactiveBorder.h"

#include "tests/framework/BorderFixture.h"

namespace {

// Channels run to 0xFFFF; the gap between this limit and the one in IsWhite is where a grey falls,
// failing both tests.
bool IsBlack(const RGBColor& c) {
    return c.red < 0x1000 && c.green < 0x1000 && c.blue < 0x1000;
}
bool IsWhite(const RGBColor& c) {
    return c.red > 0xF000 && c.green > 0xF000 && c.blue > 0xF000;
}

class InactiveBorder : public BorderWindowTest {};

TEST_F(InactiveBorder, DrawsFrameAndShadowBlackWhileActiveAndGreyWhileNot) {
    CPane* pane = Pane(20, 20, 40, 20);
    auto* border = new CInactiveBorder(pane, 15);
    border->SetShadow(1, 1, 1, 1);
    pane->SetBorder(border);
    Rect r = WindowFrame(pane); // 20, 20, 40, 60
    for (bool active : {true, false}) {
        // Without this the black of the active pass would still lie under the grey one.
        Erase();
        pane->PokeActive(active);
        border->DrawBorder(&r);
        // Pixel takes column, then row. Column 19 is just left of the frame's left edge at 20; row
        // 40 is the border's bottom line, so row 41 holds only shadow.
        RGBColor frame = Pixel(19, 30), shadow = Pixel(40, 41);
        if (active) {
            EXPECT_TRUE(IsBlack(frame));
            EXPECT_TRUE(IsBlack(shadow));
        } else {
            EXPECT_FALSE(IsBlack(frame) || IsWhite(frame)) << frame.red;
            EXPECT_EQ(shadow.red, frame.red);
        }
        EXPECT_TRUE(IsWhite(Pixel(30, 30))); // inside stays
    }
}

TEST_F(InactiveBorder, PutsBackTheForeColourAndPen) {
    CPane* pane = Pane(20, 20, 40, 20);
    pane->PokeActive(false);
    // Lives on the stack and is not given to the pane, which therefore keeps no pointer to it.
    CInactiveBorder border(pane, 2 | 8);
    border.SetPenSize(3, 2);
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    Rect r = WindowFrame(pane);
    border.DrawBorder(&r);
    RGBColor after;
    GetForeColor(&after);
    EXPECT_EQ(after.red, 0xFFFF);
    EXPECT_EQ(after.green, 0);
    PenState pen;
    GetPenState(&pen);
    // The border drew with a 3 by 2 pen, so a width of 1 shows that the port's own pen came back.
    EXPECT_EQ(pen.pnSize.h, 1);
    EXPECT_EQ(pen.pnMode, patCopy);
    // Undoes the red set above, so it does not stay in the port.
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
}

TEST_F(InactiveBorder, RedrawBorderDrawsAtOnceWithoutTouchingThePane) {
    CPane* pane = Pane(30, 30, 40, 20);
    pane->SetBorder(new CInactiveBorder(pane, 15));
    Erase();
    CInactiveBorder::RedrawBorder(pane);
    // The pane covers columns 30 to 69, so the border sits in columns 29 and 70, one pixel thick:
    // 28 is already outside it.
    EXPECT_TRUE(IsBlack(Pixel(29, 40)));
    EXPECT_TRUE(IsBlack(Pixel(70, 40)));
    EXPECT_TRUE(IsWhite(Pixel(28, 40)));
    EXPECT_TRUE(IsWhite(Pixel(40, 40)));

    CPane* bare = Pane(100, 30, 10, 10);
    CInactiveBorder::RedrawBorder(bare); // no border: nothing to draw
    EXPECT_TRUE(IsWhite(Pixel(99, 35)));
}

} // namespace
