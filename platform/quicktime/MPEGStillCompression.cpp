/*
 * Scales 32-bit pixels to the picture size as planar 4:2:0 and encodes them as one intra picture,
 * followed by a sequence end code. CompressMPEGStill checks its arguments, sets up and opens the
 * encoder, lets Scale fill the frame, then sends it and collects the packets in out. That vector
 * is cleared first and gets bytes only once the encoder delivers them, so it is empty after a
 * failure.
 */
#include "quicktime/MPEGStillCompression.h"

#include "base/MacErrors.h"
#include "quicktime/FFmpegLibraries.h"
#include "quicktime/FFmpegPointers.h"
#include "quicktime/ImageCompression.h"

#include <memory>

namespace {


// The frame has to have its size and its buffers already, as both steer the scaling. BGRA is the
// byte order of native 0xAARRGGBB words on a little-endian machine.
bool Scale(const UInt32* pixels, long rowBytes, int srcWidth, int srcHeight, AVFrame* frame) {
    const FFmpegLibraries& ff = FFmpegLibraries::Calls();
    SwsContext* sws = ff.sws_getContext(srcWidth, srcHeight, AV_PIX_FMT_BGRA, frame->width, frame->height,
                                        AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws) return false;
    const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(pixels)};
    const int strides[1] = {int(rowBytes)};
    ff.sws_scale(sws, planes, strides, 0, srcHeight, frame->data, frame->linesize);
    ff.sws_freeContext(sws);
    return true;
}

} // namespace

OSErr CompressMPEGStill(const UInt32* pixels, long rowBytes, int srcWidth, int srcHeight,
                        const MPEGStillParameters& p, std::vector<UInt8>& out) {
    out.clear();
    if (!pixels || srcWidth <= 0 || srcHeight <= 0 || rowBytes < srcWidth * 4 || p.width <= 0 || p.height <= 0 ||
        (p.version != 1 && p.version != 2))
        return paramErr;
    const FFmpegLibraries& ff = FFmpegLibraries::Calls();
    const AVCodec* codec = ff.avcodec_find_encoder(p.version == 1 ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG2VIDEO);
    if (!codec) return codecErr;
    AVCodecContextPtr ctx(ff.avcodec_alloc_context3(codec));
    if (!ctx) return memFullErr;
    ctx->width = p.width;
    ctx->height = p.height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = p.pal ? AVRational{1, 25} : AVRational{1001, 30000};
    ctx->framerate = p.pal ? AVRational{25, 1} : AVRational{30000, 1001};
    // Every picture is intra-coded and none is reordered, so the single frame stands alone.
    ctx->gop_size = 1;
    ctx->max_b_frames = 0;
    ctx->sample_aspect_ratio = AVRational{0, 1};
    ctx->bit_rate = p.bitRate;
    ctx->rc_max_rate = p.bitRate;
    // libavcodec counts this buffer in bits: 47104 bytes become 376832.
    ctx->rc_buffer_size = int(p.bufferBytes * 8);
    ctx->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    ctx->global_quality = FF_QP2LAMBDA * p.quantiser;
    if (ff.avcodec_open2(ctx.get(), codec, nullptr) < 0) return codecErr;
    AVFramePtr frame(ff.av_frame_alloc());
    AVPacketPtr packet(ff.av_packet_alloc());
    if (!frame || !packet) return memFullErr;
    frame->format = ctx->pix_fmt;
    frame->width = p.width;
    frame->height = p.height;
    if (ff.av_frame_get_buffer(frame.get(), 0) < 0) return memFullErr;
    if (!Scale(pixels, rowBytes, srcWidth, srcHeight, frame.get())) return codecErr;
    frame->quality = ctx->global_quality;
    frame->pts = 0;
    frame->pict_type = AV_PICTURE_TYPE_I;
    // The null frame ends the input, so that the encoder delivers the picture it may still hold.
    if (ff.avcodec_send_frame(ctx.get(), frame.get()) < 0 || ff.avcodec_send_frame(ctx.get(), nullptr) < 0)
        return codecErr;
    while (ff.avcodec_receive_packet(ctx.get(), packet.get()) >= 0) {
        out.insert(out.end(), packet->data, packet->data + packet->size);
        ff.av_packet_unref(packet.get());
    }
    // Tested before the end code goes in, or a failed encoding would return four bytes.
    if (out.empty()) return codecErr;
    // The sequence ends with the picture.
    out.insert(out.end(), {0x00, 0x00, 0x01, 0xB7});
    return noErr;
}
