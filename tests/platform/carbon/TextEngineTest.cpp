#include "carbon/textengine/MacTextEditor.h"

#include "ModelFixture.h"

#include <string>

namespace {

constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr TXNMargins kFive = {5, 5, 5, 5};

// A text object in a window, 200 wide and 100 high with margins of 5, so
// that the text wraps at 190 and shows 90 points of itself.
class TextEngine : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        fWindow = NewWindow(kDocumentWindowClass, kWindowCompositingAttribute, Rect{100, 100, 400, 500});
        Rect frame = {10, 20, 110, 220};
        ASSERT_EQ(TXNNewObject(nullptr, fWindow, &frame, kTXNReadOnlyMask | kTXNNoSelectionMask,
                               kTXNTextEditStyleFrameType, kTXNTextFile, kTXNSystemDefaultEncoding, &fObject,
                               &fFrameID, nullptr),
                  noErr);
        SetMargins(kFive);
        Set("M");
        fLine = Text().bottom - Text().top;
    }
    void TearDown() override {
        TXNDeleteObject(fObject);
        ModelTest::TearDown();
    }

    void SetMargins(TXNMargins margins) {
        TXNControlTag tag = kTXNMarginsTag;
        TXNControlData data;
        data.marginsPtr = &margins;
        ASSERT_EQ(TXNSetTXNObjectControls(fObject, false, 1, &tag, &data), noErr);
    }
    void Set(const std::string& text, TXNOffset start = kTXNStartOffset, TXNOffset end = kTXNEndOffset) {
        ASSERT_EQ(TXNSetData(fObject, kTXNTextData, text.data(), text.size(), start, end), noErr);
    }
    TXNLongRect Text() const {
        TXNLongRect text{};
        TXNGetRectBounds(fObject, nullptr, nullptr, &text);
        return text;
    }
    SInt32 Lines() const { return (Text().bottom - Text().top) / fLine; }
    SInt32 Scroll(SInt32 dv, SInt32 dh = 0) {
        EXPECT_EQ(TXNScroll(fObject, kTXNScrollUnitsInPixels, kTXNScrollUnitsInPixels, &dv, &dh), noErr);
        EXPECT_EQ(dh, 0);
        return dv;
    }
    static std::string Repeat(const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    }

    WindowRef fWindow = nullptr;
    TXNObject fObject = nullptr;
    TXNFrameID fFrameID = 0;
    SInt32 fLine = 0;
};

TEST_F(TextEngine, MakesOnlyPlainTextFramesWithoutAFile) {
    FSSpec file{};
    Rect frame = {0, 0, 50, 50};
    struct Case {
        const char* what;
        const FSSpec* file;
        WindowRef window;
        TXNFrameType frameType;
        TXNFileType fileType;
        TXNPermanentTextEncodingType encoding;
        OSStatus status;
    } cases[] = {
        {"plain", nullptr, fWindow, kTXNTextEditStyleFrameType, kTXNTextFile, kTXNSystemDefaultEncoding, noErr},
        {"Mac OS encoding", nullptr, fWindow, kTXNTextEditStyleFrameType, kTXNTextFile, kTXNMacOSEncoding, noErr},
        {"from a file", &file, fWindow, kTXNTextEditStyleFrameType, kTXNTextFile, kTXNSystemDefaultEncoding,
         paramErr},
        {"no window", nullptr, nullptr, kTXNTextEditStyleFrameType, kTXNTextFile, kTXNSystemDefaultEncoding,
         paramErr},
        {"other frame", nullptr, fWindow, 0, kTXNTextFile, kTXNSystemDefaultEncoding, paramErr},
        {"Unicode file", nullptr, fWindow, kTXNTextEditStyleFrameType, 'utxt', kTXNSystemDefaultEncoding,
         paramErr},
        {"Unicode storage", nullptr, fWindow, kTXNTextEditStyleFrameType, kTXNTextFile, 2, paramErr},
    };
    for (const Case& c : cases) {
        TXNObject object = reinterpret_cast<TXNObject>(1);
        EXPECT_EQ(TXNNewObject(c.file, c.window, &frame, 0, c.frameType, c.fileType, c.encoding, &object, nullptr,
                               nullptr),
                  c.status)
            << c.what;
        EXPECT_EQ(object != nullptr, c.status == noErr) << c.what;
        TXNDeleteObject(object);
    }
}

TEST_F(TextEngine, ParagraphsEndAtReturnsAndLineFeedsAndLinesWrapInsideTheMargins) {
    ASSERT_GT(fLine, 0);
    EXPECT_EQ(Text().left, 0);
    EXPECT_EQ(Text().right, 190);
    struct Case {
        const char* text;
        SInt32 lines;
    } cases[] = {
        {"", 1}, {"a", 1}, {"a\rb", 2}, {"a\nb", 2}, {"a\r\nb", 2}, {"a\r", 2}, {"a\n\nb", 3}, {"\r\r\r", 4},
    };
    for (const Case& c : cases) {
        Set(c.text);
        EXPECT_EQ(Text().top, 0) << c.text;
        EXPECT_EQ(Lines(), c.lines) << c.text;
    }
    Set(Repeat("word ", 100));
    SInt32 wide = Lines();
    EXPECT_GT(wide, 5);
    // Narrower: more lines.
    TXNResizeFrame(fObject, 100, 100, fFrameID);
    EXPECT_EQ(Text().right, 90);
    EXPECT_GT(Lines(), wide + wide / 2);
    // Wider margins narrow the wrapping width as well.
    SetMargins(TXNMargins{0, 20, 0, 20});
    EXPECT_EQ(Text().right, 60);
    Rect view{};
    TXNGetRectBounds(fObject, &view, nullptr, nullptr);
    EXPECT_EQ(view.top, 10);
    EXPECT_EQ(view.left, 20);
    EXPECT_EQ(view.bottom, 110);
    EXPECT_EQ(view.right, 120);
}

