/*
 * Checks that icons looked up by type, by file or by resource id draw the expected pixels, both in
 * a QuickDraw port and in a Core Graphics context. A typical test fetches an IconRef or an icon
 * suite, plots it into a world erased to white and compares the pixels read back with a bundle
 * picture laid over white or with known colours. The folders searched for themes are state shared
 * by the whole process: the fixture empties the list before each test and goes back to the XDG
 * folders afterwards, and a test that needs a theme writes one into its own folder first.
 */
#include "carbon/icons/IconServices.h"
#include "carbon/icons/IconServicesTesting.h"

#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/hiview/QDCGContext.h"

#include "tests/platform/carbon/CurrentWorld.h"
#include "tests/platform/carbon/TempResourceFile.h"
#include "tests/support/IconFiles.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace iconfiles;

namespace {

class IconServicesTest : public ::testing::Test {
protected:
    // Pinned to the bundle: no machine's theme shows through.
    void SetUp() override { IconServicesTestingSetDataFolders({}); }
    void TearDown() override { IconServicesTestingUseXDGDataFolders(); }

    // The icon plotted over white into a side × side world.
    static std::vector<UInt32> Plotted(IconRef icon, int side, IconTransformType transform = kTransformNone) {
        // A Rect lists top, left, bottom, right. The casts are needed because braces refuse to
        // narrow an int to a short.
        Rect r{0, 0, short(side), short(side)};
        CurrentWorld world(r);
        // The drawing calls name no port, so the world has to be current by now. The white laid
        // down here shows through wherever the icon is transparent, which is what the pixels from
        // OverWhite expect.
        EraseRect(&r);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(PlotIconRef(&r, kAlignNone, transform, kIconServicesNormalUsageFlag, icon), noErr);
        return Pixels(world.World(), side, side);
    }
    // Does for a suite what Plotted does for an IconRef, over the same white, so both results can
    // be held against OverWhite.
    static std::vector<UInt32> PlottedSuite(Handle suite, int side) {
        Rect r{0, 0, short(side), short(side)};
        CurrentWorld world(r);
        EraseRect(&r);
        EXPECT_EQ(PlotIconSuite(&r, kAlignNone, kTransformNone, suite), noErr);
        return Pixels(world.World(), side, side);
    }
    // The caller owns the reference and releases it. A failed lookup is recorded but does not stop
    // the test, so a caller that must not go on with null needs an ASSERT of its own.
    static IconRef Generic(OSType type) {
        IconRef icon = nullptr;
        EXPECT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, type, &icon), noErr);
        return icon;
    }
    // The label is passed through as given, so callers that do not care leave it null. The path
    // goes into the failure message because several files may be tried in one test.
    static IconRef OfFile(const std::string& path, SInt16* label = nullptr) {
        FSSpec spec = SpecOf(path);
        IconRef icon = nullptr;
        EXPECT_EQ(GetIconRefFromFile(&spec, &icon, label), noErr) << path;
        return icon;
    }

    // Replaces the empty folder list from SetUp, so tests call it before they fetch the icon they
    // want from the theme.
    void UseTwoSizedTheme();

    Folder fFolder;
};

// Fills the alpha byte at the top of the word: 0xFF0000 becomes 0xFFFF0000, the form in which the
// pixels are compared.
constexpr UInt32 Opaque(UInt32 rgb) { return 0xFF000000u | rgb; }
constexpr UInt32 kWhite = Opaque(0xFFFFFF);

// Pairs the selector given to GetIconRef with the name of the bundle picture it should show; the
// name also labels failures.
struct GenericCase {
    OSType type;
    const char* name;
};
const GenericCase kGenericIcons[] = {
    {kGenericFolderIcon, "folder"},
    {kGenericApplicationIcon, "application-x-executable"},
    {kGenericDocumentIcon, "text-x-generic"},
    {kGenericCDROMIcon, "media-optical"},
};

} // namespace

TEST_F(IconServicesTest, GenericIconsAreTheBundlesPicturesAtEachSize) {
    for (const GenericCase& c : kGenericIcons) {
        SCOPED_TRACE(c.name);
        IconRef icon = Generic(c.type);
        ASSERT_NE(icon, nullptr);
        // The whole pixel array is compared at both sizes, so placement and blending at the edges
        // count as well as colour.
        for (int side : {16, 32}) EXPECT_EQ(Plotted(icon, side), OverWhite(BundleIcon(c.name, side), side));
        ReleaseIconRef(icon);
    }
}

