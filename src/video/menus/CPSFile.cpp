/*
 * Reads a layered '8BPS' document into memory, finds its sections and layer records in one pass,
 * and turns layers into pixels on request. Construction checks the header, then ParseSections
 * walks the length-prefixed sections and leaves each channel with an absolute offset into fBytes,
 * which later decoding relies on. Pixels start in GetLayerData, are stacked by GetLayerListData,
 * and leave as raw bytes, a CGImage or a GWorld. Layer indices count from 1, and 0 means not found
 * throughout. Damaged input ends in a thrown paramErr or 'nilP', while lookups answer null, zero
 * or an empty rectangle.
 */
#include "src/video/menus/CPSFile.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/media/pictures/UGrafUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr SInt32 kNoObject = 'nilP';
constexpr UInt32 kHeaderSize = 26;
constexpr SInt64 kLargestFile = 0x7FFFF000;
constexpr UInt32 kAdditional = '8BIM';

// Rounds an odd section length up to its padded size: 5 gives 6, 6 stays 6.
UInt32 Even(UInt32 n) { return (n + 1) & ~1u; }

// The caller must supply at least 26 bytes. Mode 3 is RGB and 4 is CMYK; other modes and depths
// are refused here, so the decoder can count on one byte per sample and on three or four colour
// channels.
bool HeaderIsUsable(const UInt8* h) {
    const bool signature = std::memcmp(h, "8BPS", 4) == 0;
    const UInt16 version = ReadBE16(h + 4);
    const UInt16 depth = ReadBE16(h + 22);
    const UInt16 mode = ReadBE16(h + 24);
    return signature && version == 1 && depth == 8 && (mode == 3 || mode == 4);
}

