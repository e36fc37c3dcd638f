// Offscreen worlds of the foundation, pictures through the shared world, and
// the thermometer's progress in the Dock tile.
#include "MessagesTestSupport.h"

#include "carbon/windows/DockTile.h"
#include "src/foundation/graphics/CGraphicsWorld.h"
#include "src/foundation/graphics/CScreenBuffer.h"
#include "src/foundation/messages/DockProgressBar.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/graphics/StPICTResource.h"
#include "src/ui/CThermometer.h"

#include <cairo.h>

namespace {

using namespace msgtest;

constexpr RGBColor kRed = {0xFFFF, 0, 0};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

bool Same(const RGBColor& a, const RGBColor& b) {
    // Only the upper eight bits are compared, since a 32-bit pixel keeps no more for each
    // component.
    return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8) && (a.blue >> 8) == (b.blue >> 8);
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<UInt8>*>(closure);
    // Cairo hands the PNG over in several pieces, so each call adds to the end of the vector.
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A red picture of the size, as the PNG data a 'PICT' resource holds.
std::vector<UInt8> RedPicture(int width, int height) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::vector<UInt8> png;
    // The image is written out only after the drawing context is gone, and AppendBytes fills the
    // vector before the call returns.
    cairo_surface_write_to_png_stream(image, AppendBytes, &png);
    cairo_surface_destroy(image);
    return png;
}

// Draws into a world of its own, the previous port restored at the end.
class GraphicsTest : public MessagesTest {
protected:
    void SetUp() override {
        MessagesTest::SetUp();
        GetGWorld(&fPort, &fDevice);
        target.IGraphicsWorld(400, 200, 32, nullptr, 0);
        target.SetWorld();
    }
    void TearDown() override {
        // The old port is restored while the target still exists, because the members are
        // destroyed only after TearDown.
        SetGWorld(fPort, fDevice);
        MessagesTest::TearDown();
    }

    CGraphicsWorld target;
    CGrafPtr fPort = nullptr;
    GDHandle fDevice = nullptr;
};

TEST_F(GraphicsTest, WorldIsBuiltErasedAndCopiesBothWays) {
    CGraphicsWorld world;
    // A depth of 0 leaves the choice to the device passed along, so the expected size is worked
    // out from the actual row bytes times 20 rows.
    world.IGraphicsWorld(30, 20, 0, GetMainDevice(), 0);
    Rect bounds;
    world.GetBounds(&bounds);
    EXPECT_EQ(bounds.right, 30);
    EXPECT_EQ(bounds.bottom, 20);
    EXPECT_EQ(world.GetBufSize(), GetPixRowBytes(world.GetPixBase()) * 20);
    EXPECT_TRUE(Same(GetPortPixel(world.GetWorld(), 5, 5), kWhite));
    // KeepLocal returns the previous setting: false at first, then the true just set.
    EXPECT_FALSE(world.KeepLocal(true));
    EXPECT_TRUE(world.KeepLocal(false));

    // Red drawn into the target goes into the world and back to another place.
    RGBBackColor(&kRed);
    Rect red = {0, 0, 10, 10};
    EraseRect(&red);
    // EraseRect paints with the background colour. It is set back to white before the copies
    // because CopyBits tints what it copies with the port's colours.
    RGBBackColor(&kWhite);
    world.CopyTo(&red, &red, nullptr);
    EXPECT_TRUE(Same(GetPortPixel(world.GetWorld(), 9, 9), kRed));
    Rect elsewhere = {50, 50, 60, 60};
    world.CopyFrom(&red, &elsewhere, nullptr);
    EXPECT_TRUE(Same(GetPortPixel(target.GetWorld(), 55, 55), kRed));
    // The right and bottom edges do not belong to a rectangle, so (60, 60) is the first pixel
    // outside the copy.
    EXPECT_TRUE(Same(GetPortPixel(target.GetWorld(), 60, 60), kWhite));

    CGraphicsWorld bad;
    EXPECT_THROW(bad.IGraphicsWorld(10, 10, 8, nullptr, 0), LException);
}

TEST_F(GraphicsTest, ScreenBufferStartsAtTheOrigin) {
    CScreenBuffer buffer;
    // A Rect lists top, left, bottom, right, so this one is 100 wide and 50 high. The buffer keeps
    // that size and moves its corner to 0, 0.
    Rect global = {100, 200, 150, 300};
    buffer.IScreenBuffer(&global, true);
    Rect bounds;
    buffer.GetBounds(&bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, 100);
    EXPECT_EQ(bounds.bottom, 50);
}

