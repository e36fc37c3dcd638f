// The MPEG encoder library, "dorevur.bundle": MPEG-1 and MPEG-2 video and
// MPEG audio Layer II encoded, and MPEG video and audio decoded, by
// libavcodec, each run driven by the caller's parameter block and callbacks.
// A run's state lives in the block's private field between the entry points.
#include "codecs/VemoParams.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/rational.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

#define VEMO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr long kMemoryErr = -108;
constexpr long kParamErr = -50;
constexpr long kCodecErr = -8960;
constexpr long kReadSize = 65536;

struct Run {
    AVCodecContext* codec = nullptr;
    AVCodecParserContext* parser = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    long pictures = 0;

    ~Run() {
        if (parser) av_parser_close(parser);
        avcodec_free_context(&codec);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

Run* RunOf(VemoParams* block) {
    return static_cast<Run*>(block->state);
}

AVRational FrameRateOf(SInt32 code, SInt32 thousandths) {
    static const AVRational kRates[] = {{0, 1},     {24000, 1001}, {24, 1}, {25, 1},
                                        {30000, 1001}, {30, 1},     {50, 1}, {60000, 1001}};
    if (code > 0 && code < 8) return kRates[code];
    if (thousandths > 0) return av_make_q(thousandths, 1000);
    return av_make_q(25, 1);
}

// The display aspect the block's code stands for, made a sample aspect of
// the picture size: MPEG-2 codes 2 and 3 are 4:3 and 16:9; the MPEG-1 pel
// aspect codes of television pictures stand for a 4:3 display.
AVRational SampleAspectOf(SInt32 code, bool mpeg2, int width, int height) {
    // MPEG-1 pel aspect ratios (height / width of a pel) by code.
    static const double kPelAspects[] = {1.0,    1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                         0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015};
    if (!mpeg2 && code > 0 && code < 15) return av_d2q(1.0 / kPelAspects[code], 10000);
    int dw = 4, dh = 3;
    if (mpeg2 && code == 3) dw = 16, dh = 9;
    if (mpeg2 && code == 1) return av_make_q(1, 1);
    AVRational sar;
    av_reduce(&sar.num, &sar.den, SInt64(dw) * height, SInt64(dh) * width, 1 << 16);
    return sar;
}

long OpenEncoder(Run& run, VemoParams* block) {
    const bool mpeg2 = block->GetWord(VemoParams::kIsMPEG2) != 0;
    const AVCodec* codec = avcodec_find_encoder(mpeg2 ? AV_CODEC_ID_MPEG2VIDEO : AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) return kCodecErr;
    run.codec = avcodec_alloc_context3(codec);
    run.frame = av_frame_alloc();
    run.packet = av_packet_alloc();
    if (!run.codec || !run.frame || !run.packet) return kMemoryErr;
    AVCodecContext* c = run.codec;
    c->width = block->GetWord(VemoParams::kWidth);
    c->height = block->GetWord(VemoParams::kHeight);
    if (c->width <= 0 || c->height <= 0 || (c->width & 1) || (c->height & 1)) return kParamErr;
    c->framerate = FrameRateOf(block->GetWord(VemoParams::kFrameRateCode), block->GetWord(VemoParams::kFrameRate));
    c->time_base = av_inv_q(c->framerate);
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->sample_aspect_ratio = SampleAspectOf(block->GetWord(VemoParams::kAspectCode), mpeg2, c->width, c->height);
    const SInt32 gop = std::max<SInt32>(1, block->GetWord(VemoParams::kGOPLength));
    const SInt32 anchors = block->GetWord(VemoParams::kAnchorDistance);
    c->gop_size = gop;
    c->max_b_frames = anchors > 1 ? std::min<SInt32>(anchors - 1, gop - 1) : 0;
    const SInt32 stillFactor = block->GetWord(VemoParams::kStillFactor);
    const SInt32 rate = block->GetWord(VemoParams::kBitRate);
    if (stillFactor > 0) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * std::min<SInt32>(31, 2 * stillFactor);
    } else if (rate > 0) {
        c->bit_rate = rate;
        c->rc_max_rate = std::max<SInt32>(rate, block->GetWord(VemoParams::kMaxBitRate));
        // MPEG-1 streams of a Video CD keep a constant rate.
        if (!mpeg2) c->rc_min_rate = c->rc_max_rate;
        const SInt64 vbvBits = SInt64(block->GetWord(VemoParams::kVBVBufferSize)) * 16384;
        if (vbvBits > 0) {
            c->rc_buffer_size = int(vbvBits);
            c->rc_initial_buffer_occupancy = int(vbvBits * 3 / 4);
        }
    }
    // Field order 0 asks for bottom field first in an interlaced MPEG-2 stream.
    c->field_order = AV_FIELD_PROGRESSIVE;
    c->thread_count = 0;
    c->thread_type = FF_THREAD_SLICE;
    return avcodec_open2(c, codec, nullptr) < 0 ? kCodecErr : 0;
}

long DrainPackets(Run& run, VemoParams* block, bool videoWrite) {
    for (;;) {
        int err = avcodec_receive_packet(run.codec, run.packet);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return 0;
        if (err < 0) return kCodecErr;
        long answer;
        if (videoWrite) {
            auto write = reinterpret_cast<VemoVideoWriteProc>(block->write);
            answer = write(block, run.packet->data, run.packet->size);
            answer = answer == run.packet->size ? 0 : (answer < 0 ? answer : -1);
        } else {
            auto write = reinterpret_cast<VemoAudioWriteProc>(block->write);
            answer = write(block, run.packet->data, run.packet->size);
        }
        av_packet_unref(run.packet);
        if (answer != 0) return answer;
    }
}

// The caller's 16-bit samples (host order, 8-bit values) into a frame.
void Narrow(const UInt16* source, int width, int height, UInt8* destination, int lineSize) {
    for (int y = 0; y < height; ++y) {
        const UInt16* row = source + size_t(y) * width;
        UInt8* out = destination + size_t(y) * lineSize;
        for (int x = 0; x < width; ++x)
            out[x] = UInt8(std::min<UInt16>(row[x], 255));
    }
}

long EncodeVideo(Run& run, VemoParams* block) {
    AVCodecContext* c = run.codec;
    const long frames = block->GetWord(VemoParams::kFrameCount);
    const int w = c->width, h = c->height;
    std::vector<UInt16> planes(size_t(w) * h * 3 / 2);
    run.frame->format = c->pix_fmt;
    run.frame->width = w;
    run.frame->height = h;
    if (av_frame_get_buffer(run.frame, 0) < 0) return kMemoryErr;
    auto read = reinterpret_cast<VemoVideoReadProc>(block->read);
    for (long number = 1; number <= frames; ++number) {
        void* y = planes.data();
        void* cb = planes.data() + size_t(w) * h;
        void* cr = planes.data() + size_t(w) * h * 5 / 4;
        if (long err = read(block, number, &y, &cb, &cr)) return err;
        if (av_frame_make_writable(run.frame) < 0) return kMemoryErr;
        Narrow(static_cast<const UInt16*>(y), w, h, run.frame->data[0], run.frame->linesize[0]);
        Narrow(static_cast<const UInt16*>(cb), w / 2, h / 2, run.frame->data[1], run.frame->linesize[1]);
        Narrow(static_cast<const UInt16*>(cr), w / 2, h / 2, run.frame->data[2], run.frame->linesize[2]);
        run.frame->pts = number - 1;
        if (avcodec_send_frame(c, run.frame) < 0) return kCodecErr;
        if (long err = DrainPackets(run, block, true)) return err;
    }
    if (avcodec_send_frame(c, nullptr) < 0) return kCodecErr;
    return DrainPackets(run, block, true);
}

long OpenAudioEncoder(Run& run, VemoParams* block) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!codec) return kCodecErr;
    run.codec = avcodec_alloc_context3(codec);
    run.frame = av_frame_alloc();
    run.packet = av_packet_alloc();
    if (!run.codec || !run.frame || !run.packet) return kMemoryErr;
    AVCodecContext* c = run.codec;
    const SInt32 channels = block->GetWord(VemoParams::kChannels);
    if (channels < 1 || channels > 2) return kParamErr;
    c->sample_rate = block->GetWord(VemoParams::kSampleRate);
    c->bit_rate = block->GetWord(VemoParams::kAudioBitRate);
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&c->ch_layout, channels);
    return avcodec_open2(c, codec, nullptr) < 0 ? kCodecErr : 0;
}

