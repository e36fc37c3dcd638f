// The image picture: which of the bundle's files a title draws, letterboxing,
// tiled bars, fading, pressed shading and the picture as a button. The
// pictures are PNG files the cases write into a folder of the bundle's
// resources of their own, named "<folder>/<name>" in titles.
#include "HIViewFixture.h"
#include "WindowGolden.h"

#include "carbon/HeadlessPresenter.h"
#include "corefoundation/CFBundle.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/skin/UCGImagePool.h"
#include "src/hiview/skin/Z6Picture.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Straight (not premultiplied) 0xRRGGBBAA.
using Colour = std::uint32_t;
// Red is in the top byte and alpha in the lowest, the order in which WritePNG emits a pixel.
// kClear has every channel zero, which is also what ColourAt answers for a pixel of zero alpha.
constexpr Colour kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kYellow = 0xFFFF00FF,
                 kWhite = 0xFFFFFFFF, kGrey = 0x808080FF, kClear = 0x00000000;

// --- A PNG writer small enough to trust: RGBA rows, filter 0, stored deflate.

std::uint32_t Crc(const std::vector<std::uint8_t>& bytes, size_t from) {
    // This is the CRC-32 that PNG requires, worked out bit by bit: the register starts as all ones
    // and is complemented at the end. The from index lets PutChunk leave out the bytes already in
    // the buffer.
    std::uint32_t crc = 0xFFFFFFFF;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        // Subtracting the low bit from zero gives a mask of all zeros or all ones, so the
        // polynomial is mixed in just when the bit shifted out is 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void PutBE(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

// The length counts the data alone, while the checksum covers the type and the data. That is why
// start is taken after the length has been written; the type must have four characters.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutBE(out, std::uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBE(out, Crc(out, start));
}

// Wraps the bytes in a zlib stream of stored blocks, with no compression. A stored block holds at
// most 65535 bytes, so 70000 bytes become one block of 65535 with flag 0 and one of 4465 with the
// final flag 1. The do loop gives even empty input its one final block.
std::vector<std::uint8_t> Zlib(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> z{0x78, 0x01};
    size_t at = 0;
    do {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        // A stored block's length is written low byte first and followed by its complement, which
        // a decoder compares with it.
        z.push_back(std::uint8_t(n)), z.push_back(std::uint8_t(n >> 8));
        z.push_back(std::uint8_t(~n)), z.push_back(std::uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    // The Adler-32 checksum covers the raw bytes, not the block headers, and is stored high byte
    // first, unlike the block lengths.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw)
        a = (a + byte) % 65521, b = (b + a) % 65521;
    PutBE(z, (b << 16) | a);
    return z;
}

void WritePNG(const std::filesystem::path& path, int width, int height,
              const std::function<Colour(int, int)>& at) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        // Each row opens with its filter type; 0 means that the bytes are the pixels themselves,
        // so a row takes 1 + 4 * width bytes.
        raw.push_back(0);
        for (int x = 0; x < width; ++x)
            for (int shift = 24; shift >= 0; shift -= 8)
                raw.push_back(std::uint8_t(at(x, y) >> shift));
    }
    std::vector<std::uint8_t> header;
    PutBE(header, std::uint32_t(width));
    PutBE(header, std::uint32_t(height));
    // Eight bits a channel and colour type 6, which is RGBA, followed by the standard compression
    // and filter methods and no interlacing. These have to agree with the rows built above.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", Zlib(raw));
    PutChunk(png, "IEND", {});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
}

// The URL comes from a Copy function, so it is owned here and released once its path has been
// extracted into the buffer.
std::filesystem::path ResourcesFolder() {
    CFURLRef url = CFBundleCopyResourcesDirectoryURL(CFBundleGetMainBundle());
    UInt8 path[1024] = {};
    CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
    CFRelease(url);
    return reinterpret_cast<const char*>(path);
}

// --- Pixels of a view as it draws alone, over nothing.

struct Pixel {
    int a, r, g, b; // premultiplied, as drawn
};

