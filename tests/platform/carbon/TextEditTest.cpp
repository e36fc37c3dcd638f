#include "TextEditFixture.h"

#include "carbon/HeadlessPresenter.h"

#include <vector>

namespace {

constexpr std::int64_t kTick = (1'000'000'000 + 59) / 60;

std::vector<short> LineStarts(TEHandle te) {
    return std::vector<short>((**te).lineStarts, (**te).lineStarts + (**te).nLines + 1);
}

TEST_F(TextEditTest, ReturnsEndLinesAndTheEmptyLineAfterAFinalReturnIsNotCounted) {
    struct Case {
        const char* text;
        std::vector<short> starts;
    } cases[] = {
        {"", {0}},
        {"abc", {0, 3}},
        {"abc\r", {0, 4}},
        {"abc\rdef", {0, 4, 7}},
        {"\r\r", {0, 1, 2}},
        {"a\nb", {0, 3}}, // a line feed ends no line
    };
    for (const Case& c : cases) {
        TEHandle te = Make(c.text);
        EXPECT_EQ(LineStarts(te), c.starts) << c.text;
        EXPECT_EQ((**te).nLines, short(c.starts.size() - 1)) << c.text;
    }
}

TEST_F(TextEditTest, LinesBreakBetweenWordsAtTheDestinationWidthUnlessOnlyReturnsBreak) {
    TEHandle wide = Make("alpha beta gamma");
    short afterBeta = TEGetPoint(11, wide).h - (**wide).destRect.left;
    Rect narrow{10, 10, 290, short(10 + afterBeta + 2)};
    TEHandle te = Make("alpha beta gamma", false, narrow);
    EXPECT_EQ(LineStarts(te), (std::vector<short>{0, 11, 16}));

    (**te).crOnly = -1;
    TECalText(te);
    EXPECT_EQ(LineStarts(te), (std::vector<short>{0, 16}));

    // The second line starts one line height lower, at the destination's left.
    (**te).crOnly = 0;
    TECalText(te);
    Point second = TEGetPoint(11, te);
    EXPECT_EQ(second.h, narrow.left);
    EXPECT_EQ(second.v, narrow.top + 2 * (**te).lineHeight);
    EXPECT_EQ(TEGetHeight(2, 1, te), 2 * (**te).lineHeight);
    EXPECT_EQ(TEGetHeight(1, 2, te), 2 * (**te).lineHeight);
    EXPECT_EQ(TEGetHeight(99, 0, te), 2 * (**te).lineHeight);
}

TEST_F(TextEditTest, KeysEditAndMoveTheSelection) {
    struct Case {
        const char* text;
        short start, end;
        std::vector<CharParameter> keys;
        const char* after;
        short afterStart, afterEnd;
    } cases[] = {
        {"abc", 3, 3, {'d'}, "abcd", 4, 4},
        {"abc", 1, 2, {'X'}, "aXc", 2, 2},
        {"abc", 3, 3, {kTEReturnChar, kTETabChar}, "abc\r\t", 5, 5},
        {"abc", 1, 1, {3, 27}, "abc", 1, 1}, // other control characters do nothing
        {"abc", 3, 3, {kTEBackspaceChar}, "ab", 2, 2},
        {"abc", 0, 0, {kTEBackspaceChar}, "abc", 0, 0},
        {"abc", 1, 2, {kTEBackspaceChar}, "ac", 1, 1},
        {"abc", 1, 1, {kTEForwardDeleteChar}, "ac", 1, 1},
        {"abc", 3, 3, {kTEForwardDeleteChar}, "abc", 3, 3},
        {"abcd", 1, 3, {kTELeftArrowChar}, "abcd", 1, 1},
        {"abcd", 1, 3, {kTERightArrowChar}, "abcd", 3, 3},
        {"abcd", 0, 0, {kTELeftArrowChar}, "abcd", 0, 0},
        {"abcd", 4, 4, {kTERightArrowChar}, "abcd", 4, 4},
        {"abcd", 2, 2, {kTELeftArrowChar, kTELeftArrowChar, 'x'}, "xabcd", 1, 1},
        {"ab\rcd", 4, 4, {kTEUpArrowChar}, "ab\rcd", 1, 1},
        {"ab\rcd", 1, 1, {kTEDownArrowChar}, "ab\rcd", 4, 4},
        {"ab\rcd", 1, 1, {kTEUpArrowChar}, "ab\rcd", 0, 0},
        {"ab\rcd", 4, 4, {kTEDownArrowChar}, "ab\rcd", 5, 5},
        {"ab\r", 3, 3, {kTEUpArrowChar}, "ab\r", 0, 0},
    };
    for (const Case& c : cases) {
        TEHandle te = Make(c.text);
        TESetSelect(c.start, c.end, te);
        for (CharParameter key : c.keys) TEKey(key, te);
        EXPECT_EQ(Text(te), c.after) << c.text << " " << c.start << "-" << c.end;
        EXPECT_EQ(Selection(te), std::make_pair(c.afterStart, c.afterEnd)) << c.text << " " << c.start;
    }
}

TEST_F(TextEditTest, TheLongestTextTakesNoMoreCharacters) {
    std::string full;
    while (full.size() < 32767) full += "word ";
    full.resize(32766);
    full += 'x';
    TEHandle te = Make(full);
    TEKey('y', te);
    TEInsert("z", 1, te);
    EXPECT_EQ((**te).teLength, 32767);
    TEKey(kTEBackspaceChar, te);
    TEKey('y', te);
    EXPECT_EQ(Text(te), full.substr(0, 32766) + "y");
}

TEST_F(TextEditTest, ClicksPlaceTheCaretShiftExtendsAndADoubleClickTakesTheWord) {
    TEHandle te = Make("hello big world");
    // A quarter into the character after offset.
    auto at = [&](short offset) {
        Point p = TEGetPoint(offset, te);
        p.h = short(p.h + (TEGetPoint(short(offset + 1), te).h - p.h) / 4);
        p.v -= 2;
        return p;
    };
    TEClick(at(8), false, te);
    EXPECT_EQ(Selection(te), std::make_pair(short(8), short(8)));
    TEClick(at(2), true, te);
    EXPECT_EQ(Selection(te), std::make_pair(short(2), short(8)));
    TEClick(at(13), true, te);
    EXPECT_EQ(Selection(te), std::make_pair(short(2), short(13)));

    fClock.Advance(60 * kTick);
    TEClick(at(12), false, te);
    TEClick(at(12), false, te);
    EXPECT_EQ(Selection(te), std::make_pair(short(10), short(15)));
    // On a space the double click takes the space alone.
    fClock.Advance(60 * kTick);
    TEClick(at(5), false, te);
    fClock.Advance(kTick);
    TEClick(at(5), false, te);
    EXPECT_EQ(Selection(te), std::make_pair(short(5), short(6)));

    // Too slow for a double click: two single ones.
    fClock.Advance(60 * kTick);
    TEClick(at(1), false, te);
    fClock.Advance((GetDblTime() + 1) * kTick);
    TEClick(at(1), false, te);
    EXPECT_EQ(Selection(te), std::make_pair(short(1), short(1)));
}

TEST_F(TextEditTest, ClicksBeyondALineEndBeforeItsReturnAndBelowTheTextAtItsEnd) {
    TEHandle te = Make("ab\rcd\r");
    Point firstLine = TEGetPoint(0, te);
    TEClick(Point{short(firstLine.v - 2), 380}, false, te);
    EXPECT_EQ(Selection(te), std::make_pair(short(2), short(2)));
    fClock.Advance(60 * kTick);
    TEClick(Point{280, 20}, false, te);
    EXPECT_EQ(Selection(te), std::make_pair(short(6), short(6)));
    EXPECT_EQ(TEGetOffset(Point{0, 0}, te), 0);
}

TEST_F(TextEditTest, ADraggedClickSelectsToWhereTheButtonComesUpAndTakesItsMouseUp) {
    TEHandle te = Make("one two three");
    Point local = TEGetPoint(1, te), end = TEGetPoint(10, te);
    local.v -= 2;
    end.v -= 2;
    Point global = local, globalEnd = end;
    LocalToGlobal(&global);
    LocalToGlobal(&globalEnd);
    HeadlessPresenter::Drag(global, globalEnd);
    EventRecord down;
    ASSERT_TRUE(GetNextEvent(mDownMask, &down));
    int loops = 0;
    static int* counter = &loops;
    TESetClickLoop(NewTEClickLoopUPP([](TEPtr) -> Boolean { return ++*counter > 0; }), te);
    TEClick(local, false, te);
    EXPECT_EQ(Selection(te), std::make_pair(short(1), short(10)));
    EXPECT_EQ(loops, 1);
    EventRecord up;
    EXPECT_FALSE(GetNextEvent(mUpMask, &up));
}

TEST_F(TextEditTest, TheCaretShowsWhileActiveAndBlinksOnTheClock) {
    TEHandle te = Make("   ");
    TESetSelect(1, 1, te);
    CGrafPtr port = GetWindowPort(fWindow);
    Point caret = TEGetPoint(1, te);
    auto black = [&] {
        RGBColor c = GetPortPixel(port, short(caret.h - 1), short(caret.v - (**te).lineHeight / 2));
        return c.red == 0 && c.green == 0 && c.blue == 0;
    };
    EXPECT_FALSE(black());
    TEActivate(te);
    EXPECT_TRUE(black());
    fClock.Advance((GetCaretTime() - 1) * kTick);
    TEIdle(te);
    EXPECT_TRUE(black());
    fClock.Advance(kTick);
    TEIdle(te);
    EXPECT_FALSE(black());
    fClock.Advance(GetCaretTime() * kTick);
    TEIdle(te);
    EXPECT_TRUE(black());
    TEDeactivate(te);
    EXPECT_FALSE(black());
}

TEST_F(TextEditTest, CutCopyAndPasteGoThroughThePrivateScrapAndTheSystemScrapOnlyWhenAsked) {
    TEHandle te = Make("one two");
    TESetSelect(0, 4, te);
    TECut(te);
    EXPECT_EQ(Text(te), "two");
    EXPECT_EQ(TEGetScrapLength(), 4);
    ScrapRef scrap = nullptr;
    Size size = 0;
    GetCurrentScrap(&scrap);
    EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), scrapFlavorNotFoundErr);
    TESetSelect(3, 3, te);
    TEPaste(te);
    EXPECT_EQ(Text(te), "twoone ");
    EXPECT_EQ(Selection(te), std::make_pair(short(7), short(7)));