long EncodeAudio(Run& run, VemoParams* block) {
    AVCodecContext* c = run.codec;
    const int channels = c->ch_layout.nb_channels;
    const int frameSize = c->frame_size > 0 ? c->frame_size : 1152;
    std::vector<UInt8> bytes(size_t(frameSize) * channels * 2);
    auto read = reinterpret_cast<VemoAudioReadProc>(block->read);
    SInt64 pts = 0;
    for (;;) {
        long want = long(frameSize) * channels, got = 0;
        while (got < want) {
            long n = read(block, bytes.data() + got * 2, want - got);
            if (n <= 0) break;
            got += n;
        }
        if (got == 0) break;
        std::fill(bytes.begin() + got * 2, bytes.end(), 0);
        run.frame->format = c->sample_fmt;
        run.frame->nb_samples = frameSize;
        run.frame->sample_rate = c->sample_rate;
        av_channel_layout_copy(&run.frame->ch_layout, &c->ch_layout);
        if (av_frame_get_buffer(run.frame, 0) < 0) return kMemoryErr;
        auto* samples = reinterpret_cast<SInt16*>(run.frame->data[0]);
        for (long i = 0; i < want; ++i)
            samples[i] = SInt16(UInt16(bytes[i * 2]) << 8 | bytes[i * 2 + 1]);
        run.frame->pts = pts;
        pts += frameSize;
        int sent = avcodec_send_frame(c, run.frame);
        av_frame_unref(run.frame);
        if (sent < 0) return kCodecErr;
        if (long err = DrainPackets(run, block, false)) return err;
        if (got < want) break;
    }
    if (avcodec_send_frame(c, nullptr) < 0) return kCodecErr;
    return DrainPackets(run, block, false);
}

