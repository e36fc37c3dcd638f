// The layered theme reader on documents made here byte by byte (edge cases
// of the format) and on the shipped themes; the theme finder and the
// measurements it reads.
#include "src/foundation/core/LException.h"
#include "src/media/pictures/UGrafUtils.h"
#include "src/video/menus/CPSFile.h"
#include "src/video/dvd/UDVDMenu.h"
#include "src/video/menus/UVideoStills.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The themes the program ships, in the source tree.
std::string ThemesDir() { return kavortest::SourceDir() + "/resources/Themes"; }

// The format stores its numbers big-endian, so the high byte goes first whatever the host's order.
void Put16(std::vector<UInt8>& out, UInt16 v) {
    out.push_back(UInt8(v >> 8));
    out.push_back(UInt8(v));
}

void Put32(std::vector<UInt8>& out, UInt32 v) {
    Put16(out, UInt16(v >> 16));
    Put16(out, UInt16(v));
}

// The edges are in document pixels, with right and bottom exclusive. Without alpha the first of
// the values is not written at all.
struct TestLayer {
    std::string name;
    SInt32 top, left, bottom, right;
    bool alpha = true;
    // One value per channel for every pixel (alpha, red, green, blue).
    UInt8 values[4] = {255, 10, 20, 30};
    bool packBits = false;
};

// A document of the published layout: header, empty colour mode data and
// resources, the layer records and their channel data, no merged pixels.
std::vector<UInt8> Document(const std::vector<TestLayer>& layers, UInt16 depth = 8, UInt16 mode = 3,
                            SInt16 count = -1) {
    std::vector<UInt8> records, channels;
    for (const TestLayer& l : layers) {
        Put32(records, UInt32(l.top));
        Put32(records, UInt32(l.left));
        Put32(records, UInt32(l.bottom));
        Put32(records, UInt32(l.right));
        const long w = l.right - l.left, h = l.bottom - l.top;
        std::vector<std::vector<UInt8>> data;
        std::vector<SInt16> ids;
        // Index 0 of the values is alpha, so a layer without it starts at red. The channel ids are
        // one lower than the index: -1 is transparency, and 0, 1 and 2 are red, green and blue.
        for (int c = l.alpha ? 0 : 1; c < 4; ++c) {
            std::vector<UInt8> ch;
            if (l.packBits) {
                Put16(ch, 1);
                // PackBits data opens with the packed length of every row, and only then come the
                // rows themselves.
                for (long r = 0; r < h; ++r) Put16(ch, 2 + 1); // a -128 no-op, then one run
                for (long r = 0; r < h; ++r) {
                    ch.push_back(0x80);
                    // A header of 1 - w repeats the next byte w times: for a width of 8 it is -7,
                    // the byte 0xF9. One run reaches 128 pixels at most, so a packed test layer
                    // must not be wider.
                    ch.push_back(UInt8(1 - w));
                    ch.push_back(l.values[c]);
                }
            } else {
                Put16(ch, 0);
                ch.insert(ch.end(), size_t(w * h), l.values[c]);
            }
            data.push_back(ch);
            ids.push_back(SInt16(c - 1));
        }
        Put16(records, UInt16(data.size()));
        for (size_t c = 0; c < data.size(); ++c) {
            Put16(records, UInt16(ids[c]));
            // The length counts the two bytes of the compression word too. The data is gathered
            // apart from the records because the format puts all the records before the first
            // channel's data.
            Put32(records, UInt32(data[c].size()));
            channels.insert(channels.end(), data[c].begin(), data[c].end());
        }
        // The blend signature and the mode "norm", then opacity 255, clipping, flags and a filler
        // byte.
        records.insert(records.end(), {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0});
        std::vector<UInt8> extra;
        // Two zero lengths: the layer has no mask and no blending ranges.
        Put32(extra, 0);
        Put32(extra, 0);
        // The name is a Pascal string, its length byte first, padded so that the extra data ends
        // on a multiple of 4. "x" makes 4 + 4 + 1 + 1 = 10 bytes and gets two zeros; "Frame 1"
        // makes 16 and gets none.
        extra.push_back(UInt8(l.name.size()));
        extra.insert(extra.end(), l.name.begin(), l.name.end());
        while (extra.size() % 4 != 8 % 4) extra.push_back(0);
        Put32(records, UInt32(extra.size()));
        records.insert(records.end(), extra.begin(), extra.end());
    }
    std::vector<UInt8> info;
    // A count of -1 stands for the true number of layers. Other values are written as they are, so
    // a test can store a negative count, which the format allows.
    Put16(info, UInt16(count == -1 ? SInt16(layers.size()) : count));
    info.insert(info.end(), records.begin(), records.end());
    info.insert(info.end(), channels.begin(), channels.end());
    // The layer info has to have an even length, and the pad byte is counted in it.
    if (info.size() % 2) info.push_back(0);
    // The signature, version 1 and six reserved bytes; the 3 that follows is the number of
    // channels.
    std::vector<UInt8> doc = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    Put16(doc, 3);
    Put32(doc, 20);  // height
    Put32(doc, 40);  // width
    Put16(doc, depth);
    Put16(doc, mode);
    Put32(doc, 0);
    Put32(doc, 0);
    // The outer length covers the inner length field and the empty global mask's length, four
    // bytes each, besides the layer info.
    Put32(doc, UInt32(info.size() + 8));
    Put32(doc, UInt32(info.size()));
    doc.insert(doc.end(), info.begin(), info.end());
    Put32(doc, 0);
    // A compression word of 0 for the merged picture, whose pixels do not follow.
    Put16(doc, 0);
    return doc;
}

