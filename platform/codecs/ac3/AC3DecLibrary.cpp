// The AC-3 decoder library over libavcodec's "ac3" decoder. A frame is
// decoded whole when its first block is asked for; its six blocks are then
// handed out from the decoded samples.
#include "codecs/AC3Entries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <cstring>

#define AC3_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Six blocks of 256 make up the frame's 1536 samples.
constexpr int kBlockSamples = 256;
// Indexed by half the size code: codes 0 to 37 share these 19 rates in pairs.
constexpr long kKbitRates[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                 192, 224, 256, 320, 384, 448, 512, 576, 640};
constexpr long kSampleRates[3] = {48000, 44100, 32000};

struct Header {
    long sampleRate = 0, kbitRate = 0, frameSize = 0;
    int mode = 0, lfe = 0, bsmod = 0, dialnorm = 0, cmixlev = 0, surmixlev = 0, dsurmod = 0;
};

// The synchronisation information and the start of the bit stream information.
bool ParseHeader(const unsigned char* p, long available, Header& h) {
    // Eight bytes are needed because the fields read below end in p[7].
    if (!p || available < 8 || p[0] != 0x0B || p[1] != 0x77) return false;
    const int fscod = p[4] >> 6, frmsizecod = p[4] & 0x3F;
    // Keeps both table lookups in range: there are three sample rates, and code 38 would give rate
    // index 19.
    if (fscod == 3 || frmsizecod >= 38) return false;
    const int bsid = p[5] >> 3;
    if (bsid > 10) return false;
    h.sampleRate = kSampleRates[fscod];
    h.kbitRate = kKbitRates[frmsizecod >> 1];
    // 16-bit words a frame: 1536 samples at the rate, 44.1 kHz rounded down
    // with the odd size codes one word longer.
    const long words = fscod == 0   ? h.kbitRate * 2
                       : fscod == 2 ? h.kbitRate * 3
                                    : h.kbitRate * 96000 / 44100 + (frmsizecod & 1);
    // At 44.1 kHz and 192 kbit/s the division gives 417 words, so 834 bytes, or 836 with the odd
    // size code.
    h.frameSize = words * 2;
    h.bsmod = p[5] & 7;
    unsigned bits = (unsigned(p[6]) << 8) | p[7];
    int used = 0;
    // Takes the next n bits from the top of the 16. With p[6] at 0x50 (binary 01010000), take(3)
    // gives mode 2, the next two bits give dsurmod 2, and the one after gives lfe 0.
    auto take = [&](int n) {
        const unsigned v = (bits >> (16 - used - n)) & ((1u << n) - 1);
        used += n;
        return int(v);
    };
    h.mode = take(3);
    // The optional fields are present only in certain modes and each shifts what follows, so the
    // order of these reads matters.
    if ((h.mode & 1) && h.mode != 1) h.cmixlev = take(2);
    if (h.mode & 4) h.surmixlev = take(2);
    if (h.mode == 2) h.dsurmod = take(2);
    h.lfe = take(1);
    // At most 8 bits are used by now (3 + 2 + 2 + 1 in modes 5 and 7), so the five fit.
    h.dialnorm = used + 5 <= 16 ? take(5) : 0;
    return true;
}

struct Decoder {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // True only while frame holds a successfully decoded frame.
    bool decoded = false;

    ~Decoder() { Close(); }
    // The libav free functions accept null and reset the pointers, so closing twice is harmless
    // and Open can start again.
    void Close() {
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
        decoded = false;
    }
    bool Open() {
        // A failed Open closes everything, so a context that is set means a complete decoder.
        if (context) return true;
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AC3);
        if (!codec) return false;
        context = avcodec_alloc_context3(codec);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!context || !frame || !packet || avcodec_open2(context, codec, nullptr) < 0) {
            Close();
            return false;
        }
        return true;
    }
    int16_t DecodeFrame(const unsigned char* bytes, long size) {
        decoded = false;
        // The copy gives the decoder the padding it requires after the data, which the caller's
        // buffer need not have.
        if (av_new_packet(packet, int(size)) < 0) return -108;
        std::memcpy(packet->data, bytes, size_t(size));
        const int sent = avcodec_send_packet(context, packet);
        // The decoder keeps its own reference to the data, so the packet can be emptied at once,
        // whether or not the send succeeded.
        av_packet_unref(packet);
        if (sent < 0) return -1;
        av_frame_unref(frame);
        // MAC3_Decode reads one plane of floats per channel, so any other sample format is
        // refused.
        if (avcodec_receive_frame(context, frame) < 0 || frame->format != AV_SAMPLE_FMT_FLTP) return -1;
        decoded = true;
        return 0;
    }
};

