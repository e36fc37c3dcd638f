/*
 * Unpacks a 'cicn' resource into plain RGB pixels and mask bits, and paints them one pixel at a
 * time. GetCIcon holds the resource locked while Decode checks and copies it, then releases it, as
 * the record keeps nothing that points into it. Both vectors hold width * height elements indexed
 * by y * width + x, which PlotCIconHandle relies on. The caller owns the record and ends it with
 * DisposeCIcon.
 */
#include "carbon/drawing/ColorIcons.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"

#include <vector>

struct CIconRecord {
    short width = 0, height = 0;
    std::vector<RGBColor> pixels; // by row
    std::vector<bool> mask;
};

namespace {

// The pixel map, the bit maps of the mask and the one-bit image, and 4 bytes more: 50 + 28 + 4 =
// 82 bytes before the mask's rows.
constexpr size_t kPixMapSize = 50, kBitMapSize = 14, kHeaderSize = kPixMapSize + 2 * kBitMapSize + 4;
constexpr int kMaxSide = 256;

struct Reader {
    const UInt8* data;
    size_t size;
    // Written as a subtraction so that at + count cannot wrap round; the first test keeps size -
    // at from going below zero.
    bool Has(size_t at, size_t count) const { return at <= size && count <= size - at; }
};

bool Bit(const UInt8* row, int x) {
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// The colour index of pixel x in a row of depth bits a pixel.
unsigned Index(const UInt8* row, int x, int depth) {
    // The leftmost pixel sits in the highest bits. At depth 2, pixel 5 starts at bit 10: byte 1,
    // shifted right by 8 - 2 - 2 = 4. Depths of 1, 2, 4 and 8 never straddle two bytes.
    const int bit = x * depth;
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

bool Decode(const Reader& in, CIconRecord& icon) {
    if (!in.Has(0, kHeaderSize)) return false;
    const UInt8* pm = in.data;
    // The top two bits of this word are flags, not part of the row length.
    const size_t pixRow = ReadBE16(pm + 4) & 0x3FFF;
    const short top = SInt16(ReadBE16(pm + 6)), left = SInt16(ReadBE16(pm + 8));
    const short bottom = SInt16(ReadBE16(pm + 10)), right = SInt16(ReadBE16(pm + 12));
    const int depth = ReadBE16(pm + 32);
    const int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return false;
    // A row too short for its pixels would let Index read past it; the mask's rows get the same
    // test below.
    if (pixRow * 8 < size_t(width) * depth) return false;
    const size_t maskRow = ReadBE16(pm + kPixMapSize + 4),
                 bitsRow = ReadBE16(pm + kPixMapSize + kBitMapSize + 4);
    if (maskRow * 8 < size_t(width)) return false;
    size_t at = kHeaderSize;
    const size_t maskAt = at;
    // The one-bit image is stepped over and never read; its size only serves to find the colour
    // table.
    at += maskRow * height + bitsRow * height;
    if (!in.Has(at, 8)) return false;
    // The table stores its entry count less one, so 255 means 256 entries.
    const size_t entries = size_t(ReadBE16(in.data + at + 6)) + 1;
    const size_t tableAt = at + 8;
    at = tableAt + entries * 8;
    if (!in.Has(tableAt, entries * 8) || !in.Has(at, pixRow * height)) return false;
    // One slot for every value Index can return, so the lookup below stays in range; indices the
    // table leaves out come out black.
    std::vector<RGBColor> table(size_t(1) << depth, RGBColor{0, 0, 0});
    for (size_t i = 0; i < entries; ++i) {
        const UInt8* e = in.data + tableAt + i * 8;
        // The value is the index, unless the table is a device's (flag 0x8000).
        const size_t index = (ReadBE16(in.data + tableAt - 4) & 0x8000) ? i : ReadBE16(e);
        // Entries beyond the depth's range are dropped, and of two with the same index the later
        // wins.
        if (index < table.size()) table[index] = {ReadBE16(e + 2), ReadBE16(e + 4), ReadBE16(e + 6)};
    }
    icon.width = short(width);
    icon.height = short(height);
    icon.pixels.resize(size_t(width) * height);
    icon.mask.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const UInt8* pixels = in.data + at + pixRow * y;
        const UInt8* mask = in.data + maskAt + maskRow * y;
        for (int x = 0; x < width; ++x) {
            icon.pixels[size_t(y) * width + x] = table[Index(pixels, x, depth)];
            icon.mask[size_t(y) * width + x] = Bit(mask, x);
        }
    }
    return true;
}

RGBColor Darkened(RGBColor c) {
    return {UInt16(c.red / 2), UInt16(c.green / 2), UInt16(c.blue / 2)};
}

} // namespace

CIconHandle GetCIcon(SInt16 iconID) {
    Handle resource = GetResource('cicn', iconID);
    if (!resource) return nullptr;
    auto icon = new CIconRecord;
    HLock(resource);
    const bool decoded =
        Decode(Reader{reinterpret_cast<const UInt8*>(*resource), size_t(GetHandleSize(resource))}, *icon);
    HUnlock(resource);
    ReleaseResource(resource);
    if (decoded) return icon;
    delete icon;
    return nullptr;
}

void DisposeCIcon(CIconHandle theIcon) {
    delete theIcon;
}

Rect CIconBounds(CIconHandle theIcon) {
    return theIcon ? Rect{0, 0, theIcon->height, theIcon->width} : Rect{};
}

OSErr PlotCIconHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                      CIconHandle theCIcon) {
    if (!theRect || !theCIcon || align != kAlignNone ||
        (transform != kTransformNone && transform != kTransformSelected))
        return paramErr;
    RGBColor saved;
    GetForeColor(&saved);
    for (int y = 0; y < theCIcon->height; ++y)
        for (int x = 0; x < theCIcon->width; ++x) {
            const size_t at = size_t(y) * theCIcon->width + x;
            // Pixels outside the mask are not painted, so what is already in the port shows
            // through.
            if (!theCIcon->mask[at]) continue;
            RGBColor colour = theCIcon->pixels[at];
            if (transform == kTransformSelected) colour = Darkened(colour);
            RGBForeColor(&colour);
            const Rect pixel{short(theRect->top + y), short(theRect->left + x), short(theRect->top + y + 1),
                             short(theRect->left + x + 1)};
            PaintRect(&pixel);
        }
    RGBForeColor(&saved);
    return noErr;
}