    EXPECT_EQ(TEToScrap(), noErr);
    ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);
    EXPECT_EQ(size, 4);

    ClearCurrentScrap();
    EXPECT_EQ(TEFromScrap(), scrapFlavorNotFoundErr);
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 3, "new");
    EXPECT_EQ(TEFromScrap(), noErr);
    TESetSelect(0, 3, te);
    TEPaste(te);
    EXPECT_EQ(Text(te), "newone ");
}

TEST_F(TextEditTest, InsertionKeepsTheSelectionOnItsCharacters) {
    TEHandle te = Make("abcd");
    TESetSelect(1, 3, te);
    TEInsert("XY", 2, te);
    EXPECT_EQ(Text(te), "aXYbcd");
    EXPECT_EQ(Selection(te), std::make_pair(short(3), short(5)));
    TEDelete(te);
    EXPECT_EQ(Text(te), "aXYd");
}

TEST_F(TextEditTest, PinnedScrollingStopsAtTheTextsEnds) {
    TEHandle te = Make("1\r2\r3\r4\r5\r6\r7\r8\r9", false, Rect{10, 10, 290, 390});
    Rect view{10, 10, short(10 + 3 * (**te).lineHeight), 390};
    (**te).viewRect = view;
    TEPinScroll(0, 50, te);
    EXPECT_EQ((**te).destRect.top, 10);
    TEPinScroll(0, -1000, te);
    EXPECT_EQ((**te).destRect.top, 10 - 6 * (**te).lineHeight);
    TEScroll(0, 5, te);
    EXPECT_EQ((**te).destRect.top, 15 - 6 * (**te).lineHeight);

    // With automatic view, the selection is brought into the view.
    TEPinScroll(0, 1000, te);
    TEAutoView(true, te);
    TESetSelect(16, 16, te);
    EXPECT_LE(TEGetPoint(16, te).v, view.bottom);
    EXPECT_GE(TEGetPoint(16, te).v - (**te).lineHeight, view.top);
}

} // namespace
