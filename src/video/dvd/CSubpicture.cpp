/*
 * Converts a GWorld to 2-bit pixels and codes them as a DVD subpicture unit, or builds a blank
 * unit without a picture. GWorldToSubpicture writes the even-offset lines as one field, the lines
 * between them as the other, then the display control commands. Offsets inside a unit count from
 * its own first byte, after the 12-byte program header. The size and control offset at its start
 * are filled in last, once both are known.
 */
#include "src/video/dvd/CSubpicture.h"

#include "src/foundation/core/LException.h"
#include "src/media/streams/BitIO.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr unsigned long kMostLineBits = 1440;

// The 2-bit value of every pixel of the world, one byte a pixel, row by row.
std::vector<unsigned char> TwoBitPixels(GWorldPtr world, long& width, long& height) {
    PixMapHandle map = GetGWorldPixMap(world);
    Rect bounds;
    GetPixBounds(map, &bounds);
    width = bounds.right - bounds.left;
    height = bounds.bottom - bounds.top;
    const short depth = GetPixDepth(map);
    if (depth != 8 && depth != 16 && depth != 32) LException::Throw(-50);
    std::vector<unsigned char> pixels;
    try {
        pixels.resize(size_t(std::max(0L, width)) * size_t(std::max(0L, height)));
    } catch (const std::bad_alloc&) {
        LException::Throw('nilP');
    }
    const long rowBytes = GetPixRowBytes(map);
    const unsigned char* base = reinterpret_cast<const unsigned char*>(GetPixBaseAddr(map));
    for (long y = 0; y < height; ++y) {
        const unsigned char* row = base + y * rowBytes;
        for (long x = 0; x < width; ++x) {
            unsigned char v = 0;
            if (depth == 32) {
                const UInt32 p = reinterpret_cast<const UInt32*>(row)[x];
                // The colour is ignored here; alpha alone decides, 0 giving value 0 and 255 giving
                // 3.
                v = static_cast<unsigned char>((p >> 24) / 64);
            } else if (depth == 16) {
                const UInt16 p = reinterpret_cast<const UInt16*>(row)[x];
                // The sum of three 5-bit components runs from 0 to 93, so white gives 3 - 3 = 0
                // and black 3 - 0 = 3: darker pixels get higher values, as in the 8-bit case.
                const unsigned sum = (p >> 10 & 31) + (p >> 5 & 31) + (p & 31);
                v = static_cast<unsigned char>(3 - std::min(3u, sum / 24));
            } else {
                // The program's 8-bit worlds carry the standard grey table,
                // whose entry i is 255 - i on every component.
                v = static_cast<unsigned char>(row[x] >> 6);
            }
            pixels[size_t(y * width + x)] = v;
        }
    }
    return pixels;
}

// Takes runs of 1 to 255. Longer runs use wider codes whose leading zeros tell a decoder the
// width: 20 pixels of value 3 become 0000010100 and 11, 12 bits in all. A count of 0 is reserved
// for "to the end of the line".
void PutRun(BitIO& io, unsigned long n, unsigned long v) {
    if (n <= 3)
        io.PutBits(2, n);
    else if (n <= 15)
        io.PutBits(6, n);
    else if (n <= 63)
        io.PutBits(10, n);
    else
        io.PutBits(14, n);
    io.PutBits(2, v);
}