// Turns a thrown LException into its code and gives 0 when nothing is thrown. An exception of
// another type passes through and fails the test.
SInt32 CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

} // namespace

TEST(PSFileTest, RefusesOtherDepthsModesAndTooManyLayers) {
    // The first document has 16 bits a channel; the second has 8 bits, but a colour mode other
    // than 3, RGB.
    EXPECT_EQ(CodeOf([] { CPSFile f(Document({}, 16)); }), -50);
    EXPECT_EQ(CodeOf([] { CPSFile f(Document({}, 8, 1)); }), -50);
    std::vector<TestLayer> many(129, TestLayer{"x", 0, 0, 1, 1});
    EXPECT_EQ(CodeOf([&] { CPSFile f(Document(many)); }), -50);
    // With one layer fewer the same document is accepted, which puts the limit at exactly 128.
    many.pop_back();
    EXPECT_EQ(CodeOf([&] { CPSFile f(Document(many)); }), 0);
}

TEST(PSFileTest, NamesRectanglesAndPixels) {
    TestLayer a{"Frame 1", 2, 4, 12, 24};
    TestLayer b{"frame 1", 0, 0, 5, 5};
    TestLayer opaque{"no alpha", 0, 0, 3, 3, false};
    TestLayer packed{"packed", 1, 1, 4, 9};
    packed.packBits = true;
    packed.values[1] = 200;
    // A negative count still means four layers; its sign says that the first alpha channel holds
    // the merged picture's transparency.
    CPSFile f(Document({a, b, opaque, packed}, 8, 3, -4));
    EXPECT_EQ(f.GetLayerCount(), 4);
    // Layers are numbered from 1, and 0 means not found. The second layer spells the name exactly
    // like this, yet the answer is the first: case is ignored and the first match wins.
    EXPECT_EQ(f.GetLayerIndex("frame 1"), 1);
    EXPECT_EQ(f.GetLayerIndex("missing"), 0);
    // The cast picks the overload that takes a layer's number; the same method also takes a name.
    Rect r = f.GetLayerRect(short(1));
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 24);
    CGRect cg = f.GetLayerCGRect(short(1));
    // CoreGraphics counts from the bottom: in a document 20 high, a layer whose bottom edge is 12
    // starts at y 8.
    EXPECT_EQ(cg.origin.y, 20 - 12);
    EXPECT_EQ(cg.size.width, 20);
    // A number past the last layer gives an empty rectangle and no exception.
    Rect none = f.GetLayerRect(short(9));
    EXPECT_EQ(none.bottom, 0);
    // The buffer holds four bytes a pixel in the order alpha, red, green, blue. It belongs to the
    // caller, who has to release it.
    UInt8* pixels = f.GetLayerData(*f.GetLayer(3));
    EXPECT_EQ(pixels[0], 255) << "a layer without a transparency channel is opaque";
    EXPECT_EQ(pixels[1], 10);
    UGrafUtils::ReleaseBitmapDataBuffer(pixels);
    pixels = f.GetLayerData(*f.GetLayer(4));
    // The layer is 8 wide and 3 high, so this is the red byte of its last pixel, number 23, at
    // offset 93. A reader that lost its place in an earlier row would not get 200 here.
    EXPECT_EQ(pixels[(3 * 8 - 1) * 4 + 1], 200) << "PackBits rows with -128 headers";
    UGrafUtils::ReleaseBitmapDataBuffer(pixels);
}

