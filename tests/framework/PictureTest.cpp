// Picture panes: made from a template, scaled into what shows of the pane,
// thin scaled pictures drawn as dividers, scrolling an unscaled picture, and
// which picture a pane releases.
#include "tests/framework/PaneFixture.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include "base/MacMemory.h"
#include "src/foundation/core/LException.h"
#include "src/framework/views/CPicture.h"

#include <cairo.h>

#include <vector>

namespace {

using panes::PanesTest;
using panes::TestPane;

// Each channel is either 0 or full strength, so a flatly painted pixel can be compared exactly
// with Same. Where two colours blend, a test has to use ranges instead.
constexpr RGBColor kRed{0xFFFF, 0, 0};
constexpr RGBColor kBlue{0, 0, 0xFFFF};
constexpr RGBColor kGreen{0, 0xFFFF, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

bool Same(RGBColor a, RGBColor b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Cairo hands the PNG over in pieces and may call this many times, so each piece goes on the end
// of the vector that closure points to. A status other than success would make cairo stop writing.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<UInt8>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A PNG picture: the left half red, the right half blue.
std::vector<UInt8> PictureBytes(int width, int height) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 0, 0);
    // Dividing by 2.0 keeps the fraction. With an even width the seam falls between two pixels, as
    // at 100 for a width of 200. An odd width would give a blended middle column.
    cairo_rectangle(cr, 0, 0, width / 2.0, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, width / 2.0, 0, width / 2.0, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<UInt8> png;
    cairo_surface_write_to_png_stream(image, AppendBytes, &png);
    cairo_surface_destroy(image);
    return png;
}

// The handle holds plain PNG bytes, and the cast only changes its type. It is not a resource, so
// whoever holds it last has to dispose of it.
PicHandle MakePicture(int width, int height) {
    std::vector<UInt8> png = PictureBytes(width, height);
    Handle h = NewHandle(Size(png.size()));
    std::copy(png.begin(), png.end(), *h);
    return reinterpret_cast<PicHandle>(h);
}

// The view, pane and panorama templates, then the picture's id and scaling.
std::vector<char> PictureTemplate(short width, short height, short h, short v, short pictureID, bool scaled) {
    // The order and number of these values are the template's layout: 21 shorts, 42 bytes. The
    // bounds run top, left, bottom, right, which is why height comes before width there but after
    // it in the pane's words.
    std::vector<short> values = {1, 1, 0,                             // visible, active, no clicks
                                 width, height, h, v, 4, 4, 0, 1,     // pane
                                 0, 0, height, width, 1, 1, 0, 0,     // bounds, scales, position
                                 pictureID, short(scaled)};
    std::vector<char> bytes;
    for (short value : values) {
        // The high byte goes first whatever the host's byte order: 200 is written as 0x00, 0xC8.
        bytes.push_back(char(value >> 8));
        bytes.push_back(char(value & 0xFF));
    }
    return bytes;
}

// Green is the background no test picture contains, so a pixel still green after DrawOverGreen was
// not touched by the pane.
class Picture : public PanesTest {
protected:
    // Paints the window green and draws the pane's tree over it.
    static void DrawOverGreen(CWindow* w, CPane* pane) {
        // RGBForeColor and PaintRect act on the current port, so the window has to be prepared
        // before they are called.
        CView::ForceNextPrepare();
        w->Prepare();
        Rect all{0, 0, 200, 300};
        RGBForeColor(&kGreen);
        PaintRect(&all);
        // Without this the port's foreground would still be green when the pane starts to draw.
        RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        Pane_Draw(pane, &all);
    }
    static RGBColor At(CWindow* w, short h, short v) {
        CView::ForceNextPrepare();
        w->Prepare();
        return GetPortPixel(GetWindowPort(w->GetMacWindow()), h, v);
    }
};

TEST_F(Picture, ATemplateWithoutAPictureDrawsAnErasedAperture) {
    CWindow* w = Window();
    // Picture id 0 stands for no picture. The pane covers 10 to 59 across and 20 to 59 down, so
    // (59, 59) is its last pixel and (60, 60) the first one outside.
    std::vector<char> data = PictureTemplate(50, 40, 10, 20, 0, false);
    auto* picture = new CPicture;
    picture->IViewTemp(w, w, data.data());
    EXPECT_EQ(picture->GetMacPicture(), nullptr);
    DrawOverGreen(w, picture);
    EXPECT_TRUE(Same(At(w, 10, 20), kWhite));
    EXPECT_TRUE(Same(At(w, 59, 59), kWhite));
    EXPECT_TRUE(Same(At(w, 60, 60), kGreen));
}

TEST_F(Picture, ATemplateLoadsItsPictureResourceAndAMissingOneFails) {
    CWindow* w = Window();
    TempResourceFile resources;
    resources.AddBytes('PICT', 200, PictureBytes(20, 10));
    std::vector<char> data = PictureTemplate(50, 40, 0, 0, 200, false);
    auto* picture = new CPicture;
    picture->IViewTemp(w, w, data.data());
    ASSERT_NE(picture->GetMacPicture(), nullptr);
    LongRect bounds;
    picture->GetBounds(&bounds);
    // The bounds come from the picture, 10 high and 20 wide, and replace the 40 by 50 that the
    // template gave.
    EXPECT_EQ(panes::EdgesOf(bounds), (panes::Edges{0, 0, 10, 20}));
    EXPECT_THROW(picture->UsePICT(201), LException);
    delete picture; // while its resource file is open
}

TEST_F(Picture, AScaledPictureOnePixelHighBecomesAFourPixelDivider) {
    CWindow* w = Window();
    // The pane is made one pixel high. Once it is scaled and has a picture, GetLengths reports 4,
    // and the loop below samples exactly those rows, 10 to 13.
    auto* divider = new CPicture(w, w, 200, 1, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
    divider->SetScaled(true);
    divider->SetMacPicture(MakePicture(4, 2));
    short width, height;
    divider->GetLengths(&width, &height);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 4);
    EXPECT_TRUE(divider->IsDividerLine());
    // A theme separator, not the picture.
    DrawOverGreen(w, divider);
    bool anyPicture = false, anyDrawn = false;
    for (short v = 10; v < 14; ++v)
        for (short h = 10; h < 210; h += 7) {
            RGBColor c = At(w, h, v);
            anyPicture = anyPicture || Same(c, kRed) || Same(c, kBlue);
            anyDrawn = anyDrawn || !Same(c, kGreen);
        }
    EXPECT_FALSE(anyPicture);
    EXPECT_TRUE(anyDrawn);
}

TEST_F(Picture, AScaledPictureFillsWhatShowsOfAClippedPane) {
    CWindow* w = Window();
    auto* clip = new TestPane(w, 50, 20, 0, 0);
    // Only 50 of the pane's 100 pixels show, so the seam of the two-pixel picture lands at 25: the
    // point at 10 is red and the one at 40 blue.
    auto* scaled = new CPicture(clip, clip, 100, 20, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
    scaled->SetMacPicture(MakePicture(2, 1));
    scaled->SetScaled(true);
    EXPECT_FALSE(scaled->IsDividerLine());
    EXPECT_TRUE(scaled->GetAutoRefresh());
    DrawOverGreen(w, clip);
    // Scaled to the whole frame, the point at 40 would still be red. The
    // scaling smooths the colours where they meet.
    RGBColor left = At(w, 10, 10);
    EXPECT_GT(left.red, 0xC000);
    EXPECT_LT(left.blue, 0x4000);
    EXPECT_TRUE(Same(At(w, 40, 10), kBlue));
}

TEST_F(Picture, AnUnscaledPictureLargerThanThePaneScrollsWithThePanorama) {
    CWindow* w = Window();
    auto* picture = new CPicture(w, w, 100, 20, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
    // Unscaled, the red half fills columns 0 to 99, the whole width of the pane. Red at 99 shows
    // that the picture was not shrunk to fit.
    picture->SetMacPicture(MakePicture(200, 20));
    DrawOverGreen(w, picture);
    EXPECT_TRUE(Same(At(w, 10, 10), kRed));
    EXPECT_TRUE(Same(At(w, 99, 10), kRed));
    // The vertical part comes first. With 100 scrolled off to the left, window point 10 shows
    // column 110 of the picture, in the blue half.
    LongPt right{0, 100};
    picture->ScrollTo(&right, false);
    DrawOverGreen(w, picture);
    EXPECT_TRUE(Same(At(w, 10, 10), kBlue));
}

// The caller keeps a picture it replaced; the pane releases the one it holds
// when it goes: a resource becomes purgeable again, any other is disposed of.
TEST_F(Picture, ThePaneReleasesOnlyThePictureItHoldsWhenItGoes) {
    CWindow* w = Window();
    TempResourceFile resources;
    resources.AddBytes('PICT', 300, PictureBytes(20, 10));
    resources.AddBytes('PICT', 301, PictureBytes(20, 10));
    auto purgeable = [](Handle h) { return (HGetState(h) >> kHandlePurgeableBit) & 1; };
    auto* picture = new CPicture(w, w, 50, 50, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
    picture->UsePICT(300);
    Handle first = reinterpret_cast<Handle>(picture->GetMacPicture());
    Handle second = reinterpret_cast<Handle>(GetPicture(301));
    // Both must start out unpurgeable, or the checks after the delete could not tell a released
    // picture from an untouched one.
    ASSERT_FALSE(purgeable(first));
    ASSERT_FALSE(purgeable(second));
    picture->SetMacPicture(reinterpret_cast<PicHandle>(second));
    delete picture;
    EXPECT_FALSE(purgeable(first));
    EXPECT_TRUE(purgeable(second));

    auto* other = new CPicture(w, w, 50, 50, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
    PicHandle kept = MakePicture(4, 4);
    other->SetMacPicture(kept);
    other->SetMacPicture(MakePicture(6, 6));
    delete other;
    // Reading the bounds of kept after the pane is gone shows that neither the replacement nor the
    // delete disposed of it. A right edge of 4 tells it from the 6 by 6 picture.
    Rect frame;
    QDGetPictureBounds(kept, &frame);
    EXPECT_EQ(frame.right, 4);
    DisposeHandle(reinterpret_cast<Handle>(kept));
}

} // namespace