TEST_F(IconServicesTest, OneGenericIconIsOneReferenceCountedByItsOwners) {
    IconRef first = Generic(kGenericFolderIcon);
    IconRef second = Generic(kGenericFolderIcon);
    EXPECT_EQ(first, second);
    UInt16 owners = 0, after = 0;
    // The count is compared before and after a release, not with a fixed number, since others may
    // hold references too: 3 owners must become 2.
    ASSERT_EQ(GetIconRefOwners(first, &owners), noErr);
    ReleaseIconRef(second);
    ASSERT_EQ(GetIconRefOwners(first, &after), noErr);
    EXPECT_EQ(after, owners - 1);
    ReleaseIconRef(first);
    // The released reference is used only as a value to compare with; it is not handed back to the
    // service.
    EXPECT_NE(Generic(kGenericDocumentIcon), first);
}

TEST_F(IconServicesTest, OnlyTheSystemsGenericIconsAreKnownByType) {
    // One pair has an unknown type under the system's creator, the other a known type under a
    // foreign creator, so neither half is enough alone.
    const std::pair<OSType, OSType> kUnknown[] = {{kSystemIconsCreator, 'zzzz'}, {'Kavr', kGenericFolderIcon}};
    for (const auto& [creator, type] : kUnknown) {
        // Starts out non-null, so the check below proves that a failed call clears the result and
        // does not merely leave it alone.
        IconRef icon = reinterpret_cast<IconRef>(1);
        EXPECT_EQ(GetIconRef(kOnSystemDisk, creator, type, &icon), noSuchIconErr);
        EXPECT_EQ(icon, nullptr);
    }
}

