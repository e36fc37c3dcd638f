// Picture conversions against outside references: packed 4:2:2 made planar
// 4:2:0 against ffmpeg's conversion and against numpy's computation of the
// smoothing filter; the resamplers against ImageMagick's windowed-sinc
// resize; the 4:2:0 and RGB conversions of the graphics utilities at their
// known colours.
#include "src/foundation/core/LException.h"
#include "src/media/conversion/CImageResampler.h"
#include "src/media/conversion/CWindowFunctions.h"
#include "src/media/conversion/UYUVConversion.h"
#include "src/media/pictures/UGrafUtils.h"
#include "tests/support/ScratchFolderTest.h"

#include "base/MacMemory.h"
#include "carbon/drawing/QuickDraw.h"
#include "quicktime/ImageCompression.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>

namespace {

// A file that can't be opened gives an empty vector, not an error. The callers therefore assert
// the size before they compare, and that assertion is what reports a tool that produced no output.
std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes go out as they are in memory, so the external tool must be told the picture's dimensions
// separately; the file carries no header.
void WriteAll(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

// Identical buffers give 99 in place of a division by zero, so a test that expects exactly 99
// demands bit-for-bit equality. One sample off by 1 among 4608 gives about 84.8. A count of zero
// also gives 99, which is why sizes are checked before this is called.
double PSNR(const unsigned char* a, const unsigned char* b, size_t count) {
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(count) / sum);
}

class PictureConversionTest : public ScratchFolderTest {
protected:
    PictureConversionTest() : ScratchFolderTest("kavor-pictures") {}
    // The filter strengths and the routine selector are static state of UYUVConversion, shared by
    // the whole process. The smoothing test runs through many settings, so they are put back to 4,
    // 3 and 1 after each test of this fixture.
    void TearDown() override {
        UYUVConversion::InitYUVFilter(4, 3);
        UYUVConversion::sYUVRoutineSelector = 1;
        ScratchFolderTest::TearDown();
    }
};

// The ffmpeg command below spells out 352x288 as text; these constants must change together with
// it.
constexpr long kWidth = 352, kHeight = 288;

// A smooth moving picture as ffmpeg packs it, in UYVY.
TEST_F(PictureConversionTest, PackedToPlanarMatchesFFmpeg) {
    // The first call writes one frame of UYVY and the second converts that same file, so both
    // conversions start from identical bytes. The timeouts keep a stuck tool from holding up the
    // run.
    Run("cd '" + Path() + "' && timeout 60 ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=352x288:d=0.04 "
        "-frames:v 1 -pix_fmt uyvy422 -f rawvideo in.uyvy && timeout 60 ffmpeg -nostdin -v error -y -f rawvideo "
        "-pix_fmt uyvy422 -s 352x288 -i in.uyvy -pix_fmt yuv420p -f rawvideo ref.yuv");
    const auto packed = ReadAll(Path("in.uyvy"));
    const auto reference = ReadAll(Path("ref.yuv"));
    // Packed 4:2:2 takes two bytes a pixel, 202752 in all; 4:2:0 takes one and a half, 152064.
    ASSERT_EQ(packed.size(), size_t(kWidth * kHeight * 2));
    ASSERT_EQ(reference.size(), size_t(kWidth * kHeight * 3 / 2));
    std::vector<unsigned char> planar(reference.size());
    UYUVConversion::ConvertYUV(UYUVConversion::kUYVY, UYUVConversion::kPlanar8, packed.data(), planar.data(), kWidth,
                               kHeight, kWidth * 2, false);
    // Luma is merely moved out of the packed order, so it has to match exactly. Chroma loses half
    // its lines, and a converter may drop or blend them; with the filter off this one takes the
    // even lines. The whole picture is therefore held only to 35 dB.
    EXPECT_EQ(PSNR(planar.data(), reference.data(), size_t(kWidth * kHeight)), 99);
    EXPECT_GT(PSNR(planar.data(), reference.data(), planar.size()), 35);
    // The same samples in YUYV order with signed chroma give the same planes.
    std::vector<unsigned char> yuyv(packed.size());
    // Four bytes hold two pixels. Each pair goes from U Y V Y to Y U Y V, and chroma is moved from
    // a centre of 128 to a centre of 0: a U of 90 becomes -38, stored as 218.
    for (size_t i = 0; i < packed.size(); i += 4) {
        yuyv[i] = packed[i + 1], yuyv[i + 2] = packed[i + 3];
        yuyv[i + 1] = uint8_t(packed[i] - 128), yuyv[i + 3] = uint8_t(packed[i + 2] - 128);
    }
    // The wide format has one 16-bit element a sample, so the element count is the same as for the
    // byte planes.
    std::vector<uint16_t> wide(planar.size());
    UYUVConversion::ConvertYUV(UYUVConversion::kYUYV, UYUVConversion::kPlanar16, yuyv.data(), wide.data(), kWidth,
                               kHeight, kWidth * 2, false);
    // Equality with the first result shows that the conversion adds the 128 back to signed chroma,
    // and that the wide samples hold plain 8-bit values without scaling.
    EXPECT_TRUE(std::equal(wide.begin(), wide.end(), planar.begin()));
}

// The smoothing filter of every strength and both border rules, against
// numpy's computation of the blend with the neighbours' rounded mean.
TEST_F(PictureConversionTest, SmoothingMatchesNumpy) {
    const long w = 64, h = 48;
    std::vector<unsigned char> packed(size_t(w * h * 2));
    uint32_t seed = 12345;
    // A fixed seed gives the same noise on each run. The byte is taken from bits 16 to 23 because
    // the low bits of such a generator repeat after short periods.
    for (auto& byte : packed) byte = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
    WriteAll(Path("in.uyvy"), packed.data(), packed.size());
    // The script writes one file for each strength and border rule. Its blend moves a sample
    // towards the neighbours' mean by a fraction that halves with each step of strength: for a
    // sample of 100 and a mean of 120, strength 1 gives (200 + 120 - 100) >> 1 = 110 and strength
    // 2 gives (400 + 120 - 100) >> 2 = 105. Strength 0 is handled apart and returns the sample
    // unchanged, where the formula would have given the mean.
    WriteFile("reference.py", R"(
import sys, numpy as np
w, h = int(sys.argv[1]), int(sys.argv[2])
src = np.fromfile(sys.argv[3], dtype=np.uint8).reshape(h, w * 2).astype(np.int64)
def blend(p, up, down, s, edges):
    if s < 1: return p
    left = np.hstack([p[:, :1], p[:, :-1]]); right = np.hstack([p[:, 1:], p[:, -1:]])
    mean = (left + right + up + down + 2) >> 2
    out = ((p << s) + mean - p) >> s
    if edges:
        out[0, :], out[-1, :], out[:, 0], out[:, -1] = p[0, :], p[-1, :], p[:, 0], p[:, -1]
    return out
# UYVY: unsigned chroma at 0 and 2, luma odd; YUYV: luma even, chroma at 1
# and 3 signed around 0, stored with 128 added back.
yuyv = sys.argv[5] == 'yuyv'
signed = np.where(src >= 128, src - 256, src)
def luma(s, edges):
    p = src[:, 0::2] if yuyv else src[:, 1::2]
    return blend(p, np.vstack([p[:1], p[:-1]]), np.vstack([p[1:], p[-1:]]), s, edges)
def chroma(first, s, edges):
    # The vertical neighbours are the odd lines around each even line; above
    # the first row and below the last, the sample itself.
    full = signed[:, first + 1::4] if yuyv else src[:, first::4]
    even = full[0::2]
    up = np.vstack([even[:1], full[1:-1:2]])
    down = np.vstack([full[1:-2:2], even[-1:]])
    return blend(even, up, down, s, edges) + (128 if yuyv else 0)
for s in range(6):
    for edges in (0, 1):
        out = np.concatenate([luma(s, edges).ravel(), chroma(0, s, edges).ravel(), chroma(2, s, edges).ravel()])
        out.astype(np.uint8).tofile('%s/ref-%d-%d.yuv' % (sys.argv[4], s, edges))
)");
    // The name is the script's last argument and must agree with the source constant: the script
    // reads "yuyv" as YUYV and treats other text as UYVY.
    struct Kind {
        long source;
        const char* name;
    };
    // The input is noise, so the same bytes serve as a picture in either packing; only their
    // interpretation changes.
    for (const Kind kind : {Kind{UYUVConversion::kUYVY, "uyvy"}, Kind{UYUVConversion::kYUYV, "yuyv"}}) {
        // The Debian interpreter, which the python3-numpy package serves.
        Run("/usr/bin/python3 '" + Path("reference.py") + "' 64 48 '" + Path("in.uyvy") + "' '" + Path() +
            "' " + kind.name);
        for (int strength = 0; strength <= 5; ++strength) {
            // The selector doubles as the border digit in the reference's file name. Routine 1 is
            // held to the rule that leaves the outermost rows and columns unfiltered, routine 0 to
            // the one where a missing neighbour is replaced by the sample itself.
            for (int selector : {1, 0}) {
                SCOPED_TRACE(std::string(kind.name) + ", strength " + std::to_string(strength) +
                             ", routine " + std::to_string(selector));
                const auto reference = ReadAll(
                    Path("ref-" + std::to_string(strength) + "-" + std::to_string(selector) + ".yuv"));
                // Strengths and selector are read from static state, so both must be set before
                // the conversion. Luma and chroma get the same strength here because the script
                // uses one value for both.
                UYUVConversion::InitYUVFilter(strength, strength);
                UYUVConversion::sYUVRoutineSelector = selector;
                std::vector<unsigned char> planar(size_t(w * h * 3 / 2));
                // The last argument turns the smoothing on; strength 0 must then still give the
                // unsmoothed samples.
                UYUVConversion::ConvertYUV(kind.source, UYUVConversion::kPlanar8, packed.data(),
                                           planar.data(), w, h, w * 2, true);
                ASSERT_EQ(reference.size(), planar.size());
                EXPECT_EQ(PSNR(planar.data(), reference.data(), planar.size()), 99);
                // The wide samples hold the same values.
                std::vector<UInt16> wide(planar.size());
                UYUVConversion::ConvertYUV(kind.source, UYUVConversion::kPlanar16, packed.data(), wide.data(),
                                           w, h, w * 2, true);
                EXPECT_TRUE(std::equal(wide.begin(), wide.end(), reference.begin()));
            }
        }
    }
}

// RGB packed as 'yuv2' against the BT.601 equations computed by numpy in
// floating point: an odd width, whose last pixel has no partner.
TEST_F(PictureConversionTest, YUV2PackingMatchesTheStandard) {
    const short w = 33, h = 6;
    // A Rect is ordered top, left, bottom, right, so the height comes before the width.
    const Rect bounds = {0, 0, h, w};
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    PixMapHandle pixels = GetGWorldPixMap(world);
    std::vector<unsigned char> rgb;
    uint32_t seed = 777;
    for (long row = 0; row < h; ++row) {
        // Rows are reached through the pixel map's row bytes, which may be larger than four bytes
        // times the width.
        auto* line = reinterpret_cast<UInt32*>(GetPixBaseAddr(pixels) + row * GetPixRowBytes(pixels));
        for (long column = 0; column < w; ++column) {
            // The shift binds tighter than the mask, so this takes the generator's top 24 bits as
            // red, green and blue and leaves the pixel's high byte zero.
            line[column] = (seed = seed * 1103515245 + 12345) >> 8 & 0xFFFFFF;
            for (int shift : {16, 8, 0})
                rgb.push_back(uint8_t(line[column] >> shift));
        }
    }
    WriteAll(Path("in.rgb"), rgb.data(), rgb.size());
    // Chroma is the mean of two neighbouring pixels, kept signed around 0; the final mask wraps
    // negative values into a byte. With 33 pixels there are 16 pairs in bytes 0 to 63, then the
    // last pixel's luma at byte 64 and its own unaveraged U at byte 65. No V is stored for it.
    WriteFile("reference.py", R"(
import sys, numpy as np
w, h = int(sys.argv[1]), int(sys.argv[2])
r, g, b = np.fromfile(sys.argv[3], dtype=np.uint8).reshape(h, w, 3).astype(np.float64).transpose(2, 0, 1)
y = 16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256
u = (-37.945 * r - 74.494 * g + 112.439 * b) / 256
v = (112.439 * r - 94.154 * g - 18.285 * b) / 256
out = np.zeros((h, w * 2))
out[:, 0::2] = y
pairs = w // 2
out[:, 1:4 * pairs:4] = (u[:, 0:2 * pairs:2] + u[:, 1:2 * pairs:2]) / 2
out[:, 3:4 * pairs:4] = (v[:, 0:2 * pairs:2] + v[:, 1:2 * pairs:2]) / 2
out[:, 4 * pairs + 1] = u[:, -1]
(np.round(out).astype(np.int64) & 0xFF).astype(np.uint8).tofile(sys.argv[4])
)");
    Run("/usr/bin/python3 '" + Path("reference.py") + "' 33 6 '" + Path("in.rgb") + "' '" + Path("ref.yuv2") +
        "'");
    const auto reference = ReadAll(Path("ref.yuv2"));
    std::vector<unsigned char> packed(size_t(w) * h * 2);
    // CompressImage sizes the description handle itself, so a small one is enough to begin with.
    Handle description = NewHandle(4);
    Rect area = bounds;
    ASSERT_EQ(CompressImage(pixels, &area, 512, 'yuv2', reinterpret_cast<ImageDescriptionHandle>(description),
                            reinterpret_cast<Ptr>(packed.data())),
              noErr);
    DisposeHandle(description);
    DisposeGWorld(world);
    ASSERT_EQ(reference.size(), packed.size());
    // Luma at even bytes, signed chroma at odd ones.
    auto value = [](size_t i, unsigned char byte) { return i % 2 ? int(SInt8(byte)) : int(byte); };
    // One step of difference is allowed for integer arithmetic that rounds differently from
    // numpy's floating point.
    for (size_t i = 0; i < packed.size(); ++i)
        EXPECT_LE(std::abs(value(i, packed[i]) - value(i, reference[i])), 1) << "byte " << i;
}

TEST(YUVConversion, SettingsAndKinds) {
    // Two rows of four UYVY pixels, with luma at the odd bytes.
    const unsigned char line[] = {10, 20, 30, 40, 50, 60, 70, 80, 1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char planar[12] = {};
    UYUVConversion::ConvertYUV(UYUVConversion::kUYVY, UYUVConversion::kPlanar8, line, planar, 4, 2, 8, false);
    // The eight luma samples come first, then U, then V. Chroma is that of the first row, 10 and
    // 50 for U; the second row's 1 and 5 are dropped, not averaged in.
    const unsigned char expected[] = {20, 40, 60, 80, 2, 4, 6, 8, 10, 50, 30, 70};
    EXPECT_TRUE(std::equal(planar, planar + 10, expected)) << int(planar[8]);
    // 7 is no known source kind and has to be refused by an exception.
    EXPECT_THROW(UYUVConversion::ConvertYUV(7, UYUVConversion::kPlanar8, line, planar, 4, 2, 8, false), LException);
    // A luma strength of 6 lies beyond the 0 to 5 used above; the setting ends up as 4.
    UYUVConversion::InitYUVFilter(6, 2);
    EXPECT_EQ(UYUVConversion::kYNoiseBits, 4);
    // Signed chroma 0 is 128, -128 is 0.
    unsigned char two[8] = {0, 0x00, 0, 0x80, 0, 0x00, 0, 0x80};
    // A 2 × 2 picture has four luma samples and one of each chroma, so U lands at index 4 and V at
    // index 5.
    uint16_t out[6] = {};
    UYUVConversion::ConvertYUV(UYUVConversion::kYUYV, UYUVConversion::kPlanar16, two, out, 2, 2, 4, false);
    EXPECT_EQ(out[4], 128);
    EXPECT_EQ(out[5], 0);
    // Seventeen leaves one element over after blocks of 2, 4, 8 or 16; the check on the last word,
    // 200 + 16 = 216, covers it.
    uint16_t words[17];
    unsigned char bytes[17];
    for (int i = 0; i < 17; ++i) bytes[i] = uint8_t(200 + i);
    UYUVConversion::Copy8BitsTo16Bits(bytes, words, 17);
    EXPECT_EQ(words[16], 216);
}

// 720 × 480 to 352 × 240 (and up again) against ImageMagick's
// Blackman-windowed sinc, away from the borders, where this resampler's zero
// border pulls towards mid-grey.
TEST_F(PictureConversionTest, ResamplerMatchesImageMagick) {
    // The seed fixes the picture. The exclamation mark makes ImageMagick ignore the aspect ratio,
    // needed because 352 × 240 is not quite 3:2 like the source.
    Run("cd '" + Path() + "' && timeout 60 convert -size 720x480 -seed 7 plasma:fractal -blur 0x2 -colorspace gray "
        "-depth 8 gray:in.gray && timeout 60 convert -size 720x480 -depth 8 gray:in.gray -filter Blackman "
        "-resize '352x240!' -depth 8 gray:down.gray && timeout 60 convert -size 720x480 -depth 8 gray:in.gray "
        "-filter Blackman -resize '1080x720!' -depth 8 gray:up.gray");
    const auto input = ReadAll(Path("in.gray"));
    ASSERT_EQ(input.size(), 720u * 480u);
    struct Case {
        long outX, outY;
        const char* reference;
    };
    for (const Case& c : {Case{352, 240, "down.gray"}, Case{1080, 720, "up.gray"}}) {
        SCOPED_TRACE(c.reference);
        CImageResampler resampler(720, 480, c.outX, c.outY, false, 0.3, CWindowFunctions::BlackmanWindow, nullptr,
                                  false);
        resampler.LoadInput(1, input.data(), nullptr, nullptr);
        std::vector<char> out(size_t(c.outX * c.outY));
        resampler.Scale(1, out.data(), nullptr, nullptr);
        const auto reference = ReadAll(Path(c.reference));
        ASSERT_EQ(reference.size(), out.size());
        std::vector<unsigned char> ours, theirs;
        // The skipped border is 8 pixels at a width of 352 and grows with the output: 8 × 1080 /
        // 352 gives 24.
        const long margin = 8 * c.outX / 352;
        for (long y = margin; y < c.outY - margin; ++y)
            for (long x = margin; x < c.outX - margin; ++x) {
                ours.push_back(uint8_t(out[size_t(y * c.outX + x)]));
                theirs.push_back(reference[size_t(y * c.outX + x)]);
            }
        // 30 dB corresponds to a root-mean-square difference of about 8 levels out of 255.
        EXPECT_GT(PSNR(ours.data(), theirs.data(), ours.size()), 30);
        // The 16-bit outputs carry the 8-bit result in their high byte.
        std::vector<SInt16> words(out.size());
        // The pointer type selects the 16-bit output, and the input loaded above is scaled a
        // second time without reloading.
        resampler.Scale(1, words.data(), nullptr, nullptr);
        long close = 0;
        // The word is made unsigned before the shift; a high byte of 128 or more would otherwise
        // come out negative. Counting the matches gives one failure instead of one a pixel.
        for (size_t i = 0; i < out.size(); ++i) close += std::abs((uint16_t(words[i]) >> 8) - uint8_t(out[i])) <= 1;
        EXPECT_EQ(close, long(out.size()));
    }
}

// The ratios are reduced by their common divisor: 720 to 352 is 45 to 22 and 480 to 240 is 2 to 1.
// In both directions the lobe equals taps times the up factor, 3 × 22 = 66 and 3 × 1 = 3.
TEST(ImageResampler, KernelOfTheVideoCDRatio) {
    CInplaceImageResampler resampler(720, 480, 352, 240, 0.3, CWindowFunctions::BlackmanWindow, nullptr);
    EXPECT_EQ(resampler.UpX(), 22);
    EXPECT_EQ(resampler.DownX(), 45);
    EXPECT_EQ(resampler.LobeX(), 66);
    EXPECT_EQ(resampler.TapsX(), 3);
    EXPECT_EQ(resampler.UpY(), 1);
    EXPECT_EQ(resampler.DownY(), 2);
    EXPECT_EQ(resampler.LobeY(), 3);
    EXPECT_EQ(resampler.TapsY(), 3);
    EXPECT_EQ(CInplaceImageResampler::GetFilterLobeSize(3, 3, 0.3), 0);
    EXPECT_EQ(CInplaceImageResampler::GetFilterLobeSize(2, 5, 0.1), 4);
    // The window is 1 at its centre and falls to 0 at pi, where rounding leaves a tiny remainder;
    // past pi it must be exactly 0.
    EXPECT_EQ(CWindowFunctions::BlackmanWindow(0), 1.0);
    EXPECT_NEAR(CWindowFunctions::BlackmanWindow(std::numbers::pi), 0, 1e-12);
    EXPECT_EQ(CWindowFunctions::BlackmanWindow(4), 0);
    // Equal sizes: one tap of 4096, the output the input.
    CImageResampler same(16, 8, 16, 8, false, 0.3, CWindowFunctions::BlackmanWindow, nullptr, false);
    EXPECT_EQ(same.Tap(0, 0), 4096);
    // The 128 values run from 0 to 254 without repeating, so a displaced or clipped sample would
    // show.
    std::vector<unsigned char> input(128);
    for (size_t i = 0; i < input.size(); ++i) input[i] = uint8_t(i * 2);
    same.LoadInput(1, input.data(), nullptr, nullptr);
    std::vector<char> out(128);
    same.Scale(1, out.data(), nullptr, nullptr);
    EXPECT_TRUE(std::equal(input.begin(), input.end(), reinterpret_cast<unsigned char*>(out.data())));
}

// The studio-range conversions of the graphics utilities at known colours.
TEST(GraphicsUtilities, FrameConversions) {
    // The world is larger than the 100 × 50 picture: both sides are rounded up to a multiple of
    // 16, giving 112 × 64, and the planes have that padded size too.
    const Rect bounds = {0, 0, 64, 112};
    GWorldPtr world = UGrafUtils::CreateGWorld(bounds, 32);
    ASSERT_NE(world, nullptr);
    const long w = 100, h = 50, lumaWidth = 112, lumaHeight = 64;
    std::vector<UInt8> y(size_t(lumaWidth * lumaHeight)), cb(size_t(lumaWidth * lumaHeight / 4)), cr(cb.size());
    struct Colour {
        UInt8 y, cb, cr;
        UInt32 rgb;
    };
    // Studio-range black, white and red. Red at 81, 90, 240 computes to about 1.164 × 65 + 1.596 ×
    // 112 = 254.4 rather than 255, hence the tolerance of 1 below.
    for (const Colour& c : {Colour{16, 128, 128, 0x000000}, Colour{235, 128, 128, 0xFFFFFF}, Colour{81, 90, 240, 0xFF0000}}) {
        std::fill(y.begin(), y.end(), c.y);
        std::fill(cb.begin(), cb.end(), c.cb);
        std::fill(cr.begin(), cr.end(), c.cr);
        UGrafUtils::Convert420ToRGB(world, y.data(), cb.data(), cr.data(), w, h);
        PixMapHandle pixels = GetGWorldPixMap(world);
        const UInt32 pixel = reinterpret_cast<const UInt32*>(GetPixBaseAddr(pixels))[0] & 0xFFFFFF;
        for (int shift : {16, 8, 0})
            EXPECT_LE(std::abs(int((pixel >> shift) & 0xFF) - int((c.rgb >> shift) & 0xFF)), 1) << std::hex << pixel;
    }
    std::vector<UInt16> y16(y.size()), cb16(cb.size()), cr16(cr.size());
    // Black and white both have neutral chroma, so 128 is expected for either and luma alone tells
    // them apart.
    for (UInt32 colour : {0xFFFFFFu, 0x000000u}) {
        PixMapHandle pixels = GetGWorldPixMap(world);
        for (long row = 0; row < lumaHeight; ++row) {
            auto* line = reinterpret_cast<UInt32*>(GetPixBaseAddr(pixels) + row * GetPixRowBytes(pixels));
            std::fill(line, line + lumaWidth, colour);
        }
        UGrafUtils::ConvertRGBTo420W(world, y16.data(), cb16.data(), cr16.data(), w, h);
        EXPECT_EQ(y16[0], colour ? 235 : 16);
        // This is the last sample of the padded plane, outside the 100 × 50 picture, so the
        // conversion has to fill the padding as well. The 16-bit samples hold the plain value, not
        // one shifted into the high byte.
        EXPECT_EQ(y16[size_t(lumaWidth * lumaHeight - 1)], colour ? 235 : 16);
        EXPECT_EQ(cb16[0], 128);
        EXPECT_EQ(cr16.back(), 128);
    }
    // QuickDraw measures down from the top and Core Graphics up from the bottom. The rectangle's
    // bottom of 30 in a frame 100 high becomes an origin of 100 - 30 = 70.
    const CGRect r = UGrafUtils::QDRectToCGRect(Rect{10, 20, 30, 60}, Rect{0, 0, 100, 100});
    EXPECT_EQ(r.origin.x, 20);
    EXPECT_EQ(r.origin.y, 70);
    EXPECT_EQ(r.size.width, 40);
    EXPECT_EQ(r.size.height, 20);
    DisposeGWorld(world);
}

} // namespace