// Each test writes its own PNG files, names them through Title, and reads back the pixels of a
// view rendered offscreen. The folder name carries the process id, so test processes running side
// by side do not overwrite each other's files. Files must be written before the picture that names
// them is made, because setting the title is what makes it look for them.
class Z6PictureTest : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        fFolderName = "z6picture-" + std::to_string(getpid());
        fFolder = ResourcesFolder() / fFolderName;
        std::filesystem::create_directories(fFolder);
        SelectWindow(fWindow);
        Pump();
    }
    void TearDown() override {
        // The pool keeps images by name even after their files are gone. The next test in this
        // process uses the same folder name, so an image left here could answer for a new file of
        // the same name.
        UCGImagePool::Flush();
        std::filesystem::remove_all(fFolder);
        HIViewTest::TearDown();
    }

    static void Pump() {
        EventRecord event;
        for (int i = 0; i < 50 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
        }
    }

    void Write(const std::string& file, int width, int height, Colour colour) {
        WritePNG(fFolder / file, width, height, [colour](int, int) { return colour; });
    }
    void Write(const std::string& file, int width, int height, const std::function<Colour(int, int)>& at) {
        WritePNG(fFolder / file, width, height, at);
    }
    TCFString Title(const std::string& name) const { return TCFString((fFolderName + "/" + name).c_str()); }

    // A command of 0, the default, makes a picture that takes no clicks; tests of pressing or
    // clicking pass a command of their own.
    CHIView MakePicture(const HIRect& frame, const std::string& name, UInt32 command = 0) {
        CHIView view = MakeView<Z6Picture>(frame);
        SetControlCommandID(view, command);
        view.SetDescriptor(Title(name));
        return view;
    }
    static Z6Picture& Object(const CHIView& view) { return *GetTViewFromControl<Z6Picture>(view, true); }

    static std::vector<std::uint32_t> Render(const CHIView& view, int& width) {
        CGImageRef image = view.CreateOffscreenImage();
        width = int(CGImageGetWidth(image));
        int height = int(CGImageGetHeight(image));
        std::vector<std::uint32_t> pixels(size_t(width * height));
        // Host byte order with alpha first puts alpha in the top byte of each 32-bit value on any
        // processor, which the shifts in At rely on. The image's top row comes first in the
        // buffer, so y counts downward as it does in the view.
        CGContextRef context =
            CGBitmapContextCreate(pixels.data(), size_t(width), size_t(height), 8, size_t(width) * 4, nullptr,
                                  kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
        CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), image);
        CGContextRelease(context);
        CGImageRelease(image);
        return pixels;
    }
    // Renders the whole view anew on each call, so a probe sees the view's present state. The
    // point must lie inside the view, since it indexes the buffer directly.
    static Pixel At(const CHIView& view, int x, int y) {
        int width = 0;
        std::uint32_t p = Render(view, width)[size_t(y * width + x)];
        return Pixel{int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }
    // The opaque colour drawn there, or kClear where nothing is.
    static Colour ColourAt(const CHIView& view, int x, int y) {
        Pixel p = At(view, x, y);
        if (p.a == 0) return kClear;
        // The channels move from alpha-first to alpha-last order to match the constants. They stay
        // premultiplied, so the result equals a straight colour just for opaque pixels; tests of
        // partial transparency use At instead.
        return Colour(p.r) << 24 | Colour(p.g) << 16 | Colour(p.b) << 8 | Colour(p.a);
    }

    // Clicks the view at a point of its own and answers the commands that
    // reached the window.
    std::vector<UInt32> ClickAndCollect(const CHIView& view, CGFloat x, CGFloat y) {
        std::vector<UInt32> commands;
        EventTypeSpec type{kEventClassCommand, kEventCommandProcess};
        auto handler = [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
            HICommandExtended command{};
            GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                              &command);
            static_cast<std::vector<UInt32>*>(data)->push_back(command.commandID);
            return noErr;
        };
        EventHandlerRef ref = nullptr;
        EXPECT_EQ(InstallEventHandler(GetWindowEventTarget(fWindow), handler, 1, &type, &commands, &ref),
                  noErr);
        // The click needs a screen point, so the view's point is first converted to the window's
        // coordinates and then offset by the global origin of the content region.
        HIPoint p = CGPointMake(x, y);
        HIViewConvertPoint(&p, view, nullptr);
        Rect content;
        GetWindowBounds(fWindow, kWindowContentRgn, &content);
        HeadlessPresenter::Click(Point{SInt16(content.top + p.y), SInt16(content.left + p.x)});
        // Events run here while the handler is still installed, so a command they cause is
        // recorded. The handler holds a pointer to the local vector and has to go before the
        // return.
        Pump();
        RemoveEventHandler(ref);
        return commands;
    }

    std::string fFolderName;
    std::filesystem::path fFolder;
};

