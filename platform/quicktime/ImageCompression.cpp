/*
 * Turns a rectangle of a 32-bit pixel map into compressed bytes and fills the image description
 * that goes with them. CompressImage has two paths: 'jpeg' converts to full-range planar 4:2:0 and
 * runs libavcodec's MJPEG encoder, and 'yuv2' is packed directly by EncodeYUV2. Both check the
 * arguments, find the first pixel, write the data and only then resize and fill the description.
 * The caller sizes the data buffer with GetMaxCompressionSize beforehand, and the JPEG path
 * measures its result against the same bound.
 */
#include "quicktime/ImageCompression.h"
#include "quicktime/FFmpegLibraries.h"
#include "quicktime/FFmpegPointers.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr Fixed k72dpi = 72 << 16;


short Width(const Rect& r) { return short(r.right - r.left); }
short Height(const Rect& r) { return short(r.bottom - r.top); }

// The codec's quality 0 (least) to 1023 (most) as the encoder's quantiser
// scale, 12 down to 2: normal quality gives 7, a usual picture setting.
int QuantiserScale(CodecQ quality) {
    // Values above the scale, such as codecLosslessQuality at 1024, count as the maximum, so the
    // result never drops below 2.
    const long q = std::min<long>(quality, codecMaxQuality);
    // The division truncates: codecNormalQuality, 512, gives 2 + 511 * 10 / 1023 = 6, and
    // codecHighQuality, 768, gives 4.
    return int(2 + (codecMaxQuality - q) * 10 / codecMaxQuality);
}

UInt8 Clamp(int v) { return UInt8(std::clamp(v, 0, 255)); }

// Full-range BT.601, as JPEG files hold their colours; chroma is the mean of
// each 2x2 block.
void FillFrame(AVFrame* frame, const UInt8* base, long rowBytes, int width, int height) {
    auto pixel = [&](int x, int y) {
        UInt32 argb;
        std::memcpy(&argb, base + y * rowBytes + x * 4, 4);
        return argb;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const UInt32 p = pixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The weights add up to 256, so white stays 255 and black 0; the 128 rounds to
            // nearest.
            frame->data[0][y * frame->linesize[0] + x] = Clamp((77 * r + 150 * g + 29 * b + 128) >> 8);
        }
    // An odd size rounds up, so 5 pixels across give 3 chroma samples, the last from the one
    // column left.
    for (int y = 0; y < (height + 1) / 2; ++y)
        for (int x = 0; x < (width + 1) / 2; ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int px = 2 * x + dx, py = 2 * y + dy;
                    if (px >= width || py >= height) continue;
                    const UInt32 p = pixel(px, py);
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                    ++n;
                }
            // n is at least 1, since the block's top left pixel is always inside the picture; at
            // an odd edge it is 2 or 1 instead of 4.
            r /= n;
            g /= n;
            b /= n;
            // The weights cancel for greys, which land on 128. Pure blue reaches 128 + 128 = 256,
            // so the clamp to 255 is needed.
            frame->data[1][y * frame->linesize[1] + x] = Clamp(((-43 * r - 85 * g + 128 * b + 128) >> 8) + 128);
            frame->data[2][y * frame->linesize[2] + x] = Clamp(((128 * r - 107 * g - 21 * b + 128) >> 8) + 128);
        }
}

