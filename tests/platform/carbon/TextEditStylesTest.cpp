#include "TextEditFixture.h"

#include "../../support/GoldenPicture.h"
#include "base/MacMemory.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/Fonts.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kRed = {0xFFFF, 0, 0};

struct Expected {
    short offset;
    short font;
    StyleField face;
    short size;
};

class TextEditStyles : public TextEditTest {
protected:
    // A styled record in Geneva 12, plain and black.
    TEHandle MakeStyled(const std::string& text) {
        TEHandle te = Make(text, true);
        SetStyle(te, 0, short(text.size()), doAll, kFontIDGeneva, 0, 12);
        return te;
    }
    static void SetStyle(TEHandle te, short start, short end, short mode, short font, StyleField face, short size,
                         RGBColor color = kBlack) {
        TESetSelect(start, end, te);
        TextStyle style{font, face, size, color};
        TESetStyle(mode, &style, false, te);
    }
    static void ExpectStyles(TEHandle te, const std::vector<Expected>& expected, const char* what) {
        for (const Expected& e : expected) {
            TextStyle s = StyleAt(te, e.offset);
            EXPECT_EQ(s.tsFont, e.font) << what << " at " << e.offset;
            EXPECT_EQ(s.tsFace, e.face) << what << " at " << e.offset;
            EXPECT_EQ(s.tsSize, e.size) << what << " at " << e.offset;
        }
    }
    static void PutScrap(const std::string& text, const void* styles, Size size) {
        ClearCurrentScrap();
        ScrapRef scrap = nullptr;
        GetCurrentScrap(&scrap);
        PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, Size(text.size()), text.data());
        if (styles) PutScrapFlavor(scrap, kScrapFlavorTypeTextStyle, 0, size, styles);
    }
};

TEST_F(TextEditStyles, EachModeOfSetStyleChangesItsOwnAttribute) {
    struct Step {
        short start, end, mode;
        short font;
        StyleField face;
        short size;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<Expected> expected;
    } cases[] = {
        {"font", {{0, 6, doFont, kFontIDTimes, bold, 24}}, {{0, kFontIDTimes, 0, 12}}},
        {"size", {{0, 6, doSize, kFontIDTimes, bold, 24}}, {{0, kFontIDGeneva, 0, 24}}},
        {"added size", {{0, 6, addSize, 0, 0, 3}, {0, 3, addSize, 0, 0, -2}}, {{0, kFontIDGeneva, 0, 13}, {4, kFontIDGeneva, 0, 15}}},
        {"face", {{0, 6, doFace, kFontIDTimes, bold | italic, 24}}, {{0, kFontIDGeneva, bold | italic, 12}}},
        {"toggle over a mixed range sets", {{0, 3, doFace, 0, bold, 0}, {0, 6, doFace | doToggle, 0, bold, 0}},
         {{0, kFontIDGeneva, bold, 12}, {4, kFontIDGeneva, bold, 12}}},
        {"toggle over a continuous face clears",
         {{0, 6, doFace, 0, bold | underline, 0}, {2, 4, doFace | doToggle, 0, bold, 0}},
         {{0, kFontIDGeneva, bold | underline, 12}, {2, kFontIDGeneva, underline, 12}, {4, kFontIDGeneva, bold | underline, 12}}},
        {"toggle keeps other bits", {{0, 3, doFace, 0, bold, 0}, {0, 6, doFace | doToggle, 0, italic, 0}},
         {{0, kFontIDGeneva, bold | italic, 12}, {4, kFontIDGeneva, italic, 12}}},
        {"toggle of plain makes plain", {{0, 3, doFace, 0, bold, 0}, {0, 6, doFace | doToggle, 0, 0, 0}},
         {{0, kFontIDGeneva, 0, 12}}},
    };
    for (const Case& c : cases) {
        TEHandle te = MakeStyled("abcdef");
        for (const Step& s : c.steps) SetStyle(te, s.start, s.end, s.mode, s.font, s.face, s.size);
        ExpectStyles(te, c.expected, c.what);
    }
    TEHandle te = MakeStyled("abcdef");
    SetStyle(te, 1, 2, doColor, 0, 0, 0, kRed);
    EXPECT_EQ(StyleAt(te, 1).tsColor.red, 0xFFFF);
    EXPECT_EQ(StyleAt(te, 2).tsColor.red, 0);
}