TEST_F(Z6PictureTest, ANaturalSizeImageIsDrawnAndItsScaledFormIsNeverLookedUp) {
    Write("Both.png", 20, 10, kRed);
    // Were this file chosen, blue would cover the whole view, (30, 30) included. The red image is
    // 20 by 10 and leaves that point empty.
    Write("Both.scaled.png", 8, 8, kBlue);
    CHIView view = MakePicture(Rect4(10, 10, 60, 40), "Both");
    EXPECT_EQ(ColourAt(view, 5, 5), kRed);
    EXPECT_EQ(ColourAt(view, 30, 30), kClear) << "drawn at natural size, not scaled";
    EXPECT_TRUE(CGRectEqualToRect(Object(view).GetImageRect(), CGRectMake(0, 0, 20, 10)));

    // Had the picture asked for it, the pool would still hold it.
    std::filesystem::remove(fFolder / "Both.scaled.png");
    EXPECT_TRUE(UCGImagePool::GetImage(Title("Both.scaled.png")).IsNull());
}

// The cases fix the order of search: a scaled image, then the horizontal pieces, then the vertical
// ones. A scaled image fills the view and so reaches (40, 25), while pieces 10 thick leave that
// point clear. The title "U.png" finds nothing, as neither "U.png.png" nor "U.scaled.png" is tried
// for it, but "T.PNG" in capitals takes suffixes like a plain name.
TEST_F(Z6PictureTest, EachGroupOfFilesIsLookedForOnlyWhenTheGroupsBeforeItAreMissing) {
    struct Case {
        const char* title;
        std::vector<std::string> files;   // 10 × 10 each, the first red, the others blue
        std::vector<std::string> unasked; // of those, the files the picture must not ask for
        Colour atCorner, atFar;           // at (2, 2) and (40, 25) of a 50 × 30 view
    };
    const Case cases[] = {
        {"S", {"S.scaled.png", "S.left.png"}, {"S.left.png"}, kRed, kRed},
        {"H", {"H.left.png", "H.htile.png", "H.right.png", "H.top.png"}, {"H.top.png"}, kRed, kClear},
        {"V", {"V.top.png", "V.vtile.png", "V.bottom.png"}, {}, kRed, kClear},
        // A left piece alone makes a horizontal picture.
        {"L", {"L.left.png", "L.top.png"}, {"L.top.png"}, kRed, kClear},
        // Files of a title that ends in ".png" take their suffixes after it.
        {"T.PNG", {"T.PNG.scaled", "T.PNG.png"}, {"T.PNG.png"}, kRed, kRed},
        {"U.png", {"U.png.png", "U.scaled.png"}, {"U.png.png", "U.scaled.png"}, kClear, kClear},
        {"Nothing", {}, {}, kClear, kClear},
    };
    for (const Case& c : cases) {
        // Comparing addresses picks out the first entry of the list, so red at the corner shows
        // that the group expected to win was drawn.
        for (const std::string& file : c.files)
            Write(file, 10, 10, &file == &c.files.front() ? kRed : kBlue);
        CHIView view = MakePicture(Rect4(0, 0, 50, 30), c.title);
        EXPECT_EQ(ColourAt(view, 2, 2), c.atCorner) << c.title;
        EXPECT_EQ(ColourAt(view, 40, 25), c.atFar) << c.title;
        DisposeControl(view);
        // What the picture asked for stays in the pool after its file went.
        for (const std::string& file : c.unasked) {
            std::filesystem::remove(fFolder / file);
            EXPECT_TRUE(UCGImagePool::GetImage(Title(file)).IsNull()) << file;
        }
    }
}

