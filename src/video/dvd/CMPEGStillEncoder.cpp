#include "src/video/dvd/CMPEGStillEncoder.h"

#include "src/media/streams/BitIO.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Weights in raster order, not scan order. PutHeaders announces no matrix of its own, so a decoder
// uses the standard's default one; these values must stay equal to it or pictures decode with
// wrong contrast.
constexpr unsigned char kIntraMatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34, 34, 38,
    22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
    26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

// Maps a scan position to a raster index: position 2 holds 8, which is row 1, column 0. Low
// frequencies come first, so zeros gather at the end of the block.
constexpr unsigned char kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                       12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                       35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                       58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// dct_dc_size codes for luma and chroma: (code, length) by size 0..11.
struct DCSizeCode {
    unsigned short code;
    unsigned char length;
};
constexpr DCSizeCode kLumaDC[12] = {
    {0x4, 3}, {0x0, 2}, {0x1, 2}, {0x5, 3}, {0x6, 3}, {0xE, 4}, {0x1E, 5}, {0x3E, 6}, {0x7E, 7}, {0xFE, 8},
    {0x1FE, 9}, {0x1FF, 9}};
constexpr DCSizeCode kChromaDC[12] = {
    {0x0, 2}, {0x1, 2}, {0x2, 2}, {0x6, 3}, {0xE, 4}, {0x1E, 5}, {0x3E, 6}, {0x7E, 7}, {0xFE, 8}, {0x1FE, 9},
    {0x3FE, 10}, {0x3FF, 10}};

// The short codes of the first DCT coefficient table (without the sign bit);
// every other pair goes out as an escape.
struct RunLevelCode {
    unsigned char run, level;
    unsigned short code;
    unsigned char length;
};
// Each code is followed by a sign bit, so run 0, level 1 takes 3 bits in all where an escape takes
// 24. Leaving a pair out of this table costs size, not correctness.
constexpr RunLevelCode kShortCodes[] = {
    {0, 1, 0x3, 2},  {1, 1, 0x3, 3},  {0, 2, 0x4, 4},  {2, 1, 0x5, 4},  {0, 3, 0x5, 5},  {3, 1, 0x7, 5},
    {4, 1, 0x6, 5},  {1, 2, 0x6, 6},  {5, 1, 0x7, 6},  {6, 1, 0x5, 6},  {7, 1, 0x4, 6},  {0, 4, 0x6, 7},
    {2, 2, 0x4, 7},  {8, 1, 0x7, 7},  {9, 1, 0x5, 7}};

// Orthonormal cosine basis: the smaller factor for u = 0 gives that row the same length as the
// others. With it the DC term of a block is the pixel sum over 8, eight times the mean.
struct CosTable {
    double c[8][8];
    CosTable() {
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x)
                c[u][x] = (u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * M_PI / 16.0);
    }
};
const CosTable kCos;

// The transform is separable: rows go into tmp first, then the columns of tmp into out. That takes
// 1024 multiplications where the direct double sum would need 4096.
void ForwardDCT(const double in[64], double out[64]) {
    double tmp[64];
    for (int y = 0; y < 8; ++y)
        for (int u = 0; u < 8; ++u) {
            double s = 0;
            for (int x = 0; x < 8; ++x) s += kCos.c[u][x] * in[y * 8 + x];
            tmp[y * 8 + u] = s;
        }
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v) {
            double s = 0;
            for (int y = 0; y < 8; ++y) s += kCos.c[v][y] * tmp[y * 8 + u];
            out[v * 8 + u] = s;
        }
}

class BlockCoder {
public:
    BlockCoder(BitIO& io, int scale) : fIO(io), fScale(scale) {}
    void ResetPredictors() { fPredictor[0] = fPredictor[1] = fPredictor[2] = 128; }