// Codes one line; answers the bits it took.
unsigned long CodeLine(BitIO& io, const unsigned char* line, unsigned long n, unsigned long k) {
    unsigned char scratch[1024];
    n = std::min<unsigned long>(n, sizeof scratch);
    std::memcpy(scratch, line, n);
    // Coarsens the line by giving each group of k pixels the value of its first one.
    if (k > 1)
        for (unsigned long g = 0; g + k <= n; g += k) std::memset(scratch + g, scratch[g], k);
    const unsigned long startBits = io.GetBytePosition() * 8 + io.GetBitPosition();
    for (unsigned long x = 0; x < n;) {
        unsigned long run = 1;
        while (x + run < n && scratch[x + run] == scratch[x]) ++run;
        const unsigned long v = scratch[x];
        // A count of zero fills the rest of the line, so a blank line of 720 pixels takes 2 bytes.
        // Elsewhere a long run is split: 600 becomes 255 + 255 + 90.
        if (x + run == n && run > 255) {
            io.PutBits(14, 0);
            io.PutBits(2, v);
        } else {
            unsigned long left = run;
            while (left > 255) {
                PutRun(io, 255, v);
                left -= 255;
            }
            PutRun(io, left, v);
        }
        x += run;
    }
    // Every code is a multiple of 4 bits long, so half a byte is the most that can be missing. The
    // next line must start on a byte.
    if (io.GetBitPosition() != 0) io.PutBits(4, 0);
    return io.GetBytePosition() * 8 + io.GetBitPosition() - startBits;
}

void CodeField(BitIO& io, const std::vector<unsigned char>& pixels, long width, long height, long first,
               long last, unsigned long pixelsPerLine) {
    for (long y = first; y <= last; y += 2) {
        static const unsigned char kEmpty[1024] = {};
        const unsigned char* line = y < height ? pixels.data() + y * width : kEmpty;
        const unsigned long n = std::min<unsigned long>(pixelsPerLine, y < height ? unsigned(width) : pixelsPerLine);
        const unsigned long lineStart = io.GetBytePosition();
        for (unsigned long k = 1;; ++k) {
            // Each retry overwrites the previous attempt from the same byte. If every one of 720
            // pixels differs from its neighbour, the line takes 720 * 4 = 2880 bits; with k = 2 it
            // has at most 360 runs and fits in 1440.
            io.SetBytePosition(lineStart);
            io.SetBitPosition(0);
            if (CodeLine(io, line, n, k) <= kMostLineBits || k >= n) break;
        }
    }
}

void PutHeader(unsigned char* out, unsigned char flag, unsigned long size, unsigned long time) {
    BitIO io(out, CSubpicture::kHeaderBytes);
    io.PutBytes("SPU ", 4);
    io.PutByte(flag);
    io.PutUInt24(size);
    io.PutUInt32(time);
}

// Takes 7 bytes: the command and four 12-bit numbers. The length sums for the control sequence
// rely on this.
void PutArea(BitIO& io, unsigned long x0, unsigned long x1, unsigned long y0, unsigned long y1) {
    io.PutByte(0x05);
    for (unsigned long v : {x0, x1, y0, y1}) {
        io.PutBits(2, 0);
        io.PutBits(10, v);
    }
}

} // namespace

void CSubpicture::InitSubpictureInfo(SubpictureInfo& info, bool pal) {
    info = SubpictureInfo{};
    info.spXStart = 0;
    info.spXEnd = 719;
    info.spYStart = 2;
    info.spYEnd = pal ? 573 : 479;
    info.spForced = 1;
}