TEST(PSFileTest, AlphaBoundsShrinkToNothingForAFaintLayer) {
    TestLayer faint{"faint", 2, 2, 10, 10};
    // One step under the threshold of 85 no pixel counts and both sides close up; at 85 itself all
    // of them do, so the threshold is inclusive.
    faint.values[0] = 84;
    CPSFile f(Document({faint}));
    Rect r = f.GetLayerAlphaRect(short(1), 85);
    EXPECT_EQ(r.top, r.bottom);
    EXPECT_EQ(r.left, r.right);
    faint.values[0] = 85;
    CPSFile g(Document({faint}));
    r = g.GetLayerAlphaRect(short(1), 85);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 10);
}

TEST(PSFileTest, CompositesLayersOverTransparentBlack) {
    TestLayer half{"half", 0, 0, 20, 40};
    half.values[0] = 128;
    half.values[1] = 255;
    CPSFile f(Document({half}));
    // The layers to draw are passed as an array of numbers with its length, here an array of one.
    short index = 1;
    UInt8* canvas = f.GetLayerListData(1, &index);
    EXPECT_EQ(canvas[0], 128);
    // The canvas is premultiplied: a full red of 255 under an alpha of 128 is stored as 128.
    EXPECT_EQ(canvas[1], 255 * 128 / 255);
    UGrafUtils::ReleaseBitmapDataBuffer(canvas);
}

TEST(PSFileTest, TextLayersByTheirNames) {
    // The layers carry no text data, so what is reported follows from their names: "Title" is
    // centred at size 48, "indextext" is flush right, "text" has size 32, and "image 1" is no text
    // layer at all.
    CPSFile f(Document({TestLayer{"Title", 1, 2, 3, 4}, TestLayer{"indextext 2", 0, 0, 1, 1},
                        TestLayer{"text 11", 0, 0, 1, 1}, TestLayer{"image 1", 0, 0, 1, 1}}));
    PSTextInfo info;
    ASSERT_TRUE(f.GetTextLayerInfo(short(1), info));
    EXPECT_EQ(info.alignment, 1);
    EXPECT_EQ(info.size, 48);
    EXPECT_STREQ(info.fontName, "Lucida Grande");
    ASSERT_TRUE(f.GetTextLayerInfo(short(2), info));
    EXPECT_EQ(info.alignment, -1);
    ASSERT_TRUE(f.GetTextLayerInfo(short(3), info));
    EXPECT_EQ(info.size, 32);
    EXPECT_FALSE(f.GetTextLayerInfo(short(4), info));
}

TEST(VideoStillsTest, SettingsRows) {
    const auto& four = UVideoStills::Settings(UVideoStills::kVCDMenuNTSC);
    EXPECT_EQ(four.width, 704);
    EXPECT_EQ(four.height, 480);
    EXPECT_EQ(four.streamID, 0);
    EXPECT_EQ(four.format, 2);
    EXPECT_EQ(UVideoStills::Settings(UVideoStills::kSVCDSlidePAL).height, 576);
    EXPECT_TRUE(UVideoStills::IsVCDSetting(UVideoStills::kVCDMenuPAL));
    EXPECT_FALSE(UVideoStills::IsVCDSetting(UVideoStills::kSVCDMenuNTSC));
}

