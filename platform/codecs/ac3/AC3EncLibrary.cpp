// The AC-3 encoder library over libavcodec's "ac3" encoder.
#include "codecs/AC3Entries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <cstring>

#define AC3_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kFrameSamples = 1536;

struct Encoder {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int channels = 0, sampleRate = 0, kbitRate = 0;

    ~Encoder() { Close(); }
    void Close() {
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    bool Open(int wantedChannels, int rate, int kbit) {
        if (context && channels == wantedChannels && sampleRate == rate && kbitRate == kbit) return true;
        Close();
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AC3);
        if (!codec) return false;
        context = avcodec_alloc_context3(codec);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!context || !frame || !packet) return false;
        context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        context->sample_rate = rate;
        context->bit_rate = int64_t(kbit) * 1000;
        av_channel_layout_default(&context->ch_layout, wantedChannels);
        if (avcodec_open2(context, codec, nullptr) < 0) {
            Close();
            return false;
        }
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->nb_samples = kFrameSamples;
        frame->sample_rate = rate;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0) {
            Close();
            return false;
        }
        channels = wantedChannels, sampleRate = rate, kbitRate = kbit;
        return true;
    }
};

thread_local Encoder tEncoder;

void Fill(float* plane, const double* samples, int stride) {
    for (int i = 0; i < kFrameSamples; ++i)
        plane[i] = samples ? float(samples[size_t(i) * size_t(stride)]) : 0.0f;
}

} // namespace

AC3_EXPORT int MAC3_Available() {
    return avcodec_find_encoder(AV_CODEC_ID_AC3) ? 1 : 0;
}

AC3_EXPORT void MAC3_Init() {
    tEncoder.Close();
    tEncoder.channels = 0;
}

AC3_EXPORT int16_t MAC3_Encode(int channelsArgument, const double* first, const double* second, int stride,
                               int sampleRate, int, int kbitRate, unsigned char* out, long* outLength) {
    const int channels = channelsArgument == 1 || !second ? 1 : 2;
    if (!out || !outLength || stride < channels) return -50;
    Encoder& e = tEncoder;
    if (!e.Open(channels, sampleRate, kbitRate)) return -4960;
    if (av_frame_make_writable(e.frame) < 0) return -108;
    Fill(reinterpret_cast<float*>(e.frame->data[0]), first, stride);
    if (channels == 2) Fill(reinterpret_cast<float*>(e.frame->data[1]), second, stride);
    if (avcodec_send_frame(e.context, e.frame) < 0) return -1;
    const int got = avcodec_receive_packet(e.context, e.packet);
    if (got == AVERROR(EAGAIN)) {
        *outLength = 0;
        return 0;
    }
    if (got < 0) return -1;
    if (e.packet->size > *outLength) {
        av_packet_unref(e.packet);
        return -50;
    }
    // The caller takes 16-bit words in the other byte order.
    const long size = e.packet->size & ~1L;
    for (long i = 0; i < size; i += 2) {
        out[i] = e.packet->data[i + 1];
        out[i + 1] = e.packet->data[i];
    }
    *outLength = size;
    av_packet_unref(e.packet);
    return 0;
}