// The rectangle is changed in place: one side is kept and the other shrinks and loses its
// fraction. For 100 by 100 at 16:9 the height is 100 * 9 / 16 = 56.25, cut to 56, and the top
// moves down by (100 - 56) / 2 = 22. The origin may keep a half, as a height of 101 gives 22.5.
TEST_F(Z6PictureTest, AspectRatioNarrowsTheRectangleAroundItsCentre) {
    struct Case {
        HIRect rect;
        CGFloat width, height;
        HIRect expected;
    };
    const Case cases[] = {
        {Rect4(0, 0, 100, 100), 16, 9, Rect4(0, 22, 100, 56)},
        {Rect4(0, 0, 100, 100), 9, 16, Rect4(22, 0, 56, 100)},
        {Rect4(10, 20, 100, 100), 16, 9, Rect4(10, 42, 100, 56)},
        {Rect4(0, 0, 100, 101), 16, 9, Rect4(0, 22.5, 100, 56)},
        {Rect4(0, 0, 160, 90), 16, 9, Rect4(0, 0, 160, 90)},
        {Rect4(0, 0, 160, 90), 32, 18, Rect4(0, 0, 160, 90)},
    };
    for (const Case& c : cases) {
        HIRect r = c.rect;
        SetRectAspectRatio(r, c.width, c.height);
        EXPECT_TRUE(CGRectEqualToRect(r, c.expected))
            << c.rect.size.width << "x" << c.rect.size.height << " to " << c.width << ":" << c.height
            << " gave " << r.origin.x << "," << r.origin.y << " " << r.size.width << "x" << r.size.height;
    }
}

// A half-transparent white 16:9 image: where black lies under it, it shows grey.
TEST_F(Z6PictureTest, ALetterboxedImageIsCentredOnBlackBandsOnlyWhereItLeavesRoom) {
    CGContextRef bitmap = CGBitmapContextCreate(nullptr, 16, 9, 8, 0, nullptr,
                                                kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
    CGContextSetRGBFillColor(bitmap, 1, 1, 1, 0.5);
    CGContextFillRect(bitmap, CGRectMake(0, 0, 16, 9));
    // Creating the image yields a reference that the caller owns, and Adopt takes it over without
    // a further retain. The image does not depend on the context, which can be released at once.
    TCGImageRef image = TCGImageRef::Adopt(CGBitmapContextCreateImage(bitmap));
    CGContextRelease(bitmap);

    struct Case {
        HIRect frame;
        bool keepAspectRatio, blackBackground;
        int bandAlpha, imageAlpha; // at (w/2, 5) and at the centre
    };
    const Case cases[] = {
        {Rect4(0, 0, 100, 100), true, true, 255, 255},
        {Rect4(0, 0, 100, 100), true, false, 0, 128},
        {Rect4(0, 0, 100, 100), false, true, 128, 128},
        {Rect4(0, 0, 160, 90), true, true, 128, 128},
    };
    // In the square frame the 16:9 image starts at y = 22, so the probe at y = 5 falls in the
    // band. Without the aspect ratio the image covers everything, and in 160 by 90 it fits
    // exactly; in both cases no black is laid under it and the alpha stays near 128, even though
    // black was asked for.
    for (const Case& c : cases) {
        CHIView view = MakeView<Z6Picture>(c.frame);
        Object(view).SetImage(image, true, c.keepAspectRatio, c.blackBackground);
        int w = int(c.frame.size.width), h = int(c.frame.size.height);
        EXPECT_NEAR(At(view, w / 2, 5).a, c.bandAlpha, 1)
            << w << " " << c.keepAspectRatio << c.blackBackground;
        EXPECT_NEAR(At(view, w / 2, h / 2).a, c.imageAlpha, 1) << w << " " << c.keepAspectRatio;
        if (c.bandAlpha == 255) {
            EXPECT_EQ(At(view, w / 2, 5).r, 0) << "the band is black";
        }
        DisposeControl(view);
    }

    CHIView boxed = MakeView<Z6Picture>(Rect4(0, 0, 100, 100));
    Object(boxed).SetImage(image, true, true, true);
    EXPECT_TRUE(CGRectEqualToRect(Object(boxed).GetImageRect(), Rect4(0, 22, 100, 56)));
    RgnHandle region = NewRgn();
    // The control's structure region follows the letterboxed image and not the view's frame: it
    // runs from 22 to 22 + 56 = 78, with the bands left out.
    GetControlRegion(boxed, kControlStructureMetaPart, region);
    Rect box;
    GetRegionBounds(region, &box);
    DisposeRgn(region);
    EXPECT_EQ(box.top, 22);
    EXPECT_EQ(box.bottom, 78);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 100);
}

