/*
 * Turns icon data into square Cairo surfaces and draws one of them at a wanted size. The decoders
 * build premultiplied ARGB pixels, or let Cairo read a PNG, and hand each surface to an
 * IconImageSet, which takes over the reference and drops null or failed results; that lets a
 * decoder answer null for bad data without further checks by its caller. An 'icns' family is first
 * cut into members, which then go through the PNG, run-length and classic decoders in that order.
 * Best picks the image that RenderIcon scales.
 */
#include "carbon/icons/IconImages.h"

#include "carbon/icons/IconServices.h"

#include <array>
#include <cstring>
#include <utility>

namespace carbon_internal::icons {

// Copies share the surfaces and take a reference on each, so the sets can go in any order.
IconImageSet::IconImageSet(const IconImageSet& other) : fImages(other.fImages) {
    for (cairo_surface_t* image : fImages) cairo_surface_reference(image);
}

// The argument is already a copy, so after the swap it carries the old images away and releases
// them; assigning a set to itself works too.
IconImageSet& IconImageSet::operator=(IconImageSet other) noexcept {
    std::swap(fImages, other.fImages);
    return *this;
}

IconImageSet::~IconImageSet() {
    for (cairo_surface_t* image : fImages) cairo_surface_destroy(image);
}

void IconImageSet::Adopt(cairo_surface_t* image) {
    if (!image) return;
    // Cairo reports failure through an error surface rather than null, and that surface still has
    // a reference to give back. The width test also keeps a zero width out of RenderIcon's
    // division.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(image) <= 0) {
        cairo_surface_destroy(image);
        return;
    }
    fImages.push_back(image);
}

cairo_surface_t* IconImageSet::Best(int side) const {
    cairo_surface_t* best = nullptr;
    int bestWidth = 0;
    for (cairo_surface_t* image : fImages) {
        int width = cairo_image_surface_get_width(image);
        // While the best is too small, a wider image wins; once it is large enough, only a
        // narrower one that still reaches side does. With widths 16, 128 and 32 and side 24 the
        // choice goes 16, 128, 32; with side 200 it ends at 128. Of equal widths the first stays.
        bool better = !best || (bestWidth < side ? width > bestWidth : width >= side && width < bestWidth);
        if (better) {
            best = image;
            bestWidth = width;
        }
    }
    return best;
}

namespace {

struct Reading {
    const UInt8* data;
    size_t size;
    size_t at = 0;
};

cairo_status_t ReadChunk(void* closure, unsigned char* out, unsigned int length) {
    auto* reading = static_cast<Reading*>(closure);
    // All or nothing: a request past the end fails, which makes Cairo give up on a truncated PNG.
    // As at never passes size, the subtraction cannot wrap.
    if (reading->size - reading->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reading->data + reading->at, length);
    reading->at += length;
    return CAIRO_STATUS_SUCCESS;
}

constexpr UInt8 kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

UInt32 BigEndian32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

// Opaque, in host order as Cairo's ARGB32 keeps it.
UInt32 Opaque(UInt32 rgb) { return 0xFF000000u | rgb; }

// The classic 256-colour table: the 6 × 6 × 6 cube from white down (black
// last), then ramps of red, green, blue and grey without the cube's steps.
UInt32 EightBitColour(UInt8 index) {
    if (index == 255) return Opaque(0);
    // Blue steps fastest, then green, then red. Index 1 gives FFFFCC, index 35 gives FF0000 and
    // 214 gives 000033; the cube's last step would be black, which sits at 255 instead, so the
    // ramps start at 215.
    if (index < 215) {
        UInt32 r = 5 - index / 36, g = 5 - index / 6 % 6, b = 5 - index % 6;
        return Opaque(r * 0x33 << 16 | g * 0x33 << 8 | b * 0x33);
    }
    static constexpr UInt8 kRamp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    // Indexes 215 to 254 make four ramps of ten: 217 is ramp 0 with level 0xBB, so BB0000.
    int ramp = (index - 215) / 10;
    UInt32 level = kRamp[(index - 215) % 10];
    switch (ramp) {
    case 0: return Opaque(level << 16);
    case 1: return Opaque(level << 8);
    case 2: return Opaque(level);
    default: return Opaque(level << 16 | level << 8 | level);
    }
}

UInt32 FourBitColour(UInt8 index) {
    static constexpr std::array<UInt32, 16> kColours = {
        0xFFFFFF, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x4600A5, 0x0000D4, 0x02ABEA,
        0x1FB714, 0x006411, 0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    // ClassicImage passes a right-hand pixel with its left neighbour's bits still above it; the
    // mask drops them and keeps the index inside the table.
    return Opaque(kColours[index & 15]);
}

// Rows are packed without padding, leftmost pixel in the high bit, so side must be a multiple of
// 8. For side 16, x 10 and y 1 it tests 0x20 in byte 3.
bool Bit(const UInt8* bits, int side, int x, int y) {
    return (bits[y * (side / 8) + x / 8] & (0x80 >> (x % 8))) != 0;
}

// Answers the first member of the type that has at least size bytes. Shorter ones are passed over,
// so callers may index up to size without further checks.
const Member* Find(const std::vector<Member>& members, OSType type, size_t size) {
    for (const Member& m : members)
        if (m.type == type && m.data.size() >= size) return &m;
    return nullptr;
}

// Premultiplies one pixel given straight alpha.
UInt32 WithAlpha(UInt32 colour, UInt8 alpha) {
    // Cairo's ARGB32 wants colour already multiplied by alpha. The 127 rounds to nearest: 0xFF at
    // alpha 0x80 gives 32767 / 255, which is 128.
    auto channel = [&](int shift) { return ((colour >> shift & 0xFF) * alpha + 127) / 255 << shift; };
    return UInt32(alpha) << 24 | channel(16) | channel(8) | channel(0);
}

// Needs side × side pixels. Cairo sets the row stride, so rows are copied one by one, and it must
// be flushed before its memory is written and told of the change afterwards.
cairo_surface_t* NewImage(int side, const std::vector<UInt32>& pixels) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < side; ++y) std::memcpy(data + y * stride, &pixels[size_t(y) * side], size_t(side) * 4);
    cairo_surface_mark_dirty(image);
    return image;
}