TEST_F(TextEditStyles, RunsSplitAndMergeAsTextComesAndGoes) {
    TEHandle te = MakeStyled("aabbcc");
    SetStyle(te, 2, 4, doFace, 0, bold, 0);
    EXPECT_EQ(TENumStyles(0, 6, te), 3);
    EXPECT_EQ(TENumStyles(0, 2, te), 1);
    EXPECT_EQ(TENumStyles(1, 3, te), 2);

    // Typing takes the style of the character before the insertion point.
    TESetSelect(4, 4, te);
    TEKey('x', te);
    ExpectStyles(te, {{4, kFontIDGeneva, bold, 12}, {5, kFontIDGeneva, 0, 12}}, "typed");
    // The bold run deleted, its plain neighbours are one run.
    TESetSelect(2, 5, te);
    TEDelete(te);
    EXPECT_EQ(Text(te), "aacc");
    EXPECT_EQ(TENumStyles(0, 4, te), 1);
    // A style set on the insertion point is the next character's, until the
    // selection moves.
    TESetSelect(2, 2, te);
    TextStyle big{kFontIDGeneva, italic, 18, kBlack};
    TESetStyle(doFace | doSize, &big, false, te);
    TEKey('y', te);
    TEKey('z', te);
    ExpectStyles(te, {{2, kFontIDGeneva, italic, 18}, {3, kFontIDGeneva, italic, 18}, {4, kFontIDGeneva, 0, 12}}, "pending");
    TESetSelect(0, 0, te);
    TESetStyle(doFace, &big, false, te);
    TESetSelect(1, 1, te);
    TEKey('w', te);
    ExpectStyles(te, {{1, kFontIDGeneva, 0, 12}}, "moved");
    // Emptied, the text keeps the style of what was there last.
    TESetSelect(0, 7, te);
    TEDelete(te);
    EXPECT_EQ(TENumStyles(0, 0, te), 1);
}

TEST_F(TextEditStyles, ContinuousStyleKeepsWhatTheWholeSelectionShares) {
    TEHandle te = MakeStyled("abcdef");
    SetStyle(te, 0, 6, doFace, 0, bold, 0);
    SetStyle(te, 0, 3, doFace | doFont, kFontIDTimes, bold | italic, 0);
    struct Case {
        short start, end, askedMode, mode;
        StyleField face;
        bool all;
    } cases[] = {
        {0, 6, doFont | doFace | doSize, doFace | doSize, bold, false},
        {0, 3, doFont | doFace | doSize, doFont | doFace | doSize, bold | italic, true},
        {4, 4, doFont | doFace, doFont | doFace, bold, true},
    };
    for (const Case& c : cases) {
        TESetSelect(c.start, c.end, te);
        short mode = c.askedMode;
        TextStyle style{};
        EXPECT_EQ(TEContinuousStyle(&mode, &style, te) != 0, c.all) << c.start << "-" << c.end;
        EXPECT_EQ(mode, c.mode) << c.start << "-" << c.end;
        EXPECT_EQ(style.tsFace, c.face) << c.start << "-" << c.end;
    }
    SetStyle(te, 3, 6, doFace, 0, underline, 0);
    TESetSelect(0, 6, te);
    short mode = doFace;
    TextStyle style{};
    EXPECT_FALSE(TEContinuousStyle(&mode, &style, te));
    EXPECT_EQ(mode, 0);
}