thread_local Decoder tDecoder;

// The slot of a decoded channel: left, centre, right, left surround, right
// surround, effects. A single channel is the first slot, whatever its name.
int SlotOf(AVChannel channel, int mode) {
    switch (channel) {
    case AV_CHAN_FRONT_LEFT: return 0;
    case AV_CHAN_FRONT_CENTER: return mode == 1 ? 0 : 1;
    case AV_CHAN_FRONT_RIGHT: return 2;
    case AV_CHAN_SIDE_LEFT:
    case AV_CHAN_BACK_LEFT:
    // A single back channel goes into the left surround slot.
    case AV_CHAN_BACK_CENTER: return 3;
    case AV_CHAN_SIDE_RIGHT:
    case AV_CHAN_BACK_RIGHT: return 4;
    case AV_CHAN_LOW_FREQUENCY: return 5;
    default: return -1;
    }
}

} // namespace

AC3_EXPORT int MAC3_Available() {
    return avcodec_find_decoder(AV_CODEC_ID_AC3) ? 1 : 0;
}

AC3_EXPORT void MAC3_Init() {
    // Only drops the state; the next MAC3_Decode on this thread opens a new decoder.
    tDecoder.Close();
}

AC3_EXPORT int16_t MAC3_FrameInfo(const unsigned char* frame, long available, long* sampleRate, long* bitRate,
                                  int* lfe, int* mode, long* frameSize, long channelValues[6]) {
    Header h;
    if (!ParseHeader(frame, available, h)) return -1;
    if (sampleRate) *sampleRate = h.sampleRate;
    if (bitRate) *bitRate = h.kbitRate * 1000;
    if (lfe) *lfe = h.lfe;
    if (mode) *mode = h.mode;
    if (frameSize) *frameSize = h.frameSize;
    if (channelValues) {
        const long values[6] = {h.bsmod, h.dialnorm, h.cmixlev, h.surmixlev, h.dsurmod, h.lfe};
        std::memcpy(channelValues, values, sizeof values);
    }
    return 0;
}

AC3_EXPORT int16_t MAC3_Decode(int, const unsigned char* frame, double* const outputs[6], int stride, int modeAndLfe,
                               int block, double, double, double) {
    if (block < 0 || block > 5 || stride < 1 || !outputs) return -50;
    Decoder& d = tDecoder;
    if (!d.Open()) return -4960;
    // Blocks 1 to 5 normally reuse the decoded frame and ignore the pointer passed; after a
    // failure, whichever block is asked for next decodes again. Block 0 must therefore come first
    // for each new frame.
    if (block == 0 || !d.decoded) {
        Header h;
        // The call carries no length, so the caller must have the whole frame in memory: the size
        // in the header decides how much is copied.
        if (!ParseHeader(frame, 1L << 20, h)) return -1;
        if (int16_t err = d.DecodeFrame(frame, h.frameSize)) return err;
    }
    // Block 5 needs all 1536 samples.
    if (d.frame->nb_samples < (block + 1) * kBlockSamples) return -1;
    const int mode = modeAndLfe & 7;
    // Goes by the channels actually decoded; an output slot that none of them maps to is left
    // unwritten.
    for (int c = 0; c < d.frame->ch_layout.nb_channels; ++c) {
        const int slot = SlotOf(av_channel_layout_channel_from_index(&d.frame->ch_layout, unsigned(c)), mode);
        if (slot < 0 || !outputs[slot]) continue;
        // Block 2 starts at sample 512 of the channel's plane.
        const float* in = reinterpret_cast<const float*>(d.frame->extended_data[c]) + block * kBlockSamples;
        double* out = outputs[slot];
        // With a stride of 2, sample 3 goes to out[6], leaving the places between for the other
        // channel.
        for (int i = 0; i < kBlockSamples; ++i)
            out[size_t(i) * size_t(stride)] = double(in[i]);
    }
    return 0;
}