TEST_F(GraphicsTest, SharedPictureWorldGrowsToTheLargestPicture) {
    // The shared world outlives single tests and only its growth is checked here, so it is dropped
    // first to start from nothing.
    delete StPICTResource::sSharedPICTWorld;
    StPICTResource::sSharedPICTWorld = nullptr;
    resources.AddBytes('PICT', 500, RedPicture(50, 40));
    resources.AddBytes('PICT', 501, RedPicture(300, 50));
    // Written out first: the pictures are detached from the file once read.
    UpdateResFile(resources.RefNum());
    Rect bounds;

    StPICTResource small(500);
    bounds = {};
    StPICTResource::sSharedPICTWorld->GetBounds(&bounds);
    // The picture is just 50 by 40, so 100 by 100 is the least size the world is made with.
    EXPECT_EQ(bounds.right, 100);
    EXPECT_EQ(bounds.bottom, 100);

    StPICTResource wide(501);
    StPICTResource::sSharedPICTWorld->GetBounds(&bounds);
    // Each side grows by itself: the width rises to 300 for this picture, while its height of 50
    // leaves the 100 as it was.
    EXPECT_EQ(bounds.right, 300);
    EXPECT_EQ(bounds.bottom, 100);

    // Drawn through the world at a place of the current port.
    small.Draw(Point{20, 30}, nullptr);
    EXPECT_TRUE(Same(GetPortPixel(target.GetWorld(), 30, 20), kRed));
    EXPECT_TRUE(Same(GetPortPixel(target.GetWorld(), 79, 59), kRed));
    EXPECT_TRUE(Same(GetPortPixel(target.GetWorld(), 80, 60), kWhite));

    // Straight into the port, clipped.
    wide.SetNoOffscreen(true);
    RgnHandle clip = NewRgn();
    // SetRectRgn takes left, top, right, bottom, unlike a Rect. The clip keeps columns 0 to 9, so
    // of the 300 wide picture column 5 is drawn and column 20 is not.
    SetRectRgn(clip, 0, 100, 10, 200);
    wide.Draw(Point{100, 0}, clip);
    DisposeRgn(clip);
    EXPECT_TRUE(Same(GetPortPixel(target.GetWorld(), 5, 110), kRed));
    EXPECT_TRUE(Same(GetPortPixel(target.GetWorld(), 20, 110), kWhite));
}

TEST_F(GraphicsTest, MissingPictureDrawsNothing) {
    // The second argument decides what a missing picture does: with false the object exists and
    // draws nothing, with true its constructor raises.
    StPICTResource missing(999, false);
    missing.Draw(Point{0, 0}, nullptr);
    EXPECT_TRUE(Same(GetPortPixel(target.GetWorld(), 0, 0), kWhite));
    EXPECT_THROW(StPICTResource(999, true), LException);
}

TEST(DockProgress, DrawsTheThermometerAndGivesTheTileBack) {
    const Rect barBounds = {0, 0, 12, 202};
    CThermometer thermometer(&barBounds);
    // With 100 of 200 done the bar stands at half, which the pixel checks below rely on.
    thermometer.SetTotalToDo(200);
    thermometer.IncrementalUpdate(100);
    DockProgressBar dock;
    // Before the first Update the track holds its own maximum of 100, so the 200 read afterwards
    // must have come from the thermometer.
    EXPECT_EQ(dock.GetTrack().max, 100);
    dock.Update(&thermometer);
    EXPECT_EQ(dock.GetTrack().max, 200);
    EXPECT_EQ(dock.GetTrack().value, 100);
    EXPECT_FALSE(DockTileShowsApplicationImage());
    // Half the lowest 24 rows are filled.
    EXPECT_TRUE(Same(GetPortPixel(DockTilePort(), 10, 116), ThemeProgressFillColor()));
    // Column 100 lies beyond the filled half, so it shows the empty groove.
    EXPECT_TRUE(Same(GetPortPixel(DockTilePort(), 100, 116), ThemeProgressGrooveColor()));
    // Row 90 lies above the bar's rows and must keep the tile's background.
    EXPECT_TRUE(Same(GetPortPixel(DockTilePort(), 10, 90), kWhite));

    dock.SetDockMenuString(&thermometer, TCFString("Writing track 2"));
    MenuRef menu = GetApplicationDockTileMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuID(menu), 3333);
    EXPECT_EQ(CountMenuItems(menu), 1);
    EXPECT_FALSE(IsMenuItemEnabled(menu, 1));
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(menu, 1, &text);
    EXPECT_TRUE(TCFString(text) == TCFString("Writing track 2"));
    // A Copy function gives the caller a reference of its own, which has to be released after each
    // of the two reads.
    CFRelease(text);
    // Without a thermometer the text goes nowhere.
    dock.SetDockMenuString(nullptr, TCFString("ignored"));
    CopyMenuItemTextAsCFString(menu, 1, &text);
    EXPECT_TRUE(TCFString(text) == TCFString("Writing track 2"));
    CFRelease(text);

    // A null thermometer ends the progress display: the application's image returns, the menu is
    // gone, and the pixel that was filled is white again.
    dock.Update(nullptr);
    EXPECT_TRUE(DockTileShowsApplicationImage());
    EXPECT_EQ(GetApplicationDockTileMenu(), nullptr);
    EXPECT_TRUE(Same(GetPortPixel(DockTilePort(), 10, 116), kWhite));
}

} // namespace