TEST_F(TextEditStyles, AStyleScrapCarriesTheRunsOfTheSelectionToAnotherRecord) {
    TEHandle from = MakeStyled("plain bold big");
    SetStyle(from, 6, 10, doFace, 0, bold, 0);
    SetStyle(from, 11, 14, doSize | doColor, 0, 0, 24, kRed);
    TESetSelect(2, 13, from);
    StScrpHandle styles = TEGetStyleScrapHandle(from);
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(styles)), 2 + 20 * 4);
    std::vector<SInt32> starts;
    for (short i = 0; i < (**styles).scrpNStyles; ++i) {
        SInt32 start = (**styles).scrpStyleTab[i].scrpStartChar; // packed: read by value
        starts.push_back(start);
    }
    EXPECT_EQ(starts, (std::vector<SInt32>{0, 4, 8, 9}));
    // A run's height and ascent are its style's, as TEGetStyle gives them.
    TextStyle big{};
    short height = 0, ascent = 0;
    TEGetStyle(12, &big, &height, &ascent, from);
    EXPECT_EQ((**styles).scrpStyleTab[3].scrpHeight, height);
    EXPECT_EQ((**styles).scrpStyleTab[3].scrpAscent, ascent);
    EXPECT_EQ((**styles).scrpStyleTab[3].scrpColor.red, 0xFFFF);

    TEHandle to = MakeStyled("[]");
    TESetSelect(1, 1, to);
    TEStyleInsert("ain bold bi", 11, styles, to);
    EXPECT_EQ(Text(to), "[ain bold bi]");
    ExpectStyles(to, {{0, kFontIDGeneva, 0, 12}, {1, kFontIDGeneva, 0, 12}, {5, kFontIDGeneva, bold, 12},
                      {9, kFontIDGeneva, 0, 12}, {10, kFontIDGeneva, 0, 24}, {11, kFontIDGeneva, 0, 24},
                      {12, kFontIDGeneva, 0, 12}},
                 "inserted");

    TEHandle plain = MakeStyled("ain bold bi");
    TEUseStyleScrap(0, 11, styles, false, plain);
    ExpectStyles(plain, {{4, kFontIDGeneva, bold, 12}, {10, kFontIDGeneva, 0, 24}}, "used");
    DisposeHandle(reinterpret_cast<Handle>(styles));
}

TEST_F(TextEditStyles, CopyPutsTextAndStylesOnTheSystemScrapAndStylePasteTakesThemBack) {
    TEHandle from = MakeStyled("ab CD");
    SetStyle(from, 3, 5, doFace, 0, bold, 0);
    TESetSelect(1, 5, from);
    TECopy(from);
    ScrapRef scrap = nullptr;
    Size size = 0;
    GetCurrentScrap(&scrap);
    ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);
    EXPECT_EQ(size, 4);
    ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeTextStyle, &size), noErr);
    EXPECT_EQ(size, 2 + 20 * 2);

    TEHandle to = MakeStyled("xy");
    TESetSelect(1, 1, to);
    TEStylePaste(to);
    EXPECT_EQ(Text(to), "xb CDy");
    ExpectStyles(to, {{1, kFontIDGeneva, 0, 12}, {3, kFontIDGeneva, bold, 12}, {5, kFontIDGeneva, 0, 12}}, "pasted");
}

