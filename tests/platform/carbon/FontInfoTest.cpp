// The current port's font measures: the line a record of that font takes,
// and measures that grow with the size and the bold face.
#include "carbon/textedit/FontInfo.h"

#include "carbon/drawing/Fonts.h"
#include "carbon/textedit/TextEdit.h"
#include "tests/platform/carbon/ModelFixture.h"

namespace {

class FontInfoTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The text calls and GetFontInfo work on the current port, so each test gets a window's
        // port of its own before it measures.
        SetPortWindowPort(NewWindow(kDocumentWindowClass, 0, Rect{50, 50, 150, 250}));
    }
    // The font, size and face stay set on the port after the return. The line height test relies
    // on that: the TENew that follows takes its style from the same port, so both sides describe
    // one font.
    static FontInfo Measure(short font, short size, Style face) {
        TextFont(font);
        TextSize(size);
        TextFace(face);
        FontInfo info{};
        GetFontInfo(&info);
        return info;
    }
};

TEST_F(FontInfoTest, ALineOfTheFontIsAsHighAsARecordOfItsLines) {
    struct Case {
        short font;
        short size;
        Style face;
    };
    for (Case c : {Case{applFont, 12, normal}, Case{kFontIDMonaco, 9, normal}, Case{kFontIDTimes, 24, bold},
                   Case{systemFont, 0, italic}}) {
        SCOPED_TRACE(testing::Message() << c.font << "/" << c.size << "/" << int(c.face));
        FontInfo info = Measure(c.font, c.size, c.face);
        Rect r{0, 0, 100, 200};
        TEHandle te = TENew(&r, &r);
        EXPECT_EQ(info.ascent + info.descent + info.leading, (**te).lineHeight);
        EXPECT_EQ(info.ascent, (**te).fontAscent);
        TEDispose(te);
        EXPECT_GT(info.widMax, 0);
        // Size 0 asks for the default size, so 12 stands in for it here and the widest character
        // must stay under 24.
        EXPECT_LT(info.widMax, 2 * (c.size ? c.size : 12));
    }
}

TEST_F(FontInfoTest, MeasuresGrowWithTheSizeAndTheBoldFace) {
    FontInfo small = Measure(applFont, 12, normal), large = Measure(applFont, 24, normal);
    FontInfo strong = Measure(applFont, 12, bold);
    // The measures are whole numbers, and doubling one doubles its rounding too: 11.5 kept as 12
    // gives 24 where the large font has 23. Hence the margin of 2.
    EXPECT_NEAR(large.ascent, 2 * small.ascent, 2);
    EXPECT_NEAR(large.widMax, 2 * small.widMax, 2);
    // Equality is allowed, as a bold face may round to the same width.
    EXPECT_GE(strong.widMax, small.widMax);
    EXPECT_GT(small.descent, 0);
}

} // namespace