    void Code(const float* coefficients, int component) {
        // Dividing by 8 turns the DC term back into the block's mean, 0 to 255, which is the 8-bit
        // DC precision announced in PutHeaders.
        const int dc = std::clamp(int(std::lround(coefficients[0] / 8.0)), 0, 255);
        PutDC(dc - fPredictor[component], component != 0);
        // Only differences are sent, so the predictor must hold the rounded value a decoder
        // rebuilds. The four luma blocks share one predictor, while Cb and Cr have their own.
        fPredictor[component] = dc;
        int run = 0;
        for (int i = 1; i < 64; ++i) {
            const int at = kZigZag[i];
            // Inverse of the decoder's level * weight * scale / 16. A coefficient of 100 at weight
            // 16 gives 1600 / 64 = 25 with scale code 2 (fScale 4), but 1600 / 992, rounded to 2,
            // with code 31.
            const double q = 16.0 * coefficients[at] / (double(kIntraMatrix[at]) * fScale);
            const int level = std::clamp(int(std::lround(q)), -2047, 2047);
            if (level == 0) {
                ++run;
                continue;
            }
            PutAC(run, level);
            run = 0;
        }
        // End of block. It also stands for any zeros still counted in run, which are never
        // written.
        fIO.PutBits(2, 0x2);
    }

private:
    void PutDC(int diff, bool chroma) {
        const int magnitude = std::abs(diff);
        int size = 0;
        while ((1 << size) <= magnitude) ++size;
        const auto& entry = chroma ? kChromaDC[size] : kLumaDC[size];
        fIO.PutBits(entry.length, entry.code);
        // Negative differences are sent offset by 2^size - 1, so their top bit is 0: -5 has size 3
        // and goes out as 2 (010), while +5 goes out as 101. A zero difference is the size code
        // alone.
        if (size > 0) fIO.PutBits(static_cast<unsigned char>(size), unsigned(diff > 0 ? diff : diff + (1 << size) - 1));
    }

    void PutAC(int run, int level) {
        const int magnitude = std::abs(level);
        for (const RunLevelCode& c : kShortCodes)
            if (c.run == run && c.level == magnitude) {
                fIO.PutBits(c.length, c.code);
                fIO.PutBits(1, level < 0 ? 1 : 0);
                return;
            }
        fIO.PutBits(6, 0x1);
        fIO.PutBits(6, unsigned(run));
        // Escaped levels are 12-bit two's complement, so -5 becomes 0xFFB; the clamp to 2047 in
        // Code keeps them within range.
        fIO.PutBits(12, unsigned(level) & 0xFFF);
    }

    BitIO& fIO;
    int fScale;
    int fPredictor[3] = {128, 128, 128};
};

void PutHeaders(BitIO& io, long width, long height, bool pal) {
    io.PutUInt32(0x1B3);
    io.PutBits(12, unsigned(width));
    io.PutBits(12, unsigned(height));
    io.PutBits(4, 2);
    io.PutBits(4, pal ? 3 : 4);
    io.PutBits(18, 9800000 / 400);
    io.PutBits(1, 1);
    // The buffer size counts in units of 2048 bytes: 112 of them make 229376 bytes, which is why
    // kMostFrameBytes at 200000 leaves room.
    io.PutBits(10, 112);
    io.PutBits(3, 0);
    io.PutUInt32(0x1B5);
    io.PutBits(4, 1);
    io.PutBits(8, 0x48);
    io.PutBits(1, 0);
    io.PutBits(2, 1);
    io.PutBits(4, 0);
    io.PutBits(12, 0);
    io.PutBits(1, 1);
    io.PutBits(8, 0);
    io.PutBits(1, 0);
    io.PutBits(7, 0);
    // Start codes must begin on a byte boundary, hence an Align before each one that follows loose
    // bits.
    io.Align(1);
    io.PutUInt32(0x1B8);
    io.PutBits(12, 0);
    io.PutBits(1, 1);
    io.PutBits(12, 0);
    io.PutBits(1, 1);
    io.PutBits(1, 0);
    io.Align(1);
    io.PutUInt32(0x100);
    io.PutBits(10, 0);
    io.PutBits(3, 1);
    io.PutBits(16, 0xFFFF);
    io.PutBits(1, 0);
    io.Align(1);
    io.PutUInt32(0x1B5);
    io.PutBits(4, 8);
    io.PutBits(16, 0xFFFF);
    io.PutBits(2, 0);
    io.PutBits(2, 3);
    io.PutBits(1, 1);
    io.PutBits(1, 1);
    io.PutBits(1, 0);
    // The zeros from here choose the linear quantiser scale, the first coefficient table and the
    // zigzag scan. They correspond to the 2 * scaleCode given to BlockCoder, to kShortCodes and to
    // kZigZag; change either side only together with the other.
    io.PutBits(1, 0);
    io.PutBits(1, 0);
    io.PutBits(1, 0);
    io.PutBits(1, 0);
    io.PutBits(1, 1);
    io.PutBits(1, 1);
    io.PutBits(1, 0);
    io.Align(1);
}

} // namespace