// One size of a classic suite: ICN#-style bits and mask, and the deepest
// colour member of that size.
cairo_surface_t* ClassicImage(const std::vector<Member>& members, int side, OSType bitsType, OSType eightType,
                              OSType fourType) {
    // For side 32 a bit plane is 128 bytes, the 8-bit image 1024 and the 4-bit one 512.
    const size_t plane = size_t(side) * side / 8, pixels = size_t(side) * side;
    const Member* bw = Find(members, bitsType, plane);
    const Member* eight = Find(members, eightType, pixels);
    const Member* four = eight ? nullptr : Find(members, fourType, pixels / 2);
    if (!bw && !eight && !four) return nullptr;
    // The mask is the second plane of the bits member, also for the colour images. Without that
    // member, or when it holds one plane only, the whole square is drawn opaque.
    const UInt8* mask = bw && bw->data.size() >= 2 * plane ? bw->data.data() + plane : nullptr;
    std::vector<UInt32> out(pixels, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            size_t at = size_t(y) * side + x;
            // Pixels outside the mask keep their initial 0, which is fully transparent.
            if (mask && !Bit(mask, side, x, y)) continue;
            if (eight)
                out[at] = EightBitColour(eight->data[at]);
            else if (four)
                out[at] = FourBitColour(UInt8(four->data[at / 2] >> (at % 2 ? 0 : 4)));
            else
                out[at] = Opaque(Bit(bw->data.data(), side, x, y) ? 0x000000 : 0xFFFFFF);
        }
    return NewImage(side, out);
}

// One channel of run-length RGB: a byte below 0x80 copies that many plus one
// bytes, one above repeats the next byte that many less 125 times.
bool UnpackChannel(const UInt8*& p, const UInt8* end, std::vector<UInt8>& channel) {
    size_t filled = 0;
    while (filled < channel.size()) {
        if (p >= end) return false;
        UInt8 code = *p++;
        if (code & 0x80) {
            // Codes 0x80 to 0xFF give runs of 3 to 130, so the bytes 80 FF unpack to FF FF FF.
            size_t run = code - 125;
            if (p >= end || run > channel.size() - filled) return false;
            std::memset(channel.data() + filled, *p++, run);
            filled += run;
        } else {
            size_t run = size_t(code) + 1;
            // A run must fit both the input left and the channel's free space; otherwise the image
            // is given up rather than cut short.
            if (size_t(end - p) < run || run > channel.size() - filled) return false;
            std::memcpy(channel.data() + filled, p, run);
            p += run;
            filled += run;
        }
    }
    return true;
}

