/*
 * Extracts the PCM sound of one DV frame held in memory. Decode wraps the bytes in a MemoryInput,
 * gives its Read and Seek to libavformat as custom I/O, opens the DV demultiplexer on it and
 * passes the audio packets to Append, which gathers them in the caller's Sound. Every call builds
 * and tears down its own demultiplexer, so nothing carries over from one frame to the next.
 */
#include "firewire/DVSoundDecoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace {

constexpr int kFormatErr = -27345;
constexpr int kIOBufferBytes = 4096;
// A frame yields its picture and its sound; a few more reads find nothing.
constexpr int kMostPackets = 4;

// The frame's bytes as the demultiplexer's input.
struct MemoryInput {
    const UInt8* data;
    int64_t length;
    int64_t position = 0;

    static int Read(void* opaque, uint8_t* buffer, int size) {
        auto* in = static_cast<MemoryInput*>(opaque);
        const int64_t left = in->length - in->position;
        // libavformat expects AVERROR_EOF at the end of the data, not a count of 0.
        if (left <= 0) return AVERROR_EOF;
        const int n = int(std::min<int64_t>(size, left));
        std::memcpy(buffer, in->data + in->position, size_t(n));
        in->position += n;
        return n;
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* in = static_cast<MemoryInput*>(opaque);
        // AVSEEK_FORCE is a flag that may be mixed into whence; AVSEEK_SIZE asks for the length
        // and moves nothing.
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE) return in->length;
        int64_t base = 0;
        if (whence == SEEK_CUR)
            base = in->position;
        else if (whence == SEEK_END)
            base = in->length;
        else if (whence != SEEK_SET)
            return -1;
        const int64_t target = base + offset;
        if (target < 0 || target > in->length) return -1;
        in->position = target;
        return target;
    }
};

struct Demuxer {
    AVFormatContext* context = nullptr;
    AVIOContext* io = nullptr;
    AVPacket* packet = av_packet_alloc();
    // The context goes first because it still refers to io, which avformat_close_input leaves to
    // its owner when the I/O is custom. The buffer is freed through io->buffer since libavformat
    // may have replaced the one first allocated.
    ~Demuxer() {
        av_packet_free(&packet);
        avformat_close_input(&context);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

void Append(const AVPacket& packet, const AVCodecParameters& parameters, DVSoundDecoder::Sound& sound) {
    sound.channels = parameters.ch_layout.nb_channels;
    sound.rate = parameters.sample_rate;
    const size_t count = size_t(packet.size) / 2;
    // Samples are added behind those of earlier packets. Each is put together from its low and
    // high byte by value, so 34 12 becomes 0x1234 on any host.
    const size_t first = sound.samples.size();
    sound.samples.resize(first + count);
    for (size_t i = 0; i < count; ++i)
        sound.samples[first + i] = SInt16(UInt16(packet.data[2 * i] | packet.data[2 * i + 1] << 8));
}

} // namespace

bool DVSoundDecoder::IsAvailable() { return av_find_input_format("dv") != nullptr; }

int DVSoundDecoder::Decode(const UInt8* frame, int length, Sound& sound) {
    sound = Sound();
    if (!frame || length <= 0) return -50;
    av_log_set_level(AV_LOG_QUIET);
    const AVInputFormat* format = av_find_input_format("dv");
    if (!format) return kFormatErr;
    MemoryInput input{frame, length};
    // Declared after input, so it is destroyed first, while the data its callbacks use still
    // exists.
    Demuxer demuxer;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIOBufferBytes));
    demuxer.io = buffer ? avio_alloc_context(buffer, kIOBufferBytes, 0, &input, MemoryInput::Read, nullptr,
                                             MemoryInput::Seek)
                        : nullptr;
    // Until an I/O context exists the buffer belongs to this function; av_free accepts null.
    if (!demuxer.io) {
        av_free(buffer);
        return kFormatErr;
    }
    demuxer.context = avformat_alloc_context();
    if (!demuxer.context || !demuxer.packet) return kFormatErr;
    demuxer.context->pb = demuxer.io;
    demuxer.context->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure this call frees the context and nulls the pointer, so the Demuxer does not close
    // it again.
    if (avformat_open_input(&demuxer.context, nullptr, format, nullptr) < 0) return kFormatErr;
    for (int i = 0; i < kMostPackets && av_read_frame(demuxer.context, demuxer.packet) >= 0; ++i) {
        const AVStream* stream = demuxer.context->streams[demuxer.packet->stream_index];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && stream->codecpar->codec_id == AV_CODEC_ID_PCM_S16LE)
            Append(*demuxer.packet, *stream->codecpar, sound);
        av_packet_unref(demuxer.packet);
    }
    return 0;
}