namespace {

// The DCT coefficients of every block in the order the macroblocks code
// them: four luma blocks, then Cb and Cr, macroblock after macroblock.
std::vector<float> Transform(const std::vector<uint8_t>& y, const std::vector<uint8_t>& cb,
                              const std::vector<uint8_t>& cr, long width, long height) {
    std::vector<float> out;
    // Each 16 x 16 macroblock yields six blocks of 64, or 1.5 coefficients a pixel: 518400 for 720
    // x 480.
    out.reserve(size_t(width * height * 3 / 2));
    auto block = [&out](const uint8_t* plane, long stride, long x0, long y0) {
        double pixels[64], coefficients[64] = {};
        bool flat = true;
        for (int yy = 0; yy < 8; ++yy)
            for (int xx = 0; xx < 8; ++xx) {
                pixels[yy * 8 + xx] = plane[(y0 + yy) * stride + x0 + xx];
                flat = flat && pixels[yy * 8 + xx] == pixels[0];
            }
        // Menus and letterboxed stills are mostly flat: such a block is its
        // DC term alone (eight times its value).
        if (flat)
            coefficients[0] = 8 * pixels[0];
        else
            ForwardDCT(pixels, coefficients);
        out.insert(out.end(), coefficients, coefficients + 64);
    };
    for (long row = 0; row < height / 16; ++row)
        for (long column = 0; column < width / 16; ++column) {
            const long x = column * 16, top = row * 16;
            block(y.data(), width, x, top);
            block(y.data(), width, x + 8, top);
            block(y.data(), width, x, top + 8);
            block(y.data(), width, x + 8, top + 8);
            block(cb.data(), width / 2, x / 2, top / 2);
            block(cr.data(), width / 2, x / 2, top / 2);
        }
    return out;
}

} // namespace

std::vector<unsigned char> CMPEGStillEncoder::EncodeWithScale(const std::vector<float>& coefficients, long width,
                                                              long height, bool pal, int scaleCode) {
    // Writes past the buffer are dropped but counted: a frame that outgrows
    // it is too big in any case and is made again more coarsely.
    std::vector<unsigned char> out(2 * kMostFrameBytes);
    BitIO io(out.data(), static_cast<unsigned long>(out.size()));
    PutHeaders(io, width, height, pal);
    BlockCoder coder(io, 2 * scaleCode);
    const float* next = coefficients.data();
    for (long row = 0; row < height / 16; ++row) {
        // One slice per macroblock row, numbered from 0x101: 480 lines make 30 rows, ending at
        // 0x11E.
        io.PutUInt32(0x101 + static_cast<unsigned long>(row));
        io.PutBits(5, unsigned(scaleCode));
        io.PutBits(1, 0);
        // A decoder resets its DC predictors to 128 at each slice start, so the coder must do the
        // same or brightness drifts.
        coder.ResetPredictors();
        for (long column = 0; column < width / 16; ++column) {
            // The first bit steps to the next macroblock, the second marks it as intra with the
            // slice's quantiser. No DCT type bit follows, because the picture header declares
            // frame DCT throughout.
            io.PutBits(1, 1);
            io.PutBits(1, 1);
            for (int component : {0, 0, 0, 0, 1, 2}) {
                coder.Code(next, component);
                next += 64;
            }
        }
        io.Align(1);
    }
    io.PutUInt32(0x1B7);
    out.resize(std::min<size_t>(io.GetBytePosition(), out.size()));
    // A frame that outgrew the buffer comes back as 400001 bytes, far above the limit, so Encode
    // moves on to the next scale.
    if (io.GetBytePosition() > out.size()) out.push_back(0);
    return out;
}

std::vector<unsigned char> CMPEGStillEncoder::Encode(const std::vector<uint8_t>& y, const std::vector<uint8_t>& cb,
                                                     const std::vector<uint8_t>& cr, long width, long height,
                                                     bool pal) {
    const std::vector<float> coefficients = Transform(y, cb, cr, width, height);
    std::vector<unsigned char> frame;
    for (int scale : {2, 3, 5, 8, 12, 18, 27, 31}) {
        frame = EncodeWithScale(coefficients, width, height, pal, scale);
        if (frame.size() <= kMostFrameBytes) return frame;
    }
    // Not even scale 31 fitted. Callers have to check for the empty result.
    return {};
}