// The encoded frame; empty on failure.
std::vector<UInt8> EncodeJPEG(const UInt8* base, long rowBytes, int width, int height, CodecQ quality) {
    const AVCodec* codec = FFmpegLibraries::Calls().avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) return {};
    AVCodecContextPtr ctx(FFmpegLibraries::Calls().avcodec_alloc_context3(codec));
    if (!ctx) return {};
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
    ctx->color_range = AVCOL_RANGE_JPEG;
    ctx->time_base = AVRational{1, 25};
    // Without a comment naming the encoder, the same pixels give the same bytes.
    ctx->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    // With the QSCALE flag the encoder works at a fixed quantiser, given in lambda units; it has
    // to be set before avcodec_open2.
    ctx->global_quality = FF_QP2LAMBDA * QuantiserScale(quality);
    if (FFmpegLibraries::Calls().avcodec_open2(ctx.get(), codec, nullptr) < 0) return {};
    AVFramePtr frame(FFmpegLibraries::Calls().av_frame_alloc());
    AVPacketPtr packet(FFmpegLibraries::Calls().av_packet_alloc());
    if (!frame || !packet) return {};
    frame->format = ctx->pix_fmt;
    frame->width = width;
    frame->height = height;
    frame->color_range = AVCOL_RANGE_JPEG;
    if (FFmpegLibraries::Calls().av_frame_get_buffer(frame.get(), 0) < 0) return {};
    FillFrame(frame.get(), base, rowBytes, width, height);
    frame->quality = ctx->global_quality;
    frame->pts = 0;
    // The null frame says that no more follow, so the encoder hands out what it holds instead of
    // asking for more input.
    if (FFmpegLibraries::Calls().avcodec_send_frame(ctx.get(), frame.get()) < 0 || FFmpegLibraries::Calls().avcodec_send_frame(ctx.get(), nullptr) < 0) return {};
    if (FFmpegLibraries::Calls().avcodec_receive_packet(ctx.get(), packet.get()) < 0) return {};
    return std::vector<UInt8>(packet->data, packet->data + packet->size);
}

} // namespace

// The bound is 4 bytes a pixel plus 4096: 640 by 480 gives 1232896. That is more than twice what
// 'yuv2' writes, and CompressImage refuses a JPEG that goes over it.
OSErr GetMaxCompressionSize(PixMapHandle, const Rect* srcRect, short, CodecQ, CodecType cType, void*, long* size) {
    if (cType != kJPEGCodecType && cType != 'yuv2') return noCodecErr;
    if (!srcRect || !size || Width(*srcRect) <= 0 || Height(*srcRect) <= 0) return paramErr;
    *size = long(Width(*srcRect)) * Height(*srcRect) * 4 + 4096;
    return noErr;
}

namespace {

// Luma, and the two colour differences before they are halved and rounded.
inline void Weigh(UInt32 p, int& luma, int& u, int& v) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // The 16 << 8 is the studio-range offset: black gives 16 and white 235.
    luma = (66 * r + 129 * g + 25 * b + 128 + (16 << 8)) >> 8;
    u = -38 * r - 74 * g + 112 * b;
    v = 112 * r - 94 * g - 18 * b;
}

// Takes the sum over two pixels, so the halving makes their mean. The result stays signed with no
// 128 added: two pure blue pixels give 112, two greys 0.
inline UInt8 Chroma(int sum) {
    return UInt8(SInt8(std::clamp((sum / 2 + 128) >> 8, -128, 127)));
}

// 'yuv2': packed 4:2:2, Y0 U Y1 V per pixel pair, studio-range luma and
// chroma signed around 0 (ITU-R BT.601 coefficients).
void EncodeYUV2(const UInt8* base, long rowBytes, int width, int height, UInt8* out) {
    for (int y = 0; y < height; ++y) {
        const UInt32* row = reinterpret_cast<const UInt32*>(base + y * rowBytes);
        UInt8* o = out + size_t(y) * width * 2;
        int x = 0;
        for (; x + 1 < width; x += 2) {
            int luma0, u0, v0, luma1, u1, v1;
            Weigh(row[x], luma0, u0, v0);
            Weigh(row[x + 1], luma1, u1, v1);
            o[x * 2] = UInt8(luma0);
            o[x * 2 + 1] = Chroma(u0 + u1);
            o[x * 2 + 2] = UInt8(luma1);
            o[x * 2 + 3] = Chroma(v0 + v1);
        }
        // An odd width's last pixel pairs with itself and keeps only its luma
        // and blue difference.
        if (x < width) {
            int luma, u, v;
            Weigh(row[x], luma, u, v);
            o[x * 2] = UInt8(luma);
            // Doubled because Chroma halves its argument.
            o[x * 2 + 1] = Chroma(2 * u);
        }
    }
}

} // namespace

