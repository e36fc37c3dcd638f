#include "quicktime/VideoDecompression.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "quicktime/FFmpegLibraries.h"
#include "quicktime/FrameDecoder.h"

#include <cstring>
#include <vector>

namespace {

const FFmpegLibraries& FF() { return FFmpegLibraries::Calls(); }

short Width(const Rect& r) { return short(r.right - r.left); }
short Height(const Rect& r) { return short(r.bottom - r.top); }

OSErr Deliver(AVCodecContext* decoder, AVFrame* frame, MPEGPictureProc proc, void* refcon, bool& any) {
    while (FF().avcodec_receive_frame(decoder, frame) >= 0) {
        any = true;
        const UInt8* planes[3] = {frame->data[0], frame->data[1], frame->data[2]};
        const int rowBytes[3] = {frame->linesize[0], frame->linesize[1], frame->linesize[2]};
        const OSErr err = frame->format == AV_PIX_FMT_YUV420P ? proc(refcon, frame->width, frame->height, planes, rowBytes)
                                                              : OSErr(codecErr);
        FF().av_frame_unref(frame);
        if (err) return err;
    }
    return noErr;
}

} // namespace

OSErr DecompressImage(Ptr data, ImageDescriptionHandle description, PixMapHandle dst, const Rect* srcRect,
                      const Rect* dstRect, short, RgnHandle) {
    if (!data || !description || !*description || !dst || !dstRect) return paramErr;
    const ImageDescription& image = **description;
    if (image.cType != kYUV420CodecType) return noCodecErr;
    if (GetPixDepth(dst) != 32 || image.width <= 0 || image.height <= 0) return paramErr;
    const Rect whole = {0, 0, image.height, image.width};
    const Rect& source = srcRect ? *srcRect : whole;
    if (source.left < 0 || source.top < 0 || source.right > image.width || source.bottom > image.height ||
        Width(source) <= 0 || Height(source) <= 0 || Width(*dstRect) <= 0 || Height(*dstRect) <= 0)
        return paramErr;
    const auto* bytes = reinterpret_cast<const UInt8*>(data);
    const UInt8* planes[3];
    int rowBytes[3];
    for (int i = 0; i < 3; ++i) {
        const int shift = i == 0 ? 0 : 1;
        planes[i] = bytes + ReadBE32(bytes + 8 * i) + (source.top >> shift) * SInt64(ReadBE32(bytes + 8 * i + 4)) +
                    (source.left >> shift);
        rowBytes[i] = int(ReadBE32(bytes + 8 * i + 4));
    }
    Rect bounds;
    GetPixBounds(dst, &bounds);
    Rect target = *dstRect;
    if (target.left < bounds.left || target.top < bounds.top || target.right > bounds.right ||
        target.bottom > bounds.bottom)
        return paramErr;
    const long outRowBytes = GetPixRowBytes(dst);
    auto* out = reinterpret_cast<UInt8*>(GetPixBaseAddr(dst)) + (target.top - bounds.top) * outRowBytes +
                (target.left - bounds.left) * 4;
    if (!ScaleYUV420ToARGB(planes, rowBytes, Width(source), Height(source), Width(target), Height(target),
                           reinterpret_cast<UInt32*>(out), outRowBytes))
        return codecErr;
    return noErr;
}

OSErr DecodeMPEGVideoStream(const void* data, long length, MPEGPictureProc proc, void* refcon) {
    if (!data || length <= 0 || !proc) return paramErr;
    const AVCodec* codec = FF().avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    if (!codec) return noCodecErr;
    AVCodecContext* decoder = FF().avcodec_alloc_context3(codec);
    AVPacket* packet = FF().av_packet_alloc();
    AVFrame* frame = FF().av_frame_alloc();
    OSErr err = memFullErr;
    bool any = false;
    if (decoder && packet && frame && FF().avcodec_open2(decoder, codec, nullptr) >= 0 &&
        FF().av_new_packet(packet, int(length)) >= 0) {
        std::memcpy(packet->data, data, size_t(length));
        err = noErr;
        if (FF().avcodec_send_packet(decoder, packet) >= 0) err = Deliver(decoder, frame, proc, refcon, any);
        if (!err && FF().avcodec_send_packet(decoder, nullptr) >= 0) err = Deliver(decoder, frame, proc, refcon, any);
        if (!err && !any) err = codecErr;
    }
    FF().av_frame_free(&frame);
    FF().av_packet_free(&packet);
    FF().avcodec_free_context(&decoder);
    return err;
}