// The size alone tells the two layouts apart: exactly four bytes a pixel means unpacked. Packed
// data holds all of red, then green, then blue, so p carries on from one channel to the next. A
// mask must hold one byte for each pixel; without one the image is opaque.
cairo_surface_t* RunLengthImage(const UInt8* data, size_t size, int side, const UInt8* mask) {
    const size_t pixels = size_t(side) * side;
    std::array<std::vector<UInt8>, 3> rgb;
    const UInt8* p = data;
    const UInt8* end = data + size;
    if (size == pixels * 4) {
        // Stored unpacked as 0RGB.
        for (auto& channel : rgb) channel.resize(pixels);
        for (size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c) rgb[c][i] = data[i * 4 + 1 + c];
    } else {
        for (auto& channel : rgb) {
            channel.assign(pixels, 0);
            if (!UnpackChannel(p, end, channel)) return nullptr;
        }
    }
    std::vector<UInt32> out(pixels);
    for (size_t i = 0; i < pixels; ++i)
        out[i] = WithAlpha(UInt32(rgb[0][i]) << 16 | UInt32(rgb[1][i]) << 8 | rgb[2][i], mask ? mask[i] : 0xFF);
    return NewImage(side, out);
}

} // namespace

cairo_surface_t* DecodePNG(const UInt8* data, size_t size) {
    // The signature test lets DecodeIconFamily offer every element here and go on with its other
    // formats when the answer is null.
    if (!data || size < sizeof kPNGSignature || std::memcmp(data, kPNGSignature, sizeof kPNGSignature) != 0)
        return nullptr;
    Reading reading{data, size};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(ReadChunk, &reading);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    return image;
}

cairo_surface_t* LoadPNGFile(const std::string& path) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    return image;
}

IconImageSet DecodeClassicMembers(const std::vector<Member>& members) {
    IconImageSet set;
    set.Adopt(ClassicImage(members, 32, 'ICN#', 'icl8', 'icl4'));
    set.Adopt(ClassicImage(members, 16, 'ics#', 'ics8', 'ics4'));
    return set;
}

IconImageSet DecodeIconFamily(const UInt8* data, size_t size) {
    IconImageSet set;
    if (!data || size < 8 || BigEndian32(data) != 'icns') return set;
    // The family's stated length may be larger or smaller than the buffer; the smaller one bounds
    // the walk.
    const size_t total = std::min<size_t>(size, BigEndian32(data + 4));
    std::vector<Member> elements;
    for (size_t at = 8; total >= 8 && at <= total - 8;) {
        UInt32 length = BigEndian32(data + at + 4);
        // An element's length counts its own 8-byte header. Less than 8 would wrap the data size
        // or stall the loop, and more than what is left would read past the end; the elements
        // found before it are still used.
        if (length < 8 || length > total - at) break;
        elements.push_back({BigEndian32(data + at), std::vector<UInt8>(data + at + 8, data + at + length)});
        at += length;
    }
    static const struct {
        OSType rgb, mask;
        int side;
        size_t skip;
    } kRunLength[] = {
        {'is32', 's8mk', 16, 0}, {'il32', 'l8mk', 32, 0}, {'ih32', 'h8mk', 48, 0}, {'it32', 't8mk', 128, 4}};
    for (const Member& e : elements) {
        if (cairo_surface_t* png = DecodePNG(e.data.data(), e.data.size())) {
            set.Adopt(png);
            continue;
        }
        for (const auto& kind : kRunLength) {
            if (e.type != kind.rgb || e.data.size() <= kind.skip) continue;
            // The mask may come before or after its colour element, which is why all elements are
            // collected first.
            const Member* mask = Find(elements, kind.mask, size_t(kind.side) * kind.side);
            set.Adopt(RunLengthImage(e.data.data() + kind.skip, e.data.size() - kind.skip, kind.side,
                                     mask ? mask->data.data() : nullptr));
        }
    }
    IconImageSet classic = DecodeClassicMembers(elements);
    // Classic images only fill gaps: one is added when no image of exactly that width was decoded.
    // The extra reference is for set, as classic gives up its own on return.
    for (int side : {16, 32})
        if (!set.Best(side) || cairo_image_surface_get_width(set.Best(side)) != side)
            if (cairo_surface_t* image = classic.Best(side);
                image && cairo_image_surface_get_width(image) == side)
                set.Adopt(cairo_surface_reference(image));
    return set;
}

cairo_surface_t* RenderIcon(cairo_surface_t* image, int side, IconTransformType transform) {
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    // Without an image the answer is still a surface, which the caller must destroy.
    if (!image || side <= 0) return out;
    cairo_t* cr = cairo_create(out);
    double width = cairo_image_surface_get_width(image);
    double height = cairo_image_surface_get_height(image);
    cairo_scale(cr, side / width, side / height);
    // Set after the scaling, because Cairo ties a source to the matrix in force when it is set.
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, transform & kTransformDisabled ? 0.5 : 1.0);
    if (transform & kTransformSelected) {
        // Darkened only where the icon is.
        cairo_identity_matrix(cr);
        // This operator keeps the alpha already there, so a disabled icon stays at half strength
        // when it is also selected.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(out);
    return out;
}

} // namespace carbon_internal::icons