TEST_F(TextEngine, SetDataReplacesItsRangeCutToTheText) {
    struct Case {
        const char* what;
        const char* before;
        const char* data;
        TXNOffset start, end;
        SInt32 lines;
    } cases[] = {
        {"the whole", "a\rb\rc", "x", kTXNStartOffset, kTXNEndOffset, 1},
        {"a return taken out", "a\rb\rc", "", 1, 2, 2},
        {"past the end appends", "a\rb", "\rc\rd", 100, 200, 4},
        {"an end before the start inserts", "a\rb", "\r", 1, 0, 3},
        {"into the middle", "ab", "\r\r", 1, 1, 3},
    };
    for (const Case& c : cases) {
        Set(c.before);
        Set(c.data, c.start, c.end);
        EXPECT_EQ(Lines(), c.lines) << c.what;
    }
    EXPECT_EQ(TXNSetData(fObject, 'utxt', "a", 1, 0, 1), kTXNDataTypeNotAllowedErr);
}

TEST_F(TextEngine, ScrollingStopsAtTheBeginningAndWhereTheLastLineMeetsTheBottomMargin) {
    Set(Repeat("line\r", 19) + "last");
    SInt32 height = 20 * fLine;
    ASSERT_EQ(Text().bottom - Text().top, height);
    SInt32 end = height - 90;
    EXPECT_EQ(Scroll(-32767), 0);
    EXPECT_EQ(Scroll(10), 10);
    EXPECT_EQ(Text().top, -10);
    EXPECT_EQ(Text().bottom, height - 10);
    EXPECT_EQ(Scroll(32767, 40), end - 10);
    EXPECT_EQ(Text().top, -end);
    EXPECT_EQ(Scroll(1), 0);
    EXPECT_EQ(Scroll(-32767), -end);
    EXPECT_EQ(Text().top, 0);
    // A frame that grows to hold the whole text takes the scroll back.
    Scroll(end);
    TXNResizeFrame(fObject, 200, UInt32(height + 10), fFrameID);
    EXPECT_EQ(Text().top, 0);
    SInt32 dv = 1, dh = 0;
    EXPECT_EQ(TXNScroll(fObject, 1, kTXNScrollUnitsInPixels, &dv, &dh), paramErr);
}

TEST_F(TextEngine, ControlsOtherThanMarginsAndNegativeMarginsAreRefused) {
    TXNControlTag tag = 'wwrs';
    TXNControlData data;
    data.uValue = 1;
    EXPECT_EQ(TXNSetTXNObjectControls(fObject, false, 1, &tag, &data), kTXNDataTypeNotAllowedErr);
    TXNMargins negative = {0, -1, 0, 0};
    tag = kTXNMarginsTag;
    data.marginsPtr = &negative;
    EXPECT_EQ(TXNSetTXNObjectControls(fObject, false, 1, &tag, &data), paramErr);
    EXPECT_EQ(Text().right, 190);
    EXPECT_EQ(TXNSetTXNObjectControls(fObject, true, 0, nullptr, nullptr), noErr);
    EXPECT_EQ(Text().right, 200);
}

// The text draws inside the margins only, and scrolled as far as the
// engine scrolled it.
TEST_F(TextEngine, DrawsTheShownLinesInsideTheMargins) {
    GWorldPtr world = nullptr;
    Rect bounds = {0, 0, 130, 240};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    RGBBackColor(&kWhite);
    EraseRect(&bounds);
    SetGWorld(savedPort, savedDevice);
    // Words that wrap at the right margin, then empty lines.
    Set(Repeat("MMMM ", 20) + Repeat("\r", 30));
    SInt32 inkedLines = 0;
    {
        Set(Repeat("MMMM ", 20));
        inkedLines = Lines();
        Set(Repeat("MMMM ", 20) + Repeat("\r", 30));
    }
    auto inked = [&](short left, short top, short right, short bottom) {
        int count = 0;
        for (short v = top; v < bottom; ++v)
            for (short h = left; h < right; ++h) {
                RGBColor c = GetPortPixel(world, h, v);
                if (c.red < 0x8000) ++count;
            }
        return count;
    };
    TXNDraw(fObject, world);
    EXPECT_GT(inked(25, 15, 215, 15 + fLine), 0);
    EXPECT_EQ(inked(0, 0, 240, 15), 0);    // above the text, the top margin included
    EXPECT_EQ(inked(0, 0, 25, 130), 0);    // left of it
    EXPECT_EQ(inked(215, 0, 240, 130), 0); // right of it
    SetGWorld(world, nullptr);
    EraseRect(&bounds);
    SetGWorld(savedPort, savedDevice);
    Scroll(inkedLines * fLine);
    TXNDraw(fObject, world);
    EXPECT_EQ(inked(0, 0, 240, 130), 0);
    DisposeGWorld(world);
}

} // namespace