TEST(VideoStillsTest, TheShippedThemesAreValid) {
    for (const auto& entry : std::filesystem::directory_iterator(ThemesDir())) {
        if (entry.path().extension() != ".psd") continue;
        const TFSSpec spec(entry.path().c_str());
        ASSERT_TRUE(CPSFile::IsPSFile(spec)) << entry.path();
        CPSFile theme(spec);
        UVideoStills::tVideoMenuMeasurements m;
        ASSERT_TRUE(UVideoStills::IsValidTheme(theme, m)) << entry.path();
        EXPECT_EQ(m.frameRect.right, 720);
        EXPECT_GT(m.buttonRects[0].right, m.buttonRects[0].left);
        // The button reaches past its layer by a margin of 720 / 72 = 10 pixels on the right.
        EXPECT_EQ(m.nextButtonRect.right, theme.GetLayerRect(kVideoLayerForwardSelected).right + 720 / 72);
        // The image comes back owned by the caller, hence the release at the end of the loop.
        CGImageRef background = theme.GetLayerAsCGImage(kVideoLayerBackground, 1);
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(CGImageGetWidth(background), 720u);
        CGImageRelease(background);
    }
}

TEST(VideoStillsTest, ARememberedThemeThatTurnedInvalidGivesNone) {
    const std::string folder = testing::TempDir() + "/themes-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(ThemesDir() + "/Evening Blue.psd", folder + "/a.psd",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(ThemesDir() + "/Evening Blue.psd", folder + "/b.psd",
                               std::filesystem::copy_options::overwrite_existing);
    UVideoStills::SetThemesFolder(TFSSpec(folder.c_str()));
    UVideoStills::tVideoMenuMeasurements m;
    // This first call settles on a.psd and remembers it. The theme returned belongs to the caller.
    CPSFile* first = UVideoStills::GetCurrentTheme(m);
    ASSERT_NE(first, nullptr);
    delete first;
    // b.psd is still a valid theme, so the nullptr below shows that the finder does not move on to
    // another one.
    std::ofstream(folder + "/a.psd", std::ios::binary | std::ios::trunc) << "not a theme";
    EXPECT_EQ(UVideoStills::GetCurrentTheme(m), nullptr);
    // The themes folder is a static setting that outlives the test, so it is reset before the
    // folder is removed.
    UVideoStills::SetThemesFolder(TFSSpec());
    std::filesystem::remove_all(folder);
}

namespace {

// Bounds of the pixels whose alpha exceeds a threshold; empty when none.
Rect OpaqueBounds(GWorldPtr world, UInt32 threshold) {
    PixMapHandle map = GetGWorldPixMap(world);
    const Rect b = UGrafUtils::GetGWorldRect(world);
    // Starts inside out, with top and left at the far edges and bottom and right at 0, so that the
    // first hit sets all four. Without a hit top stays below bottom, which the caller's check on
    // seen catches.
    Rect found{SInt16(b.bottom), SInt16(b.right), 0, 0};
    for (long y = 0; y < b.bottom; ++y) {
        // Rows are stepped by the map's row bytes, since a GWorld's rows can be longer than their
        // visible pixels.
        const auto* row = reinterpret_cast<const UInt32*>(reinterpret_cast<const UInt8*>(GetPixBaseAddr(map)) +
                                                           y * GetPixRowBytes(map));
        for (long x = 0; x < b.right; ++x)
            if ((row[x] >> 24) > threshold) {
                found.top = std::min<SInt16>(found.top, SInt16(y));
                found.left = std::min<SInt16>(found.left, SInt16(x));
                // Bottom and right are exclusive, hence one past the pixel: a single hit at (5, 7)
                // gives 5 to 6 and 7 to 8.
                found.bottom = std::max<SInt16>(found.bottom, SInt16(y + 1));
                found.right = std::max<SInt16>(found.right, SInt16(x + 1));
            }
    }
    return found;
}

UInt32 Pixel(GWorldPtr world, long x, long y) {
    PixMapHandle map = GetGWorldPixMap(world);
    return reinterpret_cast<const UInt32*>(reinterpret_cast<const UInt8*>(GetPixBaseAddr(map)) +
                                           y * GetPixRowBytes(map))[x];
}

// The measurements are filled in by the validity check, so the check has to run before they are
// used. Pages hold pointers to both members, so a ThemeFile must outlive the pages made from it.
struct ThemeFile {
    ThemeFile() : file(TFSSpec((ThemesDir() + "/Evening Blue.psd").c_str())) {
        EXPECT_TRUE(UVideoStills::IsValidTheme(file, m));
    }
    CPSFile file;
    UVideoStills::tVideoMenuMeasurements m{};
};

} // namespace