TEST_F(Z6PictureTest, AHorizontalTileIsCutWhereTheRightPieceBegins) {
    // A 7-wide tile in a 30-wide band: the fifth tile starts at 38 and is cut
    // at 40, under a right piece whose first column is transparent.
    Write("Bar.left.png", 10, 20, kRed);
    // The yellow first column marks where each tile starts: 10, 17, 24, 31 and 38.
    Write("Bar.htile.png", 7, 12, [](int x, int) { return x == 0 ? kYellow : kGreen; });
    Write("Bar.right.png", 10, 20, [](int x, int) { return x == 0 ? kClear : kBlue; });
    CHIView view = MakePicture(Rect4(0, 0, 50, 30), "Bar");
    struct Probe {
        int x, y;
        Colour colour;
    };
    // At x = 40 the right piece is transparent, so a tile that ran on would show green there;
    // clear proves the cut. The points at y = 15 and y = 25 lie below the 12-high tile and the
    // 20-high left piece, which keep their own heights.
    const Probe probes[] = {
        {9, 5, kRed},     {10, 5, kYellow}, {16, 5, kGreen}, {17, 5, kYellow},
        {38, 5, kYellow}, {39, 5, kGreen},  {40, 5, kClear}, {41, 5, kBlue},
        {49, 19, kBlue},  {20, 15, kClear}, {5, 25, kClear},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(ColourAt(view, p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(Z6PictureTest, VerticalTilesRunUnderTheBottomPiece) {
    // Tiles 5 high from 8 while above 22: the last, at 18, reaches 23 under a
    // bottom piece whose first row is transparent.
    Write("Col.top.png", 20, 8, kRed);
    Write("Col.vtile.png", 12, 5, [](int, int y) { return y == 0 ? kYellow : kGreen; });
    Write("Col.bottom.png", 20, 8, [](int, int y) { return y == 0 ? kClear : kBlue; });
    CHIView view = MakePicture(Rect4(0, 0, 30, 30), "Col");
    struct Probe {
        int x, y;
        Colour colour;
    };
    // The bottom piece begins at 30 - 8 = 22 and its first row is transparent, so green at y = 22
    // is the last tile showing through. A horizontal picture would be clear at the matching place,
    // because its tiles are cut.
    const Probe probes[] = {
        {5, 7, kRed},    {5, 8, kYellow}, {5, 13, kYellow}, {5, 18, kYellow},
        {5, 22, kGreen}, {5, 23, kBlue},  {15, 10, kClear}, {25, 2, kClear},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(ColourAt(view, p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(Z6PictureTest, AlphaFadesThePictureAndThePressedShadingTogether) {
    Write("Face.png", 20, 20, kWhite);
    struct Case {
        float alpha;
        bool pressed;
        int a, r; // premultiplied, at the centre
    };
    // Black at 0.3 over white: grey 179; both faded by 0.5: black at 0.15 over white at 0.5.
    const Case cases[] = {
        {1.0f, false, 255, 255},
        {1.0f, true, 255, 179},
        {0.5f, false, 128, 128},
        {0.5f, true, 147, 108},
    };
    // In the last case the shading's alpha is 0.15 over a face at 0.5. The total alpha is 0.15 +
    // 0.5 * 0.85 = 0.575, or about 147, and red is 0.5 * 0.85 = 0.425, or about 108. The tolerance
    // of 2 allows for rounding at each blending step.
    for (const Case& c : cases) {
        CHIView view = MakePicture(Rect4(0, 0, 40, 40), "Face", 'Face');
        Object(view).SetAlpha(c.alpha);
        EXPECT_EQ(Object(view).GetAlpha(), c.alpha);
        if (c.pressed) view.Hilite(Z6Picture::kPressedPart);
        Pixel p = At(view, 10, 10);
        EXPECT_NEAR(p.a, c.a, 2) << c.alpha << " " << c.pressed;
        EXPECT_NEAR(p.r, c.r, 2) << c.alpha << " " << c.pressed;
        // The image takes up 20 by 20 of a 40 by 40 view, so this point is inside the view but off
        // the image.
        EXPECT_EQ(At(view, 30, 30).a, 0) << "the shading covers the image only";
        DisposeControl(view);
    }
}

TEST_F(Z6PictureTest, OnlyAPictureWithACommandIsHitAndOnlyOnItsImage) {
    Write("Key.png", 20, 10, kRed);
    struct Case {
        UInt32 command;
        CGFloat x, y;
        ControlPartCode part;
    };
    const Case cases[] = {
        {0, 5, 5, kControlNoPart},
        {0, 30, 30, kControlNoPart},
        {'Key ', 5, 5, Z6Picture::kPressedPart},
        {'Key ', 30, 30, kControlNoPart},
    };
    for (const Case& c : cases) {
        CHIView view = MakePicture(Rect4(20, 20, 60, 40), "Key", c.command);
        HIPoint p = CGPointMake(c.x, c.y);
        // Starts at a value that no case expects, so a hit test that left the part unset would
        // fail the comparison.
        ControlPartCode part = -1;
        HIViewGetPartHit(view, &p, &part);
        EXPECT_EQ(part, c.part) << c.command << " " << c.x;
        // The same point is then really clicked: a command must arrive exactly where the hit test
        // named a part, and it must be the view's own command, once.
        std::vector<UInt32> sent = ClickAndCollect(view, c.x, c.y);
        std::vector<UInt32> expected;
        if (c.part != kControlNoPart) expected.push_back(c.command);
        EXPECT_EQ(sent, expected) << c.command << " " << c.x;
        DisposeControl(view);
    }
}

TEST_F(Z6PictureTest, WhileInactiveTheDisabledImageIsDrawnWhenThereIsOne) {
    Write("Lit.png", 10, 10, kRed);
    Write("Lit.disabled.png", 10, 10, kGrey);
    Write("Plain.png", 10, 10, kRed);
    struct Case {
        const char* title;
        bool active;
        Colour colour;
    };
    // "Plain" has no disabled file, so its ordinary image goes on being drawn while the view is
    // inactive.
    const Case cases[] = {
        {"Lit", true, kRed},
        {"Lit", false, kGrey},
        {"Plain", false, kRed},
    };
    for (const Case& c : cases) {
        CHIView view = MakePicture(Rect4(0, 0, 20, 20), c.title);
        view.SetActive(c.active);
        EXPECT_EQ(ColourAt(view, 5, 5), c.colour) << c.title << " " << c.active;
        DisposeControl(view);
    }
}

TEST_F(Z6PictureTest, AnImageFromCodeReplacesWhatTheTitleGaveUntilTheNextTitle) {
    Write("Tile.png", 10, 10, kRed);
    Write("Tile.disabled.png", 10, 10, kGrey);
    CHIView view = MakePicture(Rect4(0, 0, 40, 40), "Tile");
    Z6Picture& picture = Object(view);

    CGContextRef bitmap = CGBitmapContextCreate(nullptr, 4, 4, 8, 0, nullptr,
                                                kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
    CGContextSetRGBFillColor(bitmap, 0, 0, 1, 1);
    CGContextFillRect(bitmap, CGRectMake(0, 0, 4, 4));
    TCGImageRef blue = TCGImageRef::Adopt(CGBitmapContextCreateImage(bitmap));
    CGContextRelease(bitmap);

    // With scaling off the image keeps its 4 by 4 size, which leaves (20, 20) clear. Setting an
    // image also empties the title.
    picture.SetImage(blue, false, false, false);
    EXPECT_TRUE(view.GetDescriptor().IsEmpty());
    // The view is made inactive so that a disabled image left over from the title would show as
    // grey instead of blue.
    view.SetActive(false);
    EXPECT_EQ(ColourAt(view, 2, 2), kBlue) << "the title's disabled image went with the title";
    EXPECT_EQ(ColourAt(view, 20, 20), kClear);

    // The same image now fills the 40 by 40 view. The black background is remembered even though
    // the aspect ratio is not kept and no band appears.
    picture.SetImage(blue, true, false, true);
    EXPECT_TRUE(picture.GetBlackBackground());
    EXPECT_EQ(ColourAt(view, 20, 20), kBlue) << "scaled now; the natural-size image is gone";

    // The view is still inactive, so the title brings back its grey disabled image, and the clear
    // point shows that the scaled blue one has been dropped.
    view.SetDescriptor(Title("Tile"));
    EXPECT_EQ(ColourAt(view, 5, 5), kGrey);
    EXPECT_EQ(ColourAt(view, 20, 20), kClear);
}

TEST_F(Z6PictureTest, GalleryOfPictures) {
    if (!golden::HaveCompare()) GTEST_SKIP() << "ImageMagick's compare is not installed";
    auto rings = [](int w, int h) {
        return [w, h](int x, int y) {
            // Doubling the coordinates measures from pixel centres, which keeps the rings
            // symmetrical for even sizes. With w = 24 and y near the middle, x = 0 gives 23 / 4 =
            // 5, blue, and x = 2 gives 19 / 4 = 4, yellow, so each ring is two pixels wide.
            int d = std::max(std::abs(2 * x + 1 - w), std::abs(2 * y + 1 - h)) / 4;
            return d % 2 ? kBlue : kYellow;
        };
    };
    Write("Rings.png", 24, 24, rings(24, 24));
    Write("Rings.disabled.png", 24, 24, [](int x, int y) { return (x + y) % 4 < 2 ? kGrey : kWhite; });
    Write("Wide.scaled.png", 32, 18, rings(32, 18));
    Write("Band.left.png", 12, 24, kRed);
    Write("Band.htile.png", 10, 24, [](int x, int) { return x < 5 ? kGreen : kYellow; });
    Write("Band.right.png", 12, 24, [](int x, int) { return x < 4 ? kClear : kBlue; });
    Write("Post.top.png", 24, 12, kRed);
    Write("Post.vtile.png", 24, 10, [](int, int y) { return y < 5 ? kGreen : kYellow; });
    Write("Post.bottom.png", 24, 12, [](int, int y) { return y < 4 ? kClear : kBlue; });

    MakePicture(Rect4(10, 10, 40, 40), "Rings");
    MakePicture(Rect4(60, 10, 40, 40), "Rings").SetActive(false);
    CHIView pressed = MakePicture(Rect4(110, 10, 40, 40), "Rings", 'Ring');
    pressed.Hilite(Z6Picture::kPressedPart);
    CHIView faded = MakePicture(Rect4(160, 10, 40, 40), "Rings", 'Ring');
    Object(faded).SetAlpha(0.5f);
    faded.Hilite(Z6Picture::kPressedPart);
    MakePicture(Rect4(210, 10, 100, 40), "Wide");
    CHIView boxed = MakePicture(Rect4(320, 10, 60, 60), "Wide");
    // The title has already drawn this file stretched over the view; passing the same image from
    // code adds the aspect ratio and the black bands.
    Object(boxed).SetImage(UCGImagePool::GetImage(Title("Wide.scaled.png")), true, true, true);
    // The width is chosen to leave a part tile: tiles start at 12 and repeat every 10, so the last
    // starts at 242 and is cut at 257 - 12 = 245.
    MakePicture(Rect4(10, 90, 257, 30), "Band");
    // Here the last tile starts at 142 and runs to 152, under the bottom piece that begins at 157
    // - 12 = 145. The piece's four transparent rows let that tile show through.
    MakePicture(Rect4(300, 90, 30, 157), "Post");
    ExpectWindowLooksLike(fWindow, "Z6PictureGallery.png");
}

} // namespace
