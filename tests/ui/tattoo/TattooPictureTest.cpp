// The tattoo's picture data against a reference made outside: ImageMagick
// draws and fits the picture, numpy does the polar conversion by the same
// geometry, and the two are compared by their peak signal-to-noise ratio.
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/ui/tattoo/DiscTattooPicture.h"
#include "tests/support/ScratchFolderTest.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The reference: the picture fitted to 2048 × 2048 by ImageMagick (the
// shorter side filling it, the middle kept), its grey levels, and the rings
// sampled as the recorder wants them; then the PSNR against our rings.
constexpr const char* kReference = R"(
import sys, numpy as np
def pgm(path):
    data = open(path, 'rb').read()
    parts = data.split(None, 4)
    w, h = int(parts[1]), int(parts[2])
    return np.frombuffer(parts[4][:w*h], dtype=np.uint8).reshape(h, w)
grey = pgm(sys.argv[1]).astype(np.int64)
invert = sys.argv[3] == '1'
r = np.arange(250, 570, dtype=np.float64)[:, None]
k = np.arange(3744, dtype=np.float64)[None, :]
theta = 2.0 * k * np.pi / 3744
x = np.trunc(r * np.cos(theta) * 1.7964912280701755).astype(np.int64)
y = np.trunc(r * np.sin(theta) * 1.7964912280701755).astype(np.int64)
index = 255 - grey[1024 + x, 1024 - y]
expected = index if invert else 255 - index
ours = np.fromfile(sys.argv[2], dtype=np.uint8).reshape(320, 3744).astype(np.int64)
mse = np.mean((ours - expected) ** 2)
print('inf' if mse == 0 else '%.2f' % (10 * np.log10(255.0 ** 2 / mse)))
)";

class TattooPictureTest : public ScratchFolderTest {
protected:
    TattooPictureTest() : ScratchFolderTest("tattoo-picture") {}

    void TearDown() override {
        cInvertLabel = false;
        ScratchFolderTest::TearDown();
    }

    // Our rings of the picture, then the reference's PSNR against them.
    double PSNR(const std::string& picture, const std::string& fitted) {
        std::vector<UInt8> polar(kTattooPolarBytes);
        GetPolarDataFromFSSpec(TFSSpec(Path(picture).c_str()), polar.data());
        std::ofstream(Path("ours.raw"), std::ios::binary)
            .write(reinterpret_cast<const char*>(polar.data()), std::streamsize(polar.size()));
        WriteFile("reference.py", kReference);
        std::string out = Run("/usr/bin/python3 '" + Path("reference.py") + "' '" + Path(fitted) + "' '" +
                              Path("ours.raw") + "' " + (cInvertLabel ? "1" : "0"));
        return out.rfind("inf", 0) == 0 ? 1000.0 : std::stod(out);
    }
};

TEST_F(TattooPictureTest, RingsMatchAPolarConversionMadeOutside) {
    Run("convert -size 2048x2048 -seed 11 plasma:fractal -blur 0x4 -colorspace Gray '" + Path("square.png") + "'");
    Run("convert '" + Path("square.png") + "' -colorspace Gray -depth 8 '" + Path("square.pgm") + "'");
    EXPECT_GT(PSNR("square.png", "square.pgm"), 45.0);
    cInvertLabel = true;
    EXPECT_GT(PSNR("square.png", "square.pgm"), 45.0) << "inverted";
}

// A wide picture shows its middle: the height fills the square.
TEST_F(TattooPictureTest, AWidePictureIsCutToItsMiddle) {
    Run("convert -size 4000x1000 -seed 5 plasma:fractal -blur 0x6 -colorspace Gray '" + Path("wide.png") + "'");
    Run("convert '" + Path("wide.png") + "' -resize 8192x2048! -gravity center -crop 2048x2048+0+0 +repage "
        "-colorspace Gray -depth 8 '" + Path("wide.pgm") + "'");
    EXPECT_GT(PSNR("wide.png", "wide.pgm"), 30.0);
}

TEST_F(TattooPictureTest, BlackAndWhiteAreTheExtremes) {
    std::vector<UInt8> grey(kGreyBytes, 0), polar(kTattooPolarBytes);
    ConvertToPolarCoordinates(grey.data(), polar.data());
    EXPECT_EQ(polar.front(), 255);
    EXPECT_EQ(polar.back(), 255);
    std::fill(grey.begin(), grey.end(), 255);
    cInvertLabel = true;
    ConvertToPolarCoordinates(grey.data(), polar.data());
    EXPECT_EQ(polar.front(), 255);
    // Sample 0 of each ring lies straight below the centre.
    std::fill(grey.begin(), grey.end(), 0);
    grey[(1024 + 449) * kGreySide + 1024] = 200;
    cInvertLabel = true;
    ConvertToPolarCoordinates(grey.data(), polar.data());
    EXPECT_EQ(polar[(250 - 250) * kTattooRingBytes], 200);
}

TEST_F(TattooPictureTest, AFileThatIsNoPictureEndsSilently) {
    WriteFile("not.png", "this is text");
    std::vector<UInt8> polar(kTattooPolarBytes);
    try {
        GetPolarDataFromFSSpec(TFSSpec(Path("not.png").c_str()), polar.data());
        ADD_FAILURE() << "text was taken for a picture";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), 1);
    }
}

} // namespace