// The highlight button of each selectable piece covers what the subpicture
// shows of it, in both TV formats.
TEST(DVDMenuPageTest, HighlightRectanglesCoverTheirSubpicturePixels) {
    ThemeFile theme;
    // The frames' buttons are their opaque pixels' bounds; the arrows' are
    // their whole layers'.
    struct Case {
        const char* layer;
        int items;
        bool previous, next;
        int button;
        bool tight;
    };
    // Buttons count from 0, the items first and the arrow after them: frame 3 is button 2, back
    // after one item is button 1, and forward after two items is button 2.
    const Case cases[] = {{kVideoLayerFrame1Selected, 1, false, false, 0, true},
                          {kVideoLayerFrame3Selected, 3, false, false, 2, true},
                          {kVideoLayerBackwardSelected, 1, true, false, 1, false},
                          {kVideoLayerForwardSelected, 2, false, true, 2, false}};
    for (unsigned char pal : {0, 1})
        for (const Case& c : cases) {
            DVDMenuPageSpec page;
            page.themeFile = &theme.file;
            page.measurements = &theme.m;
            page.isPAL = pal;
            // With a single layer on the page, every pixel found belongs to the piece under test.
            page.layerNames = {c.layer};
            GWorldPtr highlight = UDVDMenu::CreateMenuSubpictureGWorld(page);
            ASSERT_NE(highlight, nullptr);
            EXPECT_EQ(UGrafUtils::GetGWorldRect(highlight).bottom, pal ? 576 : 480);
            const Rect seen = OpaqueBounds(highlight, 85);
            DisposeGWorld(highlight);
            HLInfo info;
            UDVDMenu::CreateHLInfo(info, c.items, c.next, c.previous, pal, theme.m);
            const HLButton& b = info.buttons[c.button];
            SCOPED_TRACE(std::string(c.layer) + (pal ? " PAL" : " NTSC"));
            ASSERT_LT(seen.top, seen.bottom);
            // A button's end is its last pixel, while the bounds found are exclusive, so the end
            // gets 1 added: a button from 100 to 199 just covers bounds that end at 200.
            EXPECT_LE(b.xStart, seen.left);
            EXPECT_GE(b.xEnd + 1, seen.right);
            EXPECT_LE(b.yStart, seen.top);
            EXPECT_GE(b.yEnd + 1, seen.bottom);
            // The frames must also fit to within a pixel, or a button as large as the screen would
            // pass. The arrows' buttons span whole layers and may be larger than what is seen.
            if (c.tight) {
                EXPECT_NEAR(b.xStart, seen.left, 1);
                EXPECT_NEAR(b.xEnd + 1, seen.right, 1);
                EXPECT_NEAR(b.yStart, seen.top, 1);
                EXPECT_NEAR(b.yEnd + 1, seen.bottom, 1);
            }
        }
}

// A title's text line longer than its place stops at the place's edge
// instead of running on under the next item.
TEST(DVDMenuPageTest, ALongTextStaysInItsPlace) {
    ThemeFile theme;
    auto draw = [&](const char* text) {
        DVDMenuPageSpec page;
        page.themeFile = &theme.file;
        page.measurements = &theme.m;
        page.layerNames = {kVideoLayerBackground};
        page.itemCount = 1;
        // Index 1 is the second line of the first item's text, the one whose place is the layer
        // kVideoLayerText12.
        page.pageItems[0].texts[1] = TCFString(text, kCFStringEncodingUTF8);
        return UDVDMenu::CreateMenuGWorld(page);
    };
    // The page with an empty text is the background for comparison: pixels that differ between the
    // two are the long text's.
    GWorldPtr plain = draw(""), long_ = draw("A description much longer than the place under the first frame");
    ASSERT_TRUE(plain && long_);
    const Rect line = theme.file.GetLayerRect(kVideoLayerText12);
    long changedInside = 0, changedBeyond = 0;
    for (long y = 0; y < 480; ++y)
        for (long x = 0; x < 720; ++x) {
            // Changes up to four pixels past the line's right edge still count as inside, which
            // leaves room for soft glyph edges.
            if (Pixel(plain, x, y) == Pixel(long_, x, y)) continue;
            (x < line.right + 4 ? changedInside : changedBeyond) += 1;
        }
    // Without this check a text that was not drawn at all would pass the next one.
    EXPECT_GT(changedInside, 100);
    EXPECT_EQ(changedBeyond, 0);
    DisposeGWorld(plain);
    DisposeGWorld(long_);
}