TEST_F(TextEditStyles, StyleDataThatDoesNotFitTheTextIsLeftOutOfAPaste) {
    auto element = [](SInt32 start, StyleField face) {
        ScrpSTElement e;
        std::memset(&e, 0, sizeof e);
        e.scrpStartChar = start;
        e.scrpFont = kFontIDTimes;
        e.scrpFace = face;
        e.scrpSize = 18;
        return e;
    };
    struct Case {
        const char* what;
        short count;
        std::vector<ScrpSTElement> elements;
        bool used;
    } cases[] = {
        {"whole", 2, {element(0, bold), element(2, italic)}, true},
        {"count beyond the data", 3, {element(0, bold), element(2, italic)}, false},
        {"starts that fall", 2, {element(2, bold), element(0, italic)}, false},
        {"a start past the text", 2, {element(0, bold), element(9, italic)}, false},
        {"no runs", 0, {}, false},
    };
    for (const Case& c : cases) {
        std::vector<char> data(2 + 20 * c.elements.size());
        std::memcpy(data.data(), &c.count, 2);
        if (!c.elements.empty()) std::memcpy(data.data() + 2, c.elements.data(), 20 * c.elements.size());
        PutScrap("abcd", data.data(), Size(data.size()));
        TEHandle te = MakeStyled("");
        TEStylePaste(te);
        EXPECT_EQ(Text(te), "abcd") << c.what;
        if (c.used)
            ExpectStyles(te, {{0, kFontIDTimes, bold, 18}, {2, kFontIDTimes, italic, 18}}, c.what);
        else
            ExpectStyles(te, {{0, kFontIDGeneva, 0, 12}, {3, kFontIDGeneva, 0, 12}}, c.what);
    }
    std::vector<char> truncated(1);
    PutScrap("ab", truncated.data(), 1);
    TEHandle te = MakeStyled("");
    TEStylePaste(te);
    ExpectStyles(te, {{0, kFontIDGeneva, 0, 12}}, "one byte");
}

TEST_F(TextEditStyles, EachLineIsAsTallAsItsTallestStyle) {
    TEHandle te = MakeStyled("small\rbig one\rsmall");
    SetStyle(te, 8, 9, doSize, 0, 0, 36);
    EXPECT_EQ((**te).lineHeight, -1);
    TextStyle style{};
    short small = 0, big = 0, ascent = 0;
    TEGetStyle(0, &style, &small, &ascent, te);
    TEGetStyle(8, &style, &big, &ascent, te);
    EXPECT_GT(big, small);
    EXPECT_EQ(TEGetHeight(1, 1, te), small);
    EXPECT_EQ(TEGetHeight(2, 2, te), big);
    EXPECT_EQ(TEGetHeight(3, 1, te), 2 * small + big);
    EXPECT_EQ(TEGetPoint(14, te).v, (**te).destRect.top + small + big + small);
    // A fixed line height puts every line at that height.
    (**te).lineHeight = 20;
    (**te).fontAscent = 15;
    TECalText(te);
    EXPECT_EQ(TEGetHeight(3, 1, te), 60);
}

TEST_F(TextEditStyles, AStyledRecordLooksAsItsGoldenShows) {
    Rect frame{20, 20, 200, 300};
    TEHandle te = Make("Plain Geneva, bold, italic and underlined.\rA serif line in red,\rmonospaced "
                       "text\r\rcentred and big",
                       true, frame);
    SetStyle(te, 0, 200, doAll, kFontIDGeneva, 0, 12);
    SetStyle(te, 14, 18, doFace, 0, bold, 0);
    SetStyle(te, 20, 26, doFace, 0, italic, 0);
    SetStyle(te, 31, 41, doFace, 0, underline, 0);
    SetStyle(te, 43, 63, doFont | doColor, kFontIDTimes, 0, 0, kRed);
    SetStyle(te, 64, 79, doFont, kFontIDMonaco, 0, 0);
    SetStyle(te, 81, 96, doSize, 0, 0, 20);
    TESetAlignment(teCenter, te);
    TECalText(te);
    TESetSelect(2, 11, te);
    TEActivate(te);
    std::string name = "textedit-styled.png";
    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-" + std::to_string(getpid()) + "-" + name);
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(fWindow, dump.c_str()), noErr);
    if (getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(dump, std::filesystem::path("/tmp") / name,
                                   std::filesystem::copy_options::overwrite_existing);
    if (!golden::HaveCompare()) {
        std::filesystem::remove(dump);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    std::string goldenPath = std::string(kavortest::SourceDir() + "/tests/platform/carbon/golden/") + name;
    ASSERT_TRUE(std::filesystem::exists(goldenPath)) << goldenPath;
    golden::Comparison result = golden::Compare(goldenPath, dump, "2%");
    std::filesystem::remove(dump);
    EXPECT_EQ(result.status, 0) << result.differingPixels;
}

} // namespace