// Even when just the header is wanted, the whole file's length has to be in range. The lower bound
// guarantees that the 26 header bytes exist, so HeaderIsUsable can index them freely.
std::vector<UInt8> ReadWholeFile(const TFSSpec& file, bool headerOnly) {
    CBigFile reader(file, true);
    reader.Open(fsRdPerm);
    const SInt64 length = reader.GetLength().Value();
    if (length < SInt64(kHeaderSize) || length > kLargestFile) LException::Throw(paramErr);
    std::vector<UInt8> bytes(headerOnly ? kHeaderSize : size_t(length));
    reader.Read(bytes.data(), long(bytes.size()), 0);
    reader.Close();
    return bytes;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

// Every failure, a file that can't be opened included, counts as a plain no, so this can be used
// to probe arbitrary files.
bool CPSFile::IsPSFile(const TFSSpec& file) {
    try {
        std::vector<UInt8> header = ReadWholeFile(file, true);
        return HeaderIsUsable(header.data());
    } catch (...) {
        return false;
    }
}

CPSFile::CPSFile(const TFSSpec& file) {
    // Looking at 26 bytes first avoids loading a large file of some other kind just to reject it.
    std::vector<UInt8> header = ReadWholeFile(file, true);
    if (!HeaderIsUsable(header.data())) LException::Throw(paramErr);
    try {
        // This allocation can approach 2 GB, so running out of memory is reported as 'nilP', apart
        // from the paramErr of a bad document.
        fBytes = ReadWholeFile(file, false);
    } catch (const std::bad_alloc&) {
        LException::Throw(kNoObject);
    }
    CheckHeader();
    ParseSections();
}

// Takes over bytes already in memory. The size test must precede CheckHeader, which reads up to
// offset 25 without a test of its own.
CPSFile::CPSFile(std::vector<UInt8> bytes) : fBytes(std::move(bytes)) {
    if (fBytes.size() < kHeaderSize || SInt64(fBytes.size()) > kLargestFile) LException::Throw(paramErr);
    CheckHeader();
    ParseSections();
}

CPSFile::~CPSFile() = default;

void CPSFile::CheckHeader() const {
    if (!HeaderIsUsable(fBytes.data())) LException::Throw(paramErr);
}

// Throws unless count bytes starting at the offset lie inside the file. The sum is made in 64 bits
// because two large UInt32 values would wrap to a small number and pass.
void CPSFile::Need(UInt32 at, UInt32 count) const {
    if (SInt64(at) + SInt64(count) > SInt64(fBytes.size())) LException::Throw(paramErr);
}

UInt32 CPSFile::BE32(UInt32 at) const {
    Need(at, 4);
    return ReadBE32(fBytes.data() + at);
}

UInt16 CPSFile::BE16(UInt32 at) const {
    Need(at, 2);
    return ReadBE16(fBytes.data() + at);
}

// Each section is a 4-byte length followed by its data, so a section can be found only after the
// one before it. With no colour data, the first length is at 26 and the resources length at 30;
// resources of 5 bytes start at 34 and put the next length at 34 + 6 = 40.
void CPSFile::ParseSections() {
    fChannels = SInt16(BE16(12));
    // The format stores the height before the width.
    fHeight = long(BE32(14));
    fWidth = long(BE32(18));
    fDepth = SInt16(BE16(22));
    fMode = SInt16(BE16(24));
    UInt32 at = kHeaderSize;
    fColorModeLength = BE32(at);
    fColorModeStart = at + 4;
    at = fColorModeStart + Even(fColorModeLength);
    fResourcesLength = BE32(at);
    fResourcesStart = at + 4;
    at = fResourcesStart + Even(fResourcesLength);
    fLayerMaskLength = BE32(at);
    fLayerMaskStart = at + 4;
    Need(fLayerMaskStart, fLayerMaskLength);
    // A shorter section is treated as having no layers: fLayerCount stays 0 and every index lookup
    // then fails in the ordinary way.
    if (fLayerMaskLength > 8) {
        fLayerInfoLength = BE32(fLayerMaskStart);
        fLayerInfoStart = fLayerMaskStart + 4;
        Need(fLayerInfoStart, fLayerInfoLength);
        const SInt16 count = SInt16(BE16(fLayerInfoStart));
        // The stored count may be negative, where the sign is a remark about the merged image's
        // transparency. A value of -3 still means three records.
        const long layers = std::abs(long(count));
        if (layers > kMostLayers) LException::Throw(paramErr);
        fLayerCount = short(layers);
        fLayers.assign(size_t(layers), PSLayer());
        fVisible.assign(size_t(layers), true);
        // The records come first and all channel pixels after the last of them, so where the
        // pixels begin is unknown during this loop. Until then channelData sums the lengths, and
        // each channel gets an offset relative to that future start.
        UInt32 record = fLayerInfoStart + 2, channelData = 0;
        for (long i = 0; i < layers; ++i) {
            ParseLayerRecord(record, fLayers[size_t(i)], channelData);
            // Bit 0x02 of the flags marks a hidden layer, so the test is inverted.
            fVisible[size_t(i)] = (fLayers[size_t(i)].flags & 0x02) == 0;
        }
        // ParseLayerRecord has moved record past the last layer, which is where the channel pixels
        // begin.
        fChannelDataStart = record;
        for (PSLayer& layer : fLayers)
            for (PSChannel& channel : layer.channels) {
                // Unused slots also have length 0, so they are passed over and keep offset 0.
                if (channel.length == 0) continue;
                // From here the offset counts from the start of the file. The Need that follows
                // lets GetLayerData hand out a raw pointer without checking again.
                channel.offset += fChannelDataStart;
                Need(channel.offset, channel.length);
                // The compression word takes two bytes. Only raw (0) and PackBits (1) can be
                // decoded, so any other value rejects the document now rather than at drawing
                // time.
                if (channel.length > 1) {
                    channel.compression = SInt16(BE16(channel.offset));
                    if (channel.compression != 0 && channel.compression != 1) LException::Throw(paramErr);
                }
            }
        const UInt32 afterInfo = fLayerInfoStart + Even(fLayerInfoLength);
        // The global mask block is optional; its length is read just when four bytes for it remain
        // in the section.
        if (afterInfo + 4 <= fLayerMaskStart + fLayerMaskLength) {
            fGlobalMaskLength = BE32(afterInfo);
            fGlobalMaskStart = afterInfo + 4;
        }
    }
    fMergedStart = fLayerMaskStart + Even(fLayerMaskLength);
    // Some writers leave an odd section length without its pad byte: the
    // merged image then starts right after it.
    const UInt32 unpadded = fLayerMaskStart + fLayerMaskLength;
    // The early start is taken when it reads as a valid compression word and the padded one does
    // not. With the section at 100 and length 7, the candidates are 107 and 108; bytes 00 01 00 20
    // from 107 read as 1 there but as 256 at 108, so 107 wins. If both look valid, the padded
    // position stays.
    if (unpadded != fMergedStart && unpadded + 2 <= fBytes.size() && BE16(unpadded) <= 1 &&
        (fMergedStart + 2 > fBytes.size() || BE16(fMergedStart) > 1))
        fMergedStart = unpadded;
    // A document that ends before a merged image is accepted, with fMergedLength left at 0.
    // Otherwise that length includes the compression word.
    if (fMergedStart + 2 <= fBytes.size()) {
        fMergedCompression = SInt16(BE16(fMergedStart));
        if (fMergedCompression != 0 && fMergedCompression != 1) LException::Throw(paramErr);
        fMergedLength = UInt32(fBytes.size()) - fMergedStart;
    }
}

// Reads one record and moves at to the next one. The running total in channelData carries over
// from layer to layer, so records must be parsed in file order.
void CPSFile::ParseLayerRecord(UInt32& at, PSLayer& layer, UInt32& channelData) {
    layer.recordPosition = at;
    layer.layerID = at;
    layer.top = SInt32(BE32(at));
    layer.left = SInt32(BE32(at + 4));
    layer.bottom = SInt32(BE32(at + 8));
    layer.right = SInt32(BE32(at + 12));
    const SInt16 channels = SInt16(BE16(at + 16));
    if (channels < 0 || channels > kMostChannels) LException::Throw(paramErr);
    layer.channelCount = channels;
    at += 18;
    for (SInt16 c = 0; c < channels; ++c) {
        const SInt16 id = SInt16(BE16(at));
        const UInt32 length = BE32(at + 2);
        at += 6;
        PSChannel* slot = nullptr;
        // Negative ids, such as -1 for transparency, go to slot 0 and colour id n to slot n + 1,
        // so red is in slot 1. This order matches the byte order of a decoded pixel.
        if (id < 0)
            slot = &layer.channels[0];
        else if (id <= 30)
            slot = &layer.channels[id + 1];
        if (slot) *slot = PSChannel{id, 0, channelData, length};
        // Channels that got no slot count too, since their bytes are still in the file. Lengths
        // 100, 50 and 50 give offsets 0, 100 and 150.
        channelData += length;
    }
    layer.blendMode = BE32(at + 4);
    // The bytes below are indexed directly, without the check built into BE32, so all of them are
    // tested here together.
    Need(at + 8, 4);
    layer.opacity = fBytes[at + 8];
    layer.clipping = fBytes[at + 9];
    layer.flags = fBytes[at + 10];
    const UInt32 extraLength = BE32(at + 12);
    const UInt32 extra = at + 16, end = extra + extraLength;
    Need(extra, extraLength);
    UInt32 p = extra;
    p += 4 + BE32(p); // layer mask data
    p += 4 + BE32(p); // blending ranges
    Need(p, 1);
    const UInt8 nameLength = fBytes[p];
    Need(p + 1, nameLength);
    std::memcpy(layer.name, fBytes.data() + p + 1, nameLength);
    layer.name[nameLength] = 0;
    // The name's length byte and characters together are padded to a multiple of four: 5
    // characters take 8 bytes, 3 characters take 4.
    p += (UInt32(nameLength) + 1 + 3) & ~3u;
    // Tagged blocks follow until fewer than 12 bytes are left or the signature doesn't match.
    // Unknown keys are stepped over by their length.
    while (p + 12 <= end && BE32(p) == kAdditional) {
        const UInt32 key = BE32(p + 4), length = BE32(p + 8), data = p + 12;
        Need(data, length);
        if (key == 'luni' && length >= 4) {
            // The count is held to what the block really contains and to 255, which leaves room
            // for the closing zero in name. Each UTF-16 unit keeps its low byte, and the result
            // replaces the short name read above.
            const UInt32 units = std::min<UInt32>(BE32(data), std::min<UInt32>(255, (length - 4) / 2));
            for (UInt32 u = 0; u < units; ++u) layer.name[u] = char(BE16(data + 4 + 2 * u) & 0xFF);
            layer.name[units] = 0;
        } else if (key == 'lyid' && length >= 4) {
            layer.layerID = BE32(data);
        }
        p = data + Even(length);
    }
    // Uses the stated end of the record, not where the block loop stopped, so unread trailing data
    // can't shift the next layer.
    at = end;
}

Rect CPSFile::GetImageRect() const { return Rect{0, 0, short(fHeight), short(fWidth)}; }

// The pointer leads into fLayers, which does not change after construction, so it holds as long as
// the document does.
const PSLayer* CPSFile::GetLayer(short index) const {
    if (index < 1 || index > fLayerCount) return nullptr;
    return &fLayers[size_t(index - 1)];
}

bool CPSFile::IsLayerVisible(short index) const {
    return index >= 1 && index <= fLayerCount && fVisible[size_t(index - 1)];
}

// Case is ignored and the first match wins, so of two layers with the same name the one with the
// lower index is found. The 0 for a miss can be passed straight to the index methods.
short CPSFile::GetLayerIndex(const char* name) const {
    for (short i = 0; i < fLayerCount; ++i)
        if (strcasecmp(fLayers[size_t(i)].name, name) == 0) return short(i + 1);
    return 0;
}

// Carries on after a miss, so every entry of indices is written, with 0 for names not found. The
// caller must provide room for count entries.
bool CPSFile::LayerNameListToLayerList(short count, const char** names, short* indices) const {
    bool all = true;
    for (short i = 0; i < count; ++i) {
        indices[i] = GetLayerIndex(names[i]);
        if (indices[i] == 0) all = false;
    }
    return all;
}

Rect CPSFile::GetLayerRect(short index) const {
    const PSLayer* layer = GetLayer(index);
    if (!layer) return Rect{0, 0, 0, 0};
    return Rect{short(layer->top), short(layer->left), short(layer->bottom), short(layer->right)};
}

// Core Graphics counts y from the bottom. In a document 480 high, a layer from top 60 to bottom
// 100 gets origin y 380 and height 40.
CGRect CPSFile::GetLayerCGRect(short index) const {
    const PSLayer* layer = GetLayer(index);
    if (!layer) return CGRect{{0, 0}, {0, 0}};
    return CGRect{{CGFloat(layer->left), CGFloat(fHeight - layer->bottom)},
                  {CGFloat(layer->right - layer->left), CGFloat(layer->bottom - layer->top)}};
}

// Shrinks the layer's rectangle to the pixels whose alpha reaches the threshold, moving each edge
// inwards until it meets one. Rows are trimmed first, so the column scans cover fewer pixels. A
// threshold of 0 or below trims nothing.
Rect CPSFile::GetLayerAlphaRect(short index, int threshold) {
    const PSLayer* layer = GetLayer(index);
    if (!layer) return Rect{0, 0, 0, 0};
    const long w = std::abs(layer->right - layer->left), h = std::abs(layer->bottom - layer->top);
    long top = 0, left = 0, bottom = h, right = w;
    if (w > 0 && h > 0) {
        UInt8* pixels = GetLayerData(*layer);
        auto alpha = [&](long x, long y) { return pixels[size_t(y * w + x) * 4]; };
        auto rowEmpty = [&](long y) {
            for (long x = left; x < right; ++x)
                if (alpha(x, y) >= threshold) return false;
            return true;
        };
        auto columnEmpty = [&](long x) {
            for (long y = top; y < bottom; ++y)
                if (alpha(x, y) >= threshold) return false;
            return true;
        };
        while (top < bottom && rowEmpty(top)) ++top;
        while (bottom > top && rowEmpty(bottom - 1)) --bottom;
        while (left < right && columnEmpty(left)) ++left;
        while (right > left && columnEmpty(right - 1)) --right;
        UGrafUtils::ReleaseBitmapDataBuffer(pixels);
    }
    // Once one direction is empty the other is collapsed as well, so the result has no area in
    // either. A fully transparent layer ends as a point at its bottom right corner.
    if (top == bottom || left == right) {
        top = bottom = std::min(top, bottom);
        left = right = std::min(left, right);
    }
    return Rect{short(layer->top + top), short(layer->left + left), short(layer->top + bottom),
                short(layer->left + right)};
}

// A layer counts as text by the start of its name, ignoring case: "Text12" gives size 32 with
// alignment 0. The info is reset first, so after false it holds defaults rather than an earlier
// answer.
bool CPSFile::GetTextLayerInfo(short index, PSTextInfo& info) const {
    info = PSTextInfo();
    const PSLayer* layer = GetLayer(index);
    if (!layer) return false;
    SInt16 alignment = 0, size = 0;
    if (StartsWithNoCase(layer->name, "title")) {
        alignment = 1;
        size = 48;
    } else if (StartsWithNoCase(layer->name, "indextext")) {
        alignment = -1;
        size = 48;
    } else if (StartsWithNoCase(layer->name, "text")) {
        size = 32;
    } else {
        return false;
    }
    const Rect r = GetLayerRect(index);
    info.top = r.top;
    info.left = r.left;
    info.bottom = r.bottom;
    info.right = r.right;
    info.alignment = alignment;
    info.size = size;
    info.one = 1;
    info.unused1 = info.unused2 = info.unused3 = -1;
    std::strcpy(info.fontName, "Lucida Grande");
    return true;
}

// A control byte n from 0 to 127 copies n + 1 bytes, and one from -127 to -1 repeats the next byte
// 1 - n times. Input FE 05 01 07 08 thus makes 05 05 05 07 08. A stride of 4 or 5 leaves gaps for
// the other channels.
long FastUnpackBitsInterleaved(const UInt8* input, long available, UInt8* output, long width, long stride) {
    long made = 0, used = 0;
    while (made < width && used < available) {
        const SInt8 n = SInt8(input[used++]);
        // By the PackBits rules -128 is a filler that produces nothing.
        if (n == -128) continue;
        if (n >= 0) {
            long count = std::min<long>(n + 1, width - made);
            count = std::min(count, available - used);
            for (long i = 0; i < count; ++i) output[(made + i) * stride] = input[used + i];
            // Advances over the whole run even if the copy was cut short, so used can pass
            // available; the return value is capped for that reason.
            used += n + 1;
            made += count;
        } else {
            if (used >= available) break;
            const long count = std::min<long>(1 - n, width - made);
            const UInt8 value = input[used++];
            for (long i = 0; i < count; ++i) output[(made + i) * stride] = value;
            made += count;
        }
    }
    return std::min(used, available);
}

// Length includes the compression word. Returns false instead of throwing, so that the caller can
// free its buffer first.
bool CPSFile::UnpackChannels(const UInt8* data, UInt32 length, UInt8* out, long width, long rows, long stride) const {
    if (length < 2) return false;
    const UInt16 compression = ReadBE16(data);
    if (compression == 0) {
        if (SInt64(length) - 2 < SInt64(width) * rows) return false;
        for (long i = 0; i < width * rows; ++i) out[i * stride] = data[2 + i];
        return true;
    }
    if (compression != 1) return false;
    if (SInt64(length) < 2 + 2 * SInt64(rows)) return false;
    SInt64 sum = 0;
    for (long r = 0; r < rows; ++r) sum += ReadBE16(data + 2 + 2 * r);
    // PackBits data opens with a 2-byte packed size per row. Two rows of 4 and 6 bytes need 2 + 4
    // + 10 = 16 bytes; checking the total here keeps every row's input within the channel.
    if (SInt64(length) - 2 * rows - 2 < sum) return false;
    const UInt8* in = data + 2 + 2 * rows;
    for (long r = 0; r < rows; ++r) {
        const long count = ReadBE16(data + 2 + 2 * r);
        // Each row is given just its own packed bytes, so a damaged row can't consume those of the
        // next.
        FastUnpackBitsInterleaved(in, count, out + r * width * stride, width, stride);
        in += count;
    }
    return true;
}

// Channels are written interleaved, slot number equal to byte position: A R G B, or A C M Y K with
// five bytes per pixel. The buffer is sized for the wider form, and CMYK is then squeezed to four
// bytes in place.
UInt8* CPSFile::GetLayerData(const PSLayer& layer) {
    const long w = std::abs(layer.right - layer.left), h = std::abs(layer.bottom - layer.top);
    const bool cmyk = fMode == 4;
    const long stride = cmyk ? 5 : 4;
    auto* out = static_cast<UInt8*>(UGrafUtils::AllocateBitmapDataBuffer(size_t(w * h * stride + 256)));
    for (long slot = 0; slot < stride; ++slot) {
        const PSChannel& channel = layer.channels[slot];
        UInt8* first = out + slot;
        if (channel.length < 3) {
            // A channel with no data beyond its compression word gets a constant: opaque for
            // alpha, 0 for a colour.
            const UInt8 fill = slot == 0 ? 0xFF : 0;
            for (long i = 0; i < w * h; ++i) first[i * stride] = fill;
            continue;
        }
        if (!UnpackChannels(fBytes.data() + channel.offset, channel.length, first, w, h, stride)) {
            UGrafUtils::ReleaseBitmapDataBuffer(out);
            LException::Throw(paramErr);
        }
    }
    if (cmyk) ACMYKToARGB(out, w * h);
    return out;
}

// Ink values are stored inverted, 255 meaning no ink, so colour and black combine as c + k - 255:
// 200 and 100 give 45, and sums below 255 give 0. Working in place is possible because pixel i is
// written at 4i, never beyond its source at 5i, and is read into locals first.
void CPSFile::ACMYKToARGB(UInt8* pixels, long count) {
    for (long i = 0; i < count; ++i) {
        const UInt8* in = pixels + i * 5;
        const int a = in[0], c = in[1], m = in[2], y = in[3], k = in[4];
        UInt8* out = pixels + i * 4;
        out[0] = UInt8(a);
        out[1] = UInt8(std::max(0, c + k - 255));
        out[2] = UInt8(std::max(0, m + k - 255));
        out[3] = UInt8(std::max(0, y + k - 255));
    }
}

// Layers are laid down in list order, later ones on top, and unknown indices are skipped. The
// layer's opacity, blend mode and hidden flag play no part. The caller owns the canvas.
UInt8* CPSFile::GetLayerListData(short count, const short* indices) {
    auto* canvas = static_cast<UInt8*>(UGrafUtils::AllocateBitmapDataBuffer(size_t(fWidth * fHeight * 4 + 256)));
    for (short n = 0; n < count; ++n) {
        const PSLayer* layer = GetLayer(indices[n]);
        if (!layer) continue;
        UInt8* pixels = nullptr;
        try {
            pixels = GetLayerData(*layer);
        } catch (...) {
            UGrafUtils::ReleaseBitmapDataBuffer(canvas);
            LException::Throw(kNoObject);
        }
        const long w = std::abs(layer->right - layer->left), h = std::abs(layer->bottom - layer->top);
        for (long y = 0; y < h; ++y) {
            const long cy = layer->top + y;
            // Layers may reach outside the document, so each row and column is tested before it is
            // used as a canvas position.
            if (cy < 0 || cy >= fHeight) continue;
            for (long x = 0; x < w; ++x) {
                const long cx = layer->left + x;
                if (cx < 0 || cx >= fWidth) continue;
                const UInt8* src = pixels + (y * w + x) * 4;
                UInt8* dst = canvas + (cy * fWidth + cx) * 4;
                const int a = src[0];
                // Mixes by the layer's alpha: 200 over 100 with alpha 128 gives (200 * 128 + 100 *
                // 127) / 255 = 150. The canvas alpha becomes the larger of the two.
                for (int c = 1; c < 4; ++c) dst[c] = UInt8((src[c] * a + dst[c] * (255 - a)) / 255);
                dst[0] = UInt8(std::max<int>(dst[0], a));
            }
        }
        UGrafUtils::ReleaseBitmapDataBuffer(pixels);
    }
    return canvas;
}

// Core Graphics images keep premultiplied native words; the reader's bytes
// become those in place.
CGImageRef CPSFile::ImageFromARGB(UInt8* argb, long width, long height) {
    auto* words = reinterpret_cast<UInt32*>(argb);
    for (long i = 0; i < width * height; ++i) {
        const UInt8* p = argb + i * 4;
        const UInt32 a = p[0];
        // Scales each colour by its alpha, so 200 at alpha 128 becomes 100. All four bytes are
        // read before the word is written over them.
        const UInt32 r = p[1] * a / 255, g = p[2] * a / 255, b = p[3] * a / 255;
        words[i] = a << 24 | r << 16 | g << 8 | b;
    }
    const size_t bytes = size_t(width * height * 4);
    // From here the provider owns the pixels and frees them through the release procedure. Only
    // when it can't be made are they freed by hand; a failed CGImageCreate is covered by releasing
    // the provider.
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, argb, bytes, UGrafUtils::GetReleaseDataProc());
    if (!provider) {
        UGrafUtils::ReleaseBitmapDataBuffer(argb);
        LException::Throw(kNoObject);
    }
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(size_t(width), size_t(height), 8, 32, size_t(width * 4), space,
                                     kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host, provider, nullptr,
                                     true, kCGRenderingIntentPerceptual);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    if (!image) LException::Throw(kNoObject);
    return image;
}

