/*
 * Turns one compressed DV frame into ARGB pixels. The constructor opens libavcodec's DV decoder
 * once; Decode then copies a frame into a packet, decodes it and has libswscale convert and scale
 * the picture straight into the caller's buffer. Context, frame, packet and scaler sit in one
 * Codec object and are reused from call to call, so calls on one decoder must not overlap.
 */
#include "firewire/DVPictureDecoder.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kFormatErr = -27345;

} // namespace

struct DVPictureDecoder::Codec {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    // Each of these calls accepts null, so a Codec that was only partly set up is released the
    // same way.
    ~Codec() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
};

DVPictureDecoder::DVPictureDecoder() : fCodec(std::make_unique<Codec>()) {
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_DVVIDEO);
    if (!decoder) return;
    fCodec->context = avcodec_alloc_context3(decoder);
    fCodec->frame = av_frame_alloc();
    fCodec->packet = av_packet_alloc();
    // On failure the context is freed and becomes null, which is what IsAvailable tests.
    if (!fCodec->context || !fCodec->frame || !fCodec->packet || avcodec_open2(fCodec->context, decoder, nullptr) < 0)
        avcodec_free_context(&fCodec->context);
}

DVPictureDecoder::~DVPictureDecoder() = default;

bool DVPictureDecoder::IsAvailable() const { return fCodec->context != nullptr; }

int DVPictureDecoder::Decode(const UInt8* frame, int length, UInt8* pixels, long rowBytes, int width, int height) {
    // Rows may be padded but not short: a width of 720 needs rowBytes of at least 2880.
    if (!IsAvailable() || !frame || !pixels || width <= 0 || height <= 0 || rowBytes < 4L * width) return -50;
    // The packet is a copy: the decoder may read beyond the frame's end.
    if (av_new_packet(fCodec->packet, length) < 0) return -108;
    std::copy(frame, frame + length, fCodec->packet->data);
    int sent = avcodec_send_packet(fCodec->context, fCodec->packet);
    av_packet_unref(fCodec->packet);
    if (sent < 0 || avcodec_receive_frame(fCodec->context, fCodec->frame) < 0) return kFormatErr;
    const AVFrame* picture = fCodec->frame;
    // The scaler is kept while sizes and format stay the same and is rebuilt when one of them
    // changes.
    fCodec->scaler = sws_getCachedContext(fCodec->scaler, picture->width, picture->height,
                                          AVPixelFormat(picture->format), width, height, AV_PIX_FMT_ARGB,
                                          SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!fCodec->scaler) return kFormatErr;
    uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    int strides[4] = {int(rowBytes), 0, 0, 0};
    sws_scale(fCodec->scaler, picture->data, picture->linesize, 0, picture->height, planes, strides);
    av_frame_unref(fCodec->frame);
    return 0;
}
