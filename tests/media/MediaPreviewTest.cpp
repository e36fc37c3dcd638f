// Pictures of media files at a time: the MPEG preview (sequence header and
// the nearest intra-coded picture decoded on their own), a movie's frame and
// a still's importer, compared with ffmpeg's own picture at the same time by
// PSNR; and the preview image's size and time rules.
#include "src/foundation/files/TFSSpec.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/conversion/UMediaConverter.h"
#include "src/media/pictures/UGrafUtils.h"
#include "tests/media/MediaFileTable.h"

#include "carbon/drawing/QuickDraw.h"

#include <cmath>
#include <fstream>
#include <memory>

namespace {

class MediaPreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sFiles = new MediaFileTable;
        MediaFileTable& t = *sFiles;
        const std::string ffmpeg = "ffmpeg -nostdin -v error -y ";
        // Pictures that change once a second, so that a picture taken near
        // a time shows what ffmpeg shows at it.
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=352x240:rate=1:d=4,fps=30000/1001 "
               "-f lavfi -i sine=sample_rate=44100:d=4 -target ntsc-vcd -g 6 vcd.mpg");
        // At a constant rate: the preview never starts within the last second
        // of the nominal rate, which still pictures would otherwise undercut.
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=720x576:rate=1,fps=25 -t 4 -c:v mpeg2video -b:v 6000k -minrate 6000k "
               "-maxrate 6000k -bufsize 1835008 -g 6 "
               "-aspect 4:3 -f mpeg2video elementary.m2v");
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=320x240:rate=25 -t 3 -c:v mpeg4 -q:v 2 -f mov movie.mov");
        t.Make("convert -size 300x200 gradient:yellow-navy still.png");
    }

    static void TearDownTestSuite() {
        delete sFiles;
        sFiles = nullptr;
    }

    static TFSSpec Spec(const std::string& name) { return TFSSpec(sFiles->Path(name).c_str()); }

    // ffmpeg's picture at time seconds, as 8-bit RGB triples, its chroma
    // interpolated as the platform's pictures interpolate it.
    static std::vector<unsigned char> Reference(const std::string& name, double seconds, int width, int height) {
        const std::string out = sFiles->Path(name + ".rgb");
        std::ostringstream command;
        command << "ffmpeg -nostdin -v error -y -ss " << seconds << " -i " << name << " -frames:v 1 -f rawvideo "
                << "-pix_fmt rgb24 -sws_flags bicubic+accurate_rnd+full_chroma_int+full_chroma_inp -s " << width << "x" << height << " '" << out << "'";
        sFiles->Make(command.str());
        std::ifstream in(out, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // PSNR in dB of a world's pixels against RGB triples.
    static double PSNR(GWorldPtr world, const std::vector<unsigned char>& rgb) {
        PixMapHandle pixels = GetGWorldPixMap(world);
        Rect bounds;
        GetPixBounds(pixels, &bounds);
        const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
        if (rgb.size() != size_t(width) * size_t(height) * 3) return 0;
        double sum = 0;
        const char* base = GetPixBaseAddr(pixels);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const UInt32*>(base + y * GetPixRowBytes(pixels));
            for (int x = 0; x < width; ++x) {
                const unsigned char* ref = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
                for (int c = 0; c < 3; ++c) {
                    const double d = double((row[x] >> (16 - 8 * c)) & 0xFF) - ref[c];
                    sum += d * d;
                }
            }
        }
        const double mse = sum / (double(width) * height * 3);
        return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    }

    static MediaFileTable* sFiles;
};

MediaFileTable* MediaPreviewTest::sFiles = nullptr;

struct PreviewCase {
    const char* file;
    double seconds;
    int width, height;
};

TEST_F(MediaPreviewTest, PicturesAtATimeMatchFFmpeg) {
    ASSERT_EQ(sFiles->Errors(), "");
    const PreviewCase cases[] = {
        {"vcd.mpg", 1.2, 352, 240},        {"vcd.mpg", 2.2, 352, 240},      {"elementary.m2v", 0.2, 720, 576},
        {"elementary.m2v", 2.1, 720, 576}, {"movie.mov", 1.52, 320, 240},   {"movie.mov", 0, 320, 240},
        {"still.png", 0, 300, 200},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.seconds));
        CFileInfo info(Spec(c.file));
        GWorldPtr world = UGrafUtils::FileToGWorld(Spec(c.file), SInt64(c.seconds * 90000), &info);
        ASSERT_NE(world, nullptr);
        const Rect bounds = UGrafUtils::GetGWorldRect(world);
        EXPECT_EQ(bounds.right - bounds.left, c.width);
        EXPECT_EQ(bounds.bottom - bounds.top, c.height);
        EXPECT_GT(PSNR(world, Reference(c.file, c.seconds, c.width, c.height)), 30.0);
        DisposeGWorld(world);
    }
}

// The cached preview fits 320 × 240 with the picture's proportions, is made
// once per time, and a time outside the file takes the preview time.
TEST_F(MediaPreviewTest, PreviewImageOfADescription) {
    ASSERT_EQ(sFiles->Errors(), "");
    CFileInfo info(Spec("vcd.mpg"));
    CGImageRef first = info.GetPreview(-1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CGImageGetWidth(first), 320u);
    EXPECT_EQ(CGImageGetHeight(first), 218u);
    EXPECT_EQ(info.GetPreviewTime(), 90000);
    CGImageRef again = info.GetPreview(90000);
    EXPECT_EQ(again, first);
    CGImageRef beyond = info.GetPreview(info.GetDuration() + 90000);
    EXPECT_EQ(beyond, first);
    CGImageRef other = info.GetPreview(180000);
    EXPECT_NE(other, first);
    EXPECT_EQ(info.GetPreviewTime(), 180000);
    for (CGImageRef image : {first, again, beyond, other}) CGImageRelease(image);

    CFileInfo still(Spec("still.png"));
    CGImageRef picture = still.GetPreview(0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(CGImageGetWidth(picture), 320u);
    EXPECT_EQ(CGImageGetHeight(picture), 213u);
    CGImageRelease(picture);
}

TEST(MediaDisplayRects, CorrectedRectangles) {
    struct Case {
        short frameWidth, frameHeight;
        long width, height;
        Rect expected;
    };
    const Case cases[] = {
        {720, 576, 352, 288, {0, -4, 288, 356}}, {720, 576, 704, 576, {0, -8, 576, 712}},
        {352, 240, 720, 480, {0, 8, 480, 712}},  {640, 360, 720, 480, {60, 0, 420, 720}},
        {720, 480, 720, 480, {0, 0, 480, 720}},  {480, 576, 720, 576, {0, 0, 576, 720}},
    };
    for (const Case& c : cases) {
        const Rect frame = {0, 0, c.frameHeight, c.frameWidth};
        const Rect r = UMediaConverter::GetCorrectedMediaRect(frame, c.width, c.height);
        EXPECT_EQ(r.left, c.expected.left) << c.frameWidth << "x" << c.frameHeight;
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
    CGRect wide = {{0, 0}, {800, 480}};
    SetRectAspectRatio(wide, 640, 480);
    EXPECT_EQ(wide.size.width, 640);
    EXPECT_EQ(wide.origin.x, 80);
}

} // namespace
