/*
 * Loads patterns from resources and fills rectangles with the coloured ones. One-bit patterns stay
 * in, or are copied from, the resource's bytes, while a colour pattern is decoded once into a
 * pixel array that no longer depends on the resource. Decoding checks each offset and length
 * against the resource's size before it reads there. FillCRect turns the array into a repeating
 * Cairo tile for each call.
 */
#include "carbon/drawing/Patterns.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "resources/Resources.h"

#include <cstring>
#include <vector>

struct OpaquePixPat {
    int width = 0;
    int height = 0;
    std::vector<UInt32> pixels; // 0xFFRRGGBB, row by row
};

namespace {

constexpr size_t kPixPatRecord = 28;
constexpr size_t kPixMapRecord = 50;
constexpr int kMostPixels = 64;

struct Bytes {
    const UInt8* data;
    size_t size;
    // The offset is compared first so that size - offset cannot wrap. With 100 bytes, offset 98
    // and length 4, 4 exceeds the 2 left and the answer is false.
    bool Has(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
};

UInt32 Opaque(UInt16 red, UInt16 green, UInt16 blue) {
    // With full alpha the value is also a valid premultiplied ARGB32 pixel, as FillCRect needs.
    return 0xFF000000u | (UInt32(red >> 8) << 16) | (UInt32(green >> 8) << 8) | UInt32(blue >> 8);
}

// The colour table at offset: the colours by their index value.
bool ReadColorTable(Bytes b, size_t offset, std::vector<UInt32>& colors) {
    if (!b.Has(offset, 8)) return false;
    // The table stores its count less one: 1 means two entries, and 0xFFFF reads as -1, gives 0
    // and is refused.
    int count = SInt16(ReadBE16(b.data + offset + 6)) + 1;
    if (count <= 0 || !b.Has(offset + 8, size_t(count) * 8)) return false;
    // All 256 places are filled with black, so an index of up to 8 bits finds a colour even when
    // the table does not list it.
    colors.assign(256, 0xFF000000u);
    for (int i = 0; i < count; ++i) {
        const UInt8* entry = b.data + offset + 8 + size_t(i) * 8;
        UInt16 value = ReadBE16(entry);
        if (value < 256)
            colors[value] = Opaque(ReadBE16(entry + 2), ReadBE16(entry + 4), ReadBE16(entry + 6));
    }
    return true;
}

// Offsets in the record count from the start of the resource. pat is written after the last check,
// so a failure leaves it untouched.
bool ReadPixPat(Bytes b, OpaquePixPat& pat) {
    if (!b.Has(0, kPixPatRecord) || ReadBE16(b.data) != 1) return false;
    size_t mapAt = ReadBE32(b.data + 2), dataAt = ReadBE32(b.data + 6);
    if (!b.Has(mapAt, kPixMapRecord)) return false;
    const UInt8* map = b.data + mapAt;
    size_t rowBytes = ReadBE16(map + 4) & 0x3FFF;
    int height = SInt16(ReadBE16(map + 10)) - SInt16(ReadBE16(map + 6));
    int width = SInt16(ReadBE16(map + 12)) - SInt16(ReadBE16(map + 8));
    UInt16 packType = ReadBE16(map + 16), pixelSize = ReadBE16(map + 32);
    size_t tableAt = ReadBE32(map + 42);
    if (width <= 0 || height <= 0 || width > kMostPixels || height > kMostPixels || packType != 0)
        return false;
    if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8) return false;
    // A row must hold the full width: 9 pixels of 4 bits are 36 bits, so 4 bytes a row are refused
    // and 5 will do.
    if (rowBytes * 8 < size_t(width) * pixelSize || !b.Has(dataAt, rowBytes * size_t(height))) return false;
    std::vector<UInt32> colors;
    if (!ReadColorTable(b, tableAt, colors)) return false;
    pat.width = width;
    pat.height = height;
    pat.pixels.resize(size_t(width) * size_t(height));
    unsigned mask = (1u << pixelSize) - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t bit = size_t(x) * pixelSize;
            UInt8 byte = b.data[dataAt + size_t(y) * rowBytes + bit / 8];
            // The sizes allowed all divide 8, so an index never straddles two bytes. The leftmost
            // pixel is in the high bits: at 2 bits a pixel, x = 3 starts at bit 6 and is shifted
            // by 8 - 2 - 6 = 0.
            unsigned index = (byte >> (8 - pixelSize - bit % 8)) & mask;
            pat.pixels[size_t(y) * size_t(width) + size_t(x)] = colors[index];
        }
    return true;
}

} // namespace

PatHandle GetPattern(short patID) {
    Handle h = GetResource('PAT ', patID);
    if (!h || GetHandleSize(h) < Size(sizeof(Pattern))) return nullptr;
    return reinterpret_cast<PatHandle>(h);
}

void GetIndPattern(Pattern* thePat, short patListID, short index) {
    Handle h = GetResource('PAT#', patListID);
    if (!h || index < 1) return;
    Size size = GetHandleSize(h);
    const auto* bytes = reinterpret_cast<const UInt8*>(*h);
    if (size < 2) return;
    int count = (bytes[0] << 8) | bytes[1];
    // Item 3 starts at 2 + 2 * 8 = 18, so the list must have at least 26 bytes. Both the stated
    // count and the real size are checked.
    Size at = 2 + Size(index - 1) * Size(sizeof(Pattern));
    if (index > count || at + Size(sizeof(Pattern)) > size) return;
    std::memcpy(thePat->pat, bytes + at, sizeof(Pattern));
}

PixPatHandle GetPixPat(short patID) {
    Handle h = GetResource('ppat', patID);
    if (!h) {
        quickdraw::SetError(resNotFound);
        return nullptr;
    }
    auto* pat = new OpaquePixPat;
    if (!ReadPixPat(Bytes{reinterpret_cast<const UInt8*>(*h), size_t(GetHandleSize(h))}, *pat)) {
        delete pat;
        quickdraw::SetError(paramErr);
        return nullptr;
    }
    // Clears an error left by an earlier call, so that QDError speaks of this one.
    quickdraw::SetError(noErr);
    return pat;
}

void DisposePixPat(PixPatHandle pat) {
    delete pat;
}

void FillCRect(const Rect* rect, PixPatHandle pat) {
    if (!pat) return;
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pat->width, pat->height);
    cairo_surface_flush(tile);
    unsigned char* data = cairo_image_surface_get_data(tile);
    int stride = cairo_image_surface_get_stride(tile);
    for (int y = 0; y < pat->height; ++y)
        for (int x = 0; x < pat->width; ++x)
            reinterpret_cast<UInt32*>(data + y * stride)[x] =
                pat->pixels[size_t(y) * size_t(pat->width) + size_t(x)];
    cairo_surface_mark_dirty(tile);

    CGrafPtr port = quickdraw::CurrentPort();
    cairo_t* cr = quickdraw::BeginCairo(port);
    cairo_pattern_t* source = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
    cairo_matrix_t matrix;
    // The matrix leads from port coordinates to the tile's. In a port whose left edge is 10, h =
    // 10 falls on tile column 0, and neighbouring fills join without a seam.
    cairo_matrix_init_translate(&matrix, -port->portBounds.left, -port->portBounds.top);
    cairo_pattern_set_matrix(source, &matrix);
    cairo_set_source(cr, source);
    // Replaces the pixels instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_pattern_destroy(source);
    cairo_surface_destroy(tile);
    quickdraw::PixelsChanged(port);
}