long OpenDecoder(Run& run, AVCodecID id) {
    const AVCodec* codec = avcodec_find_decoder(id);
    run.parser = av_parser_init(id);
    if (!codec || !run.parser) return kCodecErr;
    run.codec = avcodec_alloc_context3(codec);
    run.frame = av_frame_alloc();
    run.packet = av_packet_alloc();
    if (!run.codec || !run.frame || !run.packet) return kMemoryErr;
    run.codec->thread_count = 0;
    // The leading pictures of an open group of pictures are delivered too:
    // the caller decides what stands in for them.
    run.codec->flags2 |= AV_CODEC_FLAG2_SHOW_ALL;
    return avcodec_open2(run.codec, codec, nullptr) < 0 ? kCodecErr : 0;
}

// Packs a decoded picture's planes (4:2:0, or 4:2:2 with every other chroma
// line) and hands them over.
long WritePicture(Run& run, VemoParams* block, std::vector<UInt8>& packed) {
    const AVFrame* f = run.frame;
    const int w = f->width, h = f->height;
    const bool halfLines = f->format == AV_PIX_FMT_YUV422P || f->format == AV_PIX_FMT_YUVJ422P;
    if (!halfLines && f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P) return kParamErr;
    packed.resize(size_t(w) * h * 3 / 2);
    UInt8* y = packed.data();
    UInt8* cb = y + size_t(w) * h;
    UInt8* cr = cb + size_t(w / 2) * (h / 2);
    for (int row = 0; row < h; ++row)
        std::memcpy(y + size_t(row) * w, f->data[0] + size_t(row) * f->linesize[0], size_t(w));
    for (int row = 0; row < h / 2; ++row) {
        int from = halfLines ? row * 2 : row;
        std::memcpy(cb + size_t(row) * (w / 2), f->data[1] + size_t(from) * f->linesize[1], size_t(w / 2));
        std::memcpy(cr + size_t(row) * (w / 2), f->data[2] + size_t(from) * f->linesize[2], size_t(w / 2));
    }
    auto write = reinterpret_cast<VemoVideoDecodeWriteProc>(block->write);
    const bool interlaced = f->interlaced_frame != 0;
    const bool topFirst = f->top_field_first != 0;
    return write(block, w, h, run.pictures++, 3, f->repeat_pict > 0 ? 1 : 0, interlaced ? 0 : 1, topFirst ? 1 : 0, y,
                 cb, cr);
}