CGImageRef CPSFile::GetLayerListAsCGImage(short count, const short* indices) {
    return ImageFromARGB(GetLayerListData(count, indices), fWidth, fHeight);
}

// With composite the image has the document's full size and the layer sits in its place; without
// it the image is just the layer's rectangle, or null if that is empty or the index unknown.
CGImageRef CPSFile::GetLayerAsCGImage(short index, unsigned char composite) {
    if (composite) return GetLayerListAsCGImage(1, &index);
    const PSLayer* layer = GetLayer(index);
    if (!layer) return nullptr;
    const long w = std::abs(layer->right - layer->left), h = std::abs(layer->bottom - layer->top);
    if (w == 0 || h == 0) return nullptr;
    return ImageFromARGB(GetLayerData(*layer), w, h);
}

GWorldPtr CPSFile::GetLayerListAsGWorld(short count, const short* indices) {
    UInt8* argb = GetLayerListData(count, indices);
    GWorldPtr world = nullptr;
    const Rect bounds = GetImageRect();
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr || !world) {
        UGrafUtils::ReleaseBitmapDataBuffer(argb);
        LException::Throw(kNoObject);
    }
    PixMapHandle map = GetGWorldPixMap(world);
    LockPixels(map);
    auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(map));
    const long rowBytes = GetPixRowBytes(map);
    for (long y = 0; y < fHeight; ++y) {
        // A row of the GWorld can be longer than its pixels, so rows are found through rowBytes
        // while the source is tightly packed.
        auto* row = reinterpret_cast<UInt32*>(base + y * rowBytes);
        for (long x = 0; x < fWidth; ++x) {
            row[x] = ReadBE32(argb + (y * fWidth + x) * 4);
        }
    }
    UnlockPixels(map);
    UGrafUtils::ReleaseBitmapDataBuffer(argb);
    return world;
}

// Names that aren't found are dropped and the others keep their order. At most 128 names are
// looked at.
GWorldPtr CPSFile::GetLayerListAsGWorld(short count, const char** names) {
    std::vector<short> indices;
    for (short i = 0; i < std::min<short>(count, kMostLayers); ++i)
        if (const short index = GetLayerIndex(names[i])) indices.push_back(index);
    return GetLayerListAsGWorld(short(indices.size()), indices.data());
}
