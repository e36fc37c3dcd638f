// Core Graphics contexts opened on a QuickDraw port: upward from the port's
// bottom-left corner, whatever origin the port has.
#include "ModelFixture.h"

#include "carbon/hiview/QDCGContext.h"

namespace {

// Compares the high bytes only, which are enough for pixels of 8 bits a channel.
bool IsRed(const RGBColor& c) { return (c.red >> 8) == 0xFF && (c.green >> 8) == 0 && (c.blue >> 8) == 0; }

TEST_F(ModelTest, APortContextDrawsUpFromTheBottomLeftWhateverTheOrigin) {
    WindowRef window = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 300});
    CGrafPtr port = GetWindowPort(window);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    // Shifts the port's local coordinates; a context that followed them would put the square
    // elsewhere.
    SetOrigin(-20, -30);
    CGContextRef context = nullptr;
    ASSERT_EQ(QDBeginCGContext(port, &context), noErr);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(QDEndCGContext(port, &context), noErr);
    EXPECT_EQ(context, nullptr);
    // Puts the origin back so that the positions below count from the port's top-left corner.
    SetOrigin(0, 0);
    SetPort(saved);
    // The port is 100 rows high, so the 10 × 10 square at the context's origin covers rows 90 to
    // 99 and columns 0 to 9. Two opposite corners are checked, then the pixels just beyond them.
    EXPECT_TRUE(IsRed(GetPortPixel(port, 0, 99)));
    EXPECT_TRUE(IsRed(GetPortPixel(port, 9, 90)));
    EXPECT_FALSE(IsRed(GetPortPixel(port, 10, 90)));
    EXPECT_FALSE(IsRed(GetPortPixel(port, 0, 89)));
    EXPECT_FALSE(IsRed(GetPortPixel(port, 0, 0)));

    EXPECT_EQ(QDBeginCGContext(nullptr, &context), paramErr);
    EXPECT_EQ(QDEndCGContext(port, &context), paramErr) << "nothing was begun";
}

} // namespace