// 16-bit big-endian interleaved samples of a decoded sound frame.
long WriteSound(Run& run, VemoParams* block, std::vector<UInt8>& packed) {
    const AVFrame* f = run.frame;
    const int channels = f->ch_layout.nb_channels, n = f->nb_samples;
    const auto format = AVSampleFormat(f->format);
    const bool planar = av_sample_fmt_is_planar(format);
    packed.resize(size_t(n) * channels * 2);
    for (int i = 0; i < n; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            const UInt8* base = f->data[planar ? ch : 0];
            const int index = planar ? i : i * channels + ch;
            int value;
            switch (av_get_packed_sample_fmt(format)) {
            case AV_SAMPLE_FMT_S16: value = reinterpret_cast<const SInt16*>(base)[index]; break;
            case AV_SAMPLE_FMT_S32: value = reinterpret_cast<const SInt32*>(base)[index] >> 16; break;
            case AV_SAMPLE_FMT_FLT:
                value = int(std::clamp(reinterpret_cast<const float*>(base)[index] * 32768.0f, -32768.0f, 32767.0f));
                break;
            default: return kParamErr;
            }
            UInt8* out = packed.data() + (size_t(i) * channels + ch) * 2;
            out[0] = UInt8(UInt16(value) >> 8);
            out[1] = UInt8(value);
        }
    }
    auto write = reinterpret_cast<VemoAudioDecodeWriteProc>(block->write);
    long taken = write(block, f->sample_rate, channels, packed.data(), long(packed.size()));
    return taken < 0 ? taken : 0;
}

long DrainFrames(Run& run, VemoParams* block, bool video, std::vector<UInt8>& packed) {
    for (;;) {
        int err = avcodec_receive_frame(run.codec, run.frame);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return 0;
        // A damaged picture is skipped, as a player would.
        if (err < 0) return 0;
        long answer = video ? WritePicture(run, block, packed) : WriteSound(run, block, packed);
        av_frame_unref(run.frame);
        if (answer != 0) return answer;
    }
}

long Decode(Run& run, VemoParams* block, bool video) {
    std::vector<UInt8> input(kReadSize + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::vector<UInt8> packed;
    auto read = reinterpret_cast<VemoDecodeReadProc>(block->read);
    bool ended = false;
    while (!ended) {
        long n = read(block, input.data(), kReadSize);
        if (n < 0) return n;
        ended = n == 0;
        const UInt8* data = input.data();
        int left = int(n);
        // At the end the parser is asked once more with nothing, to give up
        // the last picture it holds.
        do {
            UInt8* out = nullptr;
            int outSize = 0;
            int used = av_parser_parse2(run.parser, run.codec, &out, &outSize, data, left, AV_NOPTS_VALUE,
                                        AV_NOPTS_VALUE, 0);
            if (used < 0) return kCodecErr;
            data += used;
            left -= used;
            if (outSize > 0) {
                run.packet->data = out;
                run.packet->size = outSize;
                int sent = avcodec_send_packet(run.codec, run.packet);
                if (sent < 0 && sent != AVERROR_INVALIDDATA) return kCodecErr;
                if (long err = DrainFrames(run, block, video, packed)) return err;
            } else if (used == 0) {
                break;
            }
        } while (left > 0);
    }
    run.packet->data = nullptr;
    run.packet->size = 0;
    avcodec_send_packet(run.codec, nullptr);
    if (long err = DrainFrames(run, block, video, packed)) return err;
    return video ? std::max(1L, run.pictures) : 0;
}

} // namespace

VEMO_EXPORT long Vemo_Initialize(VemoParams* block) {
    if (!block || !block->read || !block->write) return kParamErr;
    av_log_set_level(AV_LOG_QUIET);
    auto* run = new (std::nothrow) Run;
    if (!run) return kMemoryErr;
    block->state = run;
    switch (block->GetWord(VemoParams::kMode)) {
    case VemoParams::kVideoEncoding: return OpenEncoder(*run, block);
    case VemoParams::kAudioEncoding: return OpenAudioEncoder(*run, block);
    case VemoParams::kVideoDecoding: return OpenDecoder(*run, AV_CODEC_ID_MPEG2VIDEO);
    case VemoParams::kAudioDecoding: return OpenDecoder(*run, AV_CODEC_ID_MP2);
    default: return kParamErr;
    }
}

VEMO_EXPORT long Vemo_DoWork(VemoParams* block) {
    Run* run = block ? RunOf(block) : nullptr;
    if (!run || !run->codec) return kParamErr;
    switch (block->GetWord(VemoParams::kMode)) {
    case VemoParams::kVideoEncoding: return EncodeVideo(*run, block);
    case VemoParams::kAudioEncoding: return EncodeAudio(*run, block);
    case VemoParams::kVideoDecoding: return Decode(*run, block, true);
    case VemoParams::kAudioDecoding: return Decode(*run, block, false);
    default: return kParamErr;
    }
}

VEMO_EXPORT long Vemo_Finalize(VemoParams* block) {
    if (!block) return kParamErr;
    delete RunOf(block);
    block->state = nullptr;
    return 0;
}