// A theme of its own: a 16 and a 32 folder of different colours, no
// document icon.
void IconServicesTest::UseTwoSizedTheme() {
    // The service is given the "data" folder, and the theme lies below it under icons/hicolor.
    const std::string theme = fFolder.Path("data/icons/hicolor");
    std::filesystem::create_directories(theme + "/16x16/places");
    std::filesystem::create_directories(theme + "/32x32/places");
    // The temporary stream closes at the end of the statement, so the index is complete on disk
    // before the service is pointed at it. The 32 folder gives no threshold of its own, so the
    // icon theme standard's default of 2 holds for it.
    std::ofstream(theme + "/index.theme") << "[Icon Theme]\nName=Hicolor\nDirectories=16x16/places,32x32/places\n\n"
                                             "[16x16/places]\nSize=16\nType=Fixed\n\n"
                                             "[32x32/places]\nSize=32\nType=Threshold\n";
    // Each size has its own colour, so one pixel tells which file was used: red for
    // 16x16/places/folder.png, green for the one in 32x32.
    for (auto [side, rgb] : {std::pair{16, 0xFF0000u}, std::pair{32, 0x00FF00u}}) {
        std::vector<UInt8> png = SolidPNG(side, rgb);
        std::ofstream(theme + "/" + std::to_string(side) + "x" + std::to_string(side) + "/places/folder.png",
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // Comes last, once the index and both pictures are written.
    IconServicesTestingSetDataFolders({fFolder.Path("data")});
}

TEST_F(IconServicesTest, TheThemesPNGOfTheBestSizeComesBeforeTheBundle) {
    UseTwoSizedTheme();
    IconRef folder = Generic(kGenericFolderIcon);
    // 16 and 32 match their folders exactly, and 34 is still within the threshold of 2 around 32.
    // 64 matches neither folder, so the nearest size, 32, is enlarged.
    const struct {
        int side;
        UInt32 centre;
    } kSizes[] = {{16, Opaque(0xFF0000)}, {32, Opaque(0x00FF00)}, {34, Opaque(0x00FF00)}, {64, Opaque(0x00FF00)}};
    for (const auto& c : kSizes) {
        SCOPED_TRACE(c.side);
        // The index is row times width plus column: for side 34 it is 17 * 34 + 17 = 595. The
        // centre keeps clear of edges that scaling could blend.
        EXPECT_EQ(Plotted(folder, c.side)[size_t(c.side / 2) * c.side + c.side / 2], c.centre);
    }
    // The theme has no picture for documents, so this lookup has to fall through to the bundle
    // although a theme is set.
    IconRef document = Generic(kGenericDocumentIcon);
    EXPECT_EQ(Plotted(document, 32), OverWhite(BundleIcon("text-x-generic", 32), 32));
    ReleaseIconRef(folder);
    ReleaseIconRef(document);
}

TEST_F(IconServicesTest, PlainFoldersAndFilesShowTheGenericIconOfWhatTheyAre) {
    const std::string folder = fFolder.MakeFolder("Folder");
    const std::string text = fFolder.MakeFile("notes.txt", "Some words.\n");
    const std::string program = fFolder.MakeFile("Program", "binary");
    // The file type alone makes this an application; its content is not a program.
    SetFinderInfo(program, 0, 'APPL');
    const std::string flagged = fFolder.MakeFolder("Flagged but plain");
    // The flag promises a custom icon, but the folder holds no icon file, so the lookup must fall
    // back to the generic folder.
    SetFinderInfo(flagged, kHasCustomIcon);

    const struct {
        std::string path;
        OSType generic;
    } kItems[] = {{folder, kGenericFolderIcon}, {program, kGenericApplicationIcon}, {flagged, kGenericFolderIcon}};
    for (const auto& item : kItems) {
        SCOPED_TRACE(item.path);
        IconRef icon = OfFile(item.path);
        IconRef generic = Generic(item.generic);
        // Comparing references is enough, because one generic icon is one shared reference.
        EXPECT_EQ(icon, generic);
        ReleaseIconRef(icon);
        ReleaseIconRef(generic);
    }
    // For the text file only the picture is compared, so its reference need not be the generic
    // document's.
    IconRef icon = OfFile(text);
    EXPECT_EQ(Plotted(icon, 32), OverWhite(BundleIcon("text-x-generic", 32), 32));
    ReleaseIconRef(icon);
}

TEST_F(IconServicesTest, CustomIconsComeFromTheFamilyInTheResourceFork) {
    // A family of a 32-pixel PNG, and one of run-length 16-pixel RGB whose
    // mask shows only the top half: each channel one run of 256 bytes in two.
    std::vector<UInt8> runs;
    // In the run-length form a byte of 0x80 or more repeats the next one, 125 fewer times than its
    // value: 0xFD is 253, so 128 repeats. Two pairs fill the 256 pixels of a channel; red and
    // green are 0 and blue is 0xFF.
    for (UInt8 value : {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}) runs.insert(runs.end(), {0xFD, value});
    std::vector<UInt8> mask(256, 0);
    // The mask has a byte for each pixel, so the first 128 bytes cover 8 rows of 16.
    std::fill(mask.begin(), mask.begin() + 128, 0xFF);
    const struct {
        const char* name;
        std::vector<UInt8> family;
        int side;
        UInt32 top, bottom;
    } kFamilies[] = {
        {"png", Family({{'ic07', SolidPNG(32, 0x2040C0)}}), 32, Opaque(0x2040C0), Opaque(0x2040C0)},
        {"run-length", Family({{'is32', runs}, {'s8mk', mask}}), 16, Opaque(0x0000FF), kWhite},
    };
    for (const auto& c : kFamilies) {
        SCOPED_TRACE(c.name);
        const std::string file = fFolder.MakeFile(c.name, "data");
        AddCustomIcon(SpecOf(file), {{'icns', c.family}});
        // The shift binds tighter than the bar, so label 3 goes in as 6, above the lowest flag
        // bit, and must come back as 3.
        SetFinderInfo(file, kHasCustomIcon | 3 << 1);
        SInt16 label = -1;
        IconRef icon = OfFile(file, &label);
        EXPECT_EQ(label, 3);
        std::vector<UInt32> pixels = Plotted(icon, c.side);
        // Row 1, column 2: index 18 when the side is 16, inside the part the mask shows.
        EXPECT_EQ(pixels[size_t(c.side) + 2], c.top);
        // Row side - 2, column 2: for 16 that is 14 * 16 + 2 = 226, in the masked half, where the
        // white must remain.
        EXPECT_EQ(pixels[size_t(c.side - 2) * c.side + 2], c.bottom);
        ReleaseIconRef(icon);
    }
}

TEST_F(IconServicesTest, AFoldersCustomIconIsTheClassicSuiteOfItsIconFile) {
    const std::string folder = fFolder.MakeFolder("Custom");
    // 'ICN#': all bits set, the mask only on the left half; 'icl8' colour 5
    // (yellow in the classic table).
    std::vector<UInt8> bw(256, 0);
    // 'ICN#' holds the 32 by 32 bitmap in its first 128 bytes, 4 to a row, and the mask in the
    // next 128.
    std::fill(bw.begin(), bw.begin() + 128, 0xFF);
    // Two of the four mask bytes in each row are set, which shows columns 0 to 15.
    for (int row = 0; row < 32; ++row) bw[128 + row * 4] = bw[128 + row * 4 + 1] = 0xFF;
    // 'icl8' has a byte for each pixel, 32 * 32 = 1024, and no mask, so the one in 'ICN#' must
    // shape it.
    AddCustomIcon(IconFileOf(folder), {{'ICN#', bw}, {'icl8', std::vector<UInt8>(1024, 5)}});
    SetFinderInfo(folder, kHasCustomIcon);
    IconRef icon = OfFile(folder);
    IconRef generic = Generic(kGenericFolderIcon);
    EXPECT_NE(icon, generic);
    std::vector<UInt32> pixels = Plotted(icon, 32);
    // Both samples lie in row 16: column 4 is under the mask and takes the 'icl8' colour rather
    // than the black of the bitmap, while column 28 is outside and stays white.
    EXPECT_EQ(pixels[16 * 32 + 4], Opaque(0xFFFF00));
    EXPECT_EQ(pixels[16 * 32 + 28], kWhite);
    ReleaseIconRef(icon);
    ReleaseIconRef(generic);
}

TEST_F(IconServicesTest, AMissingItemHasNoIcon) {
    // The spec is made while the file exists and the file removed after, so the error comes from
    // the icon lookup and not from making the spec.
    FSSpec spec = SpecOf(fFolder.MakeFile("gone"));
    std::filesystem::remove(fFolder.Path("gone"));
    IconRef icon = reinterpret_cast<IconRef>(1);
    EXPECT_EQ(GetIconRefFromFile(&spec, &icon, nullptr), fnfErr);
    EXPECT_EQ(icon, nullptr);
}

TEST_F(IconServicesTest, SelectedDarkensAndDisabledFadesOnlyWhereTheIconIs) {
    IconRef folder = Generic(kGenericFolderIcon);
    std::vector<UInt32> plain = Plotted(folder, 32);
    // Row 20, column 16, a point the folder picture covers. The corner, pixel 0, must be white in
    // the plain plot so that it can stand for the uncovered part.
    const size_t centre = 20 * 32 + 16;
    ASSERT_EQ(plain[0], kWhite);
    // Leaves alpha out, since only the colours are meant to move.
    auto channels = [](UInt32 p) { return std::vector<int>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; };
    const struct {
        IconTransformType transform;
        bool darker;
    } kTransforms[] = {{kTransformSelected, true}, {kTransformDisabled, false}};
    for (const auto& c : kTransforms) {
        SCOPED_TRACE(c.transform);
        std::vector<UInt32> shown = Plotted(folder, 32, c.transform);
        EXPECT_EQ(shown[0], kWhite);
        std::vector<int> was = channels(plain[centre]), now = channels(shown[centre]);
        // A darkened channel must drop, but a faded one may stay equal, because a channel already
        // at 0xFF cannot rise.
        for (int i = 0; i < 3; ++i)
            if (c.darker)
                EXPECT_LT(now[i], was[i]);
            else
                EXPECT_GE(now[i], was[i]);
        // Without this the disabled case would pass even if the transform did nothing.
        EXPECT_NE(shown[centre], plain[centre]);
    }
    ReleaseIconRef(folder);
}

TEST_F(IconServicesTest, SuitesComeFromTheChainElseFromTheBundle) {
    Handle suite = nullptr;
    // This test has added no resources yet, so 7001 has to come from the bundle.
    ASSERT_EQ(GetIconSuite(&suite, 7001, kSelectorAllAvailableData), noErr);
    for (int side : {16, 32}) EXPECT_EQ(PlottedSuite(suite, side), OverWhite(BundleIcon("7001", side), side));
    DisposeIconSuite(suite, true);

    // The small data alone: at 32 pixels the 16-pixel picture grows.
    ASSERT_EQ(GetIconSuite(&suite, 7001, kSelectorAllSmallData), noErr);
    // Differing from the 32-pixel picture shows that the selector kept the large data out of the
    // suite.
    EXPECT_NE(PlottedSuite(suite, 32), OverWhite(BundleIcon("7001", 32), 32));
    DisposeIconSuite(suite, true);

    // Classic members in the chain: 'ics#' (mask on the top half) and 'ics8'
    // colour 215 (the first red of the ramps).
    TempResourceFile file;
    std::vector<UInt8> bw(64, 0xFF);
    // 'ics#' has 32 bytes of bitmap and then 32 of mask, 2 to a row. Clearing from byte 48 hides
    // rows 8 to 15, so row 2 below shows the colour and row 14 stays white.
    std::fill(bw.begin() + 32 + 16, bw.end(), 0);
    file.AddBytes('ics#', 300, bw);
    file.AddBytes('ics8', 300, std::vector<UInt8>(256, 215));
    ASSERT_EQ(GetIconSuite(&suite, 300, kSelectorAllAvailableData), noErr);
    std::vector<UInt32> pixels = PlottedSuite(suite, 16);
    EXPECT_EQ(pixels[2 * 16 + 8], Opaque(0xEE0000));
    EXPECT_EQ(pixels[14 * 16 + 8], kWhite);
    DisposeIconSuite(suite, true);

    // The old handle is disposed of; a non-null value in its place shows that a failed call clears
    // the result.
    suite = reinterpret_cast<Handle>(1);
    EXPECT_EQ(GetIconSuite(&suite, 7999, kSelectorAllAvailableData), resNotFound);
    EXPECT_EQ(suite, nullptr);
}

TEST_F(IconServicesTest, InAContextTheIconIsUprightWhicheverWayYGrows) {
    IconRef document = Generic(kGenericDocumentIcon);
    Rect r{4, 4, 36, 36};
    CurrentWorld world(Rect{0, 0, 40, 40});
    Rect all{0, 0, 40, 40};
    EraseRect(&all);
    // The plot in the port is the model for both contexts. Selected is used so that the transform
    // is compared along with the placement.
    ASSERT_EQ(PlotIconRef(&r, kAlignNone, kTransformSelected, kIconServicesNormalUsageFlag, document), noErr);
    const std::vector<UInt32> expected = Pixels(world.World(), 40, 40);
    for (bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp);
        std::vector<UInt32> pixels(40 * 40, kWhite);
        // A row is 40 pixels of 4 bytes, 160 in all, and the context draws straight into the
        // vector.
        CGContextRef context = CGBitmapContextCreate(pixels.data(), 40, 40, 8, 160, nullptr,
                                                     kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
        ASSERT_NE(context, nullptr);
        if (bottomUp) {
            // Together the two calls send y to 40 - y. The rectangle from 4 to 36 then lands on
            // itself, so only the direction of y changes and the same pixels are expected.
            CGContextTranslateCTM(context, 0, 40);
            CGContextScaleCTM(context, 1, -1);
        }
        CGRect rect = CGRectMake(4, 4, 32, 32);
        EXPECT_EQ(PlotIconRefInContext(context, &rect, kAlignNone, kTransformSelected, nullptr,
                                       kPlotIconRefNormalFlags, document),
                  noErr);
        CGContextRelease(context);
        EXPECT_EQ(pixels, expected);
    }
    ReleaseIconRef(document);
}

TEST_F(IconServicesTest, AWindowOfTwiceThePixelsShowsTheImageOfTwiceTheSide) {
    UseTwoSizedTheme();
    IconRef folder = Generic(kGenericFolderIcon);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    for (bool inContext : {false, true}) {
        SCOPED_TRACE(inContext ? "in a context" : "in the port");
        // The port keeps the scale in force when it is made, so the scale is put back to 1 at once
        // and later ports are not affected.
        quickdraw::SetWindowScale(2);
        CGrafPtr window = quickdraw::NewWindowPort(Rect{0, 0, 16, 16});
        quickdraw::SetWindowScale(1);
        SetPort(window);
        Rect r{0, 0, 16, 16};
        if (inContext) {
            CGContextRef context = nullptr;
            ASSERT_EQ(QDBeginCGContext(window, &context), noErr);
            CGRect rect = CGRectMake(0, 0, 16, 16);
            EXPECT_EQ(PlotIconRefInContext(context, &rect, kAlignNone, kTransformNone, nullptr, kPlotIconRefNormalFlags,
                                           folder),
                      noErr);
            // The context is ended before the surface is read below.
            QDEndCGContext(window, &context);
        } else {
            EXPECT_EQ(PlotIconRef(&r, kAlignNone, kTransformNone, kIconServicesNormalUsageFlag, folder), noErr);
        }
        cairo_surface_t* surface = quickdraw::PortSurface(window);
        // Cairo requires a flush before the pixels of a surface are read directly.
        cairo_surface_flush(surface);
        // The stride is in bytes, so this is the start of row 16. With column 16 it is the middle
        // of the 32 by 32 pixels behind a 16 by 16 port; green means the 32 picture was chosen,
        // red would mean the 16 one enlarged.
        const unsigned char* row = cairo_image_surface_get_data(surface) + 16 * cairo_image_surface_get_stride(surface);
        EXPECT_EQ(reinterpret_cast<const UInt32*>(row)[16], Opaque(0x00FF00));
        quickdraw::DisposePort(window);
    }
    // The window ports are gone, so the port that was current at the start is set again.
    SetPort(saved);
    ReleaseIconRef(folder);
}