OSErr CompressImage(PixMapHandle src, const Rect* srcRect, CodecQ quality, CodecType cType,
                    ImageDescriptionHandle desc, Ptr data) {
    if (cType == 'yuv2') {
        if (!src || !srcRect || !desc || !data || GetPixDepth(src) != 32) return paramErr;
        Rect bounds;
        GetPixBounds(src, &bounds);
        Rect area;
        // SectRect clips to the map, so a changed size means that srcRect reached outside; such a
        // rectangle is refused rather than compressed in part.
        if (!SectRect(srcRect, &bounds, &area) || Width(area) != Width(*srcRect) || Height(area) != Height(*srcRect))
            return paramErr;
        const long rowBytes = GetPixRowBytes(src);
        // Offsets count from the map's own corner, which need not be 0, 0: with bounds.top at 10,
        // an area from row 14 starts 4 rows down.
        const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(src)) + (area.top - bounds.top) * rowBytes +
                            (area.left - bounds.left) * 4;
        EncodeYUV2(base, rowBytes, Width(area), Height(area), reinterpret_cast<UInt8*>(data));
        SetHandleSize(reinterpret_cast<Handle>(desc), sizeof(ImageDescription));
        if (MemError()) return memFullErr;
        // Dereferenced only after the resize, as a handle's block may move when its size changes.
        ImageDescription& d = **desc;
        d = ImageDescription{};
        d.idSize = sizeof(ImageDescription);
        d.cType = cType;
        d.spatialQuality = quality;
        d.width = Width(area);
        d.height = Height(area);
        d.hRes = k72dpi;
        d.vRes = k72dpi;
        d.dataSize = SInt32(Width(area) * Height(area) * 2);
        d.depth = 24;
        d.clutID = -1;
        return noErr;
    }
    if (cType != kJPEGCodecType) return noCodecErr;
    if (!src || !srcRect || !desc || !data || GetPixDepth(src) != 32) return paramErr;
    Rect bounds;
    GetPixBounds(src, &bounds);
    Rect area;
    if (!SectRect(srcRect, &bounds, &area) || Width(area) != Width(*srcRect) || Height(area) != Height(*srcRect))
        return paramErr;
    const long rowBytes = GetPixRowBytes(src);
    const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(src)) + (area.top - bounds.top) * rowBytes +
                        (area.left - bounds.left) * 4;
    const std::vector<UInt8> jpeg = EncodeJPEG(base, rowBytes, Width(area), Height(area), quality);
    if (jpeg.empty()) return codecErr;
    long room = 0;
    GetMaxCompressionSize(src, srcRect, 32, quality, cType, nullptr, &room);
    // Tested before the copy, since data is only promised to hold that much. Had the bound not
    // been set, room would still be 0 and the call would fail here.
    if (long(jpeg.size()) > room) return codecErr;
    std::memcpy(data, jpeg.data(), jpeg.size());

    SetHandleSize(reinterpret_cast<Handle>(desc), sizeof(ImageDescription));
    if (MemError()) return memFullErr;
    ImageDescription& d = **desc;
    d = ImageDescription{};
    d.idSize = sizeof(ImageDescription);
    d.cType = kJPEGCodecType;
    d.spatialQuality = quality;
    d.width = Width(area);
    d.height = Height(area);
    d.hRes = k72dpi;
    d.vRes = k72dpi;
    d.dataSize = SInt32(jpeg.size());
    d.frameCount = 1;
    static const char kName[] = "JPEG";
    // A Pascal string: the length byte 4, then the letters without the closing zero.
    d.name[0] = sizeof kName - 1;
    std::memcpy(d.name + 1, kName, sizeof kName - 1);
    d.depth = 24;
    d.clutID = -1;
    return noErr;
}