unsigned long CSubpicture::GWorldToSubpicture(GWorldPtr world, SubpictureInfo* info, void* out,
                                              unsigned long capacity) {
    if (!world || !info || !out || capacity < kHeaderBytes + 32) LException::Throw(-50);
    long width = 0, height = 0;
    const std::vector<unsigned char> pixels = TwoBitPixels(world, width, height);
    // This changes the caller's info as well.
    if (info->spYStart < 2) info->spYStart = 2;
    unsigned char* unit = static_cast<unsigned char*>(out) + kHeaderBytes;
    BitIO io(unit, capacity - 32);
    // Holds the place of the size and control offset, so the first field starts at offset 4.
    io.PutUInt32(0);
    const unsigned long pixelsPerLine = unsigned(info->spXEnd - info->spXStart + 1);
    const unsigned long top = io.GetBytePosition();
    CodeField(io, pixels, width, height, info->spYStart, info->spYEnd, pixelsPerLine);
    const unsigned long bottom = io.GetBytePosition();
    CodeField(io, pixels, width, height, info->spYStart + 1, info->spYEnd, pixelsPerLine);
    const unsigned long control = io.GetBytePosition();
    const bool stops = info->spEndTime > info->spStartTime;
    io.PutUInt16(0);
    // Must equal the bytes written below, since it locates the second sequence. It comes to 24
    // either way: the forced start command sits at the front, the normal one near the end.
    const unsigned long firstLength = 4 + (info->spForced ? 1 : 0) + 3 + 3 + 7 + 5 + (info->spForced ? 0 : 1) + 1;
    // A sequence that points to itself is the last one.
    io.PutUInt16(static_cast<unsigned short>(stops ? control + firstLength : control));
    if (info->spForced) io.PutByte(0x00);
    io.PutByte(0x03);
    // The first nibble belongs to pixel value 3 and the last to value 0, so spColors[0] colours
    // the opaque pixels. The contrasts below follow the same order.
    for (int i = 0; i < 4; ++i) io.PutBits(4, info->spColors[i]);
    io.PutByte(0x04);
    for (int i = 0; i < 4; ++i) io.PutBits(4, info->spContrasts[i]);
    PutArea(io, info->spXStart, info->spXEnd, info->spYStart, info->spYEnd);
    io.PutByte(0x06);
    io.PutUInt16(static_cast<unsigned short>(top));
    io.PutUInt16(static_cast<unsigned short>(bottom));
    if (!info->spForced) io.PutByte(0x01);
    io.PutByte(0xFF);
    if (stops) {
        const unsigned long second = io.GetBytePosition();
        // Delays count in steps of 1024 ticks: a difference of 90000 gives 87 - 1 = 86.
        io.PutUInt16(static_cast<unsigned short>((info->spEndTime - info->spStartTime) / 1024 - 1));
        io.PutUInt16(static_cast<unsigned short>(second));
        io.PutByte(0x02);
        io.PutByte(0xFF);
    }
    // Units must have an even length; the filler counts towards the size.
    if (io.GetBytePosition() % 2) io.PutByte(0xFF);
    const unsigned long size = io.GetBytePosition();
    BitIO head(unit, 4);
    head.PutUInt16(static_cast<unsigned short>(size));
    head.PutUInt16(static_cast<unsigned short>(control));
    PutHeader(static_cast<unsigned char*>(out), info->spUseAltTime ? 1 : 0, size,
              info->spUseAltTime ? info->spAltTime : info->spStartTime);
    return size + kHeaderBytes;
}

unsigned long CSubpicture::CreateBlankSubpicture(void* out, unsigned char pal) {
    const unsigned long lines = pal ? 572 : 478;
    // Two bytes a line, 4 for the size and control offset and 24 of commands. With 478 lines that
    // is 984 bytes, 996 with the header; PAL needs 1184, and out must have room for them.
    const unsigned long size = 2 * lines + 28;
    unsigned char* unit = static_cast<unsigned char*>(out) + kHeaderBytes;
    // The zeros already are the picture: two zero bytes code a whole line of value 0. Each field
    // therefore takes as many bytes as there are lines in both, which puts the second at lines +
    // 4.
    std::memset(unit, 0, size);
    BitIO io(unit, size);
    io.PutUInt16(static_cast<unsigned short>(size));
    const unsigned long control = 2 * lines + 4;
    io.PutUInt16(static_cast<unsigned short>(control));
    io.SetBytePosition(control);
    io.PutUInt16(0);
    io.PutUInt16(static_cast<unsigned short>(control));
    io.PutByte(0x00);
    io.PutByte(0x03);
    io.PutUInt16(0);
    io.PutByte(0x04);
    // Zero contrast makes all four pixel values transparent.
    io.PutUInt16(0);
    PutArea(io, 0, 719, 2, pal ? 573 : 479);
    io.PutByte(0x06);
    io.PutUInt16(4);
    io.PutUInt16(static_cast<unsigned short>(lines + 4));
    io.PutByte(0xFF);
    PutHeader(static_cast<unsigned char*>(out), 0, size, 0);
    return size + kHeaderBytes;
}
