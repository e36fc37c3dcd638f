/*
 * Turns a span of a movie's sound into a sound resource of uncompressed 16-bit samples in the
 * caller's handle. The decoder is kept in the exporter's state between calls, so successive spans
 * continue one pass through the file. Decoded sound collects in a queue, from which Read takes the
 * span and Skip discards what lies before it. A span that starts before the reader's position, or
 * a change of movie, rate or channels, starts a new reader from the beginning.
 */
#include "quicktime/MovieSoundExport.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "quicktime/ChannelRemix.h"
#include "quicktime/FFmpegLibraries.h"
#include "quicktime/MovieExportInstance.h"
#include "quicktime/MovieRecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const FFmpegLibraries& FF() {
    return FFmpegLibraries::Calls();
}

// The fields before the sound header take 2 + 2 + 2 + 4 + 2 + 8 = 20 bytes. With a header of 64
// bytes, the samples start at byte 84.
constexpr int kHeaderOffset = 20;
constexpr int kHeaderSize = 64;

// The movie's sound decoded in order into 16-bit interleaved frames of the
// exporter's format.
class SoundSpanReader {
public:
    SoundSpanReader(const std::string& path, int rate, int channels) : fRate(rate), fChannels(channels) {
        fOpen = Open(path);
    }
    ~SoundSpanReader() {
        if (fResampler) FF().swr_free(&fResampler);
        if (fFrame) FF().av_frame_free(&fFrame);
        if (fPacket) FF().av_packet_free(&fPacket);
        if (fDecoder) FF().avcodec_free_context(&fDecoder);
        if (fFormat) FF().avformat_close_input(&fFormat);
    }
    bool Matches(const std::string& path, int rate, int channels) const {
        return path == fPath && rate == fRate && channels == fChannels;
    }
    // In frames at the output rate, not in single samples.
    SInt64 Position() const { return fPosition; }
    // Up to count frames from the current position.
    void Read(SInt64 count, std::vector<SInt16>& out) {
        out.clear();
        // The queue counts single samples, so a frame count is multiplied by the channels: 1000
        // stereo frames need 2000 samples. If 2304 are waiting, 304 stay for the next call.
        while (fOpen && SInt64(fPending.size()) < count * fChannels && !fEnded)
            DecodeMore();
        const size_t n = std::min(fPending.size(), size_t(count * fChannels));
        out.assign(fPending.begin(), fPending.begin() + long(n));
        fPending.erase(fPending.begin(), fPending.begin() + long(n));
        // Advances by what was delivered, which near the end of the sound can be less than was
        // asked for.
        fPosition += SInt64(n) / fChannels;
    }
    void Skip(SInt64 count) {
        std::vector<SInt16> discard;
        while (count > 0 && fOpen && !(fEnded && fPending.empty())) {
            // Skipping in steps of 65536 frames keeps the discarded buffer small, however far the
            // span lies ahead.
            SInt64 step = std::min<SInt64>(count, 1 << 16);
            Read(step, discard);
            if (discard.empty()) break;
            count -= SInt64(discard.size()) / fChannels;
        }
    }
    std::string fPath;

private:
    bool Open(const std::string& path) {
        // Set before anything can fail, so Matches still recognises a file that would not open,
        // and later calls don't try it again. Such a reader gives no samples.
        fPath = path;
        if (FF().avformat_open_input(&fFormat, path.c_str(), nullptr, nullptr) < 0) return false;
        if (FF().avformat_find_stream_info(fFormat, nullptr) < 0) return false;
        fStream = FF().av_find_best_stream(fFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (fStream < 0) return false;
        const AVCodecParameters* parameters = fFormat->streams[fStream]->codecpar;
        const AVCodec* codec = FF().avcodec_find_decoder(parameters->codec_id);
        if (!codec) return false;
        fDecoder = FF().avcodec_alloc_context3(codec);
        if (!fDecoder || FF().avcodec_parameters_to_context(fDecoder, parameters) < 0) return false;
        if (FF().avcodec_open2(fDecoder, codec, nullptr) < 0) return false;
        fFrame = FF().av_frame_alloc();
        fPacket = FF().av_packet_alloc();
        return fFrame && fPacket;
    }
    // Called with the first decoded frame in fFrame, as its layout, sample format and rate
    // describe the resampler's input.
    bool MakeResampler() {
        AVChannelLayout out{};
        FF().av_channel_layout_default(&out, fChannels);
        if (FF().swr_alloc_set_opts2(&fResampler, &out, AV_SAMPLE_FMT_S16, fRate, &fFrame->ch_layout,
                                     AVSampleFormat(fFrame->format), fFrame->sample_rate, 0, nullptr) < 0)
            return false;
        // A mixing matrix has to be set before swr_init, which fixes the conversion.
        if (SetWholeMonoMatrix(fResampler, fFrame->ch_layout, out) < 0) return false;
        return FF().swr_init(fResampler) >= 0;
    }
    void Convert(const AVFrame* frame) {
        // An upper bound that includes what the resampler still holds from earlier frames. A null
        // frame passes no input and only draws out that remainder.
        const int room = FF().swr_get_out_samples(fResampler, frame ? frame->nb_samples : 0);
        if (room <= 0) return;
        std::vector<SInt16> out(size_t(room) * fChannels);
        uint8_t* target = reinterpret_cast<uint8_t*>(out.data());
        const int made = FF().swr_convert(fResampler, &target, room,
                                          frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                          frame ? frame->nb_samples : 0);
        // swr_convert answers in frames, hence the factor of channels.
        if (made > 0) fPending.insert(fPending.end(), out.begin(), out.begin() + long(made) * fChannels);
    }
    // Takes one step for each call: a frame converted, a packet fed or the end noted. Read repeats
    // it until it has enough.
    void DecodeMore() {
        int err = FF().avcodec_receive_frame(fDecoder, fFrame);
        if (err == 0) {
            if (!fResampler && !MakeResampler()) {
                fEnded = true;
                return;
            }
            Convert(fFrame);
            FF().av_frame_unref(fFrame);
            return;
        }
        if (err != AVERROR(EAGAIN)) {
            // The resampler holds back a few samples as it works; without this last call the sound
            // would end slightly short.
            if (fResampler) Convert(nullptr);
            fEnded = true;
            return;
        }
        if (FF().av_read_frame(fFormat, fPacket) < 0) {
            // Starts draining the decoder; the following calls receive its remaining frames and
            // then its end.
            FF().avcodec_send_packet(fDecoder, nullptr);
            return;
        }
        if (fPacket->stream_index == fStream) FF().avcodec_send_packet(fDecoder, fPacket);
        FF().av_packet_unref(fPacket);
    }

    int fRate, fChannels;
    bool fOpen = false, fEnded = false;
    AVFormatContext* fFormat = nullptr;
    AVCodecContext* fDecoder = nullptr;
    AVFrame* fFrame = nullptr;
    AVPacket* fPacket = nullptr;
    SwrContext* fResampler = nullptr;
    int fStream = -1;
    std::vector<SInt16> fPending;
    SInt64 fPosition = 0;
};

// The resource is big-endian throughout. r must have room for 84 bytes and 2 for each sample.
void FillResource(UInt8* r, const std::vector<SInt16>& samples, int channels, UInt32 rate) {
    WriteBE16(r + 0, 1);      // format
    WriteBE16(r + 2, 1);      // one modifier
    WriteBE16(r + 4, 5);      // sampled synthesizer
    WriteBE32(r + 6, 0);      // its init option
    WriteBE16(r + 10, 1);     // one command
    WriteBE16(r + 12, 0x8051); // buffer command, data offset form
    WriteBE16(r + 14, 0);
    WriteBE32(r + 16, kHeaderOffset);
    UInt8* h = r + kHeaderOffset;
    WriteBE32(h + 4, UInt32(channels));
    // The rate is 16.16 fixed point: 44100 becomes 0xAC440000.
    WriteBE32(h + 8, rate << 16);
    h[20] = 0xFF; // extended header
    h[21] = 60;
    // The header counts frames, so 2000 stereo samples are written as 1000.
    WriteBE32(h + 22, UInt32(samples.size() / size_t(channels)));
    WriteBE16(h + 48, 16);
    WriteBE16(h + 62, 16);
    UInt8* out = h + kHeaderSize;
    for (size_t i = 0; i < samples.size(); ++i)
        WriteBE16(out + i * 2, UInt16(samples[i]));
}

} // namespace

OSErr MovieExportToHandle(ComponentInstance exporter, Handle dataH, Movie movie, Track, TimeValue startTime,
                          TimeValue duration) {
    if (!exporter || !dataH || !movie || startTime < 0 || duration < 0) return paramErr;
    if (exporter->description.componentSubType != kSoundResourceExportType) return badComponentInstance;
    const int rate = int(exporter->sampleRate), channels = exporter->channels;
    if (rate <= 0 || channels < 1 || channels > 2 || exporter->sampleSize != 16) return paramErr;
    // The state is untyped, so for this subtype it must hold nothing but a SoundSpanReader.
    auto* reader = static_cast<SoundSpanReader*>(exporter->state.get());
    if (!reader || !reader->Matches(movie->path, rate, channels)) {
        exporter->state = std::make_shared<SoundSpanReader>(movie->path, rate, channels);
        // The assignment may have destroyed the previous reader, so the pointer has to be fetched
        // again.
        reader = static_cast<SoundSpanReader*>(exporter->state.get());
    }
    const TimeScale scale = movie->timeScale > 0 ? movie->timeScale : 600;
    // Both divisions round down, so a following span can't start before the position this one
    // reaches. At 22050 and a scale of 600, a tick is 36.75 frames: ticks 1 to 2 read frames 36 to
    // 71, and the next span starts at 73, skipping one frame and not restarting the decoder.
    const SInt64 first = SInt64(startTime) * rate / scale;
    const SInt64 count = SInt64(duration) * rate / scale;
    if (first < reader->Position()) {
        exporter->state = std::make_shared<SoundSpanReader>(movie->path, rate, channels);
        reader = static_cast<SoundSpanReader*>(exporter->state.get());
    }
    reader->Skip(first - reader->Position());
    std::vector<SInt16> samples;
    reader->Read(count, samples);
    // Sized by what was read, not by what was asked: 22050 mono frames take 84 + 44100 = 44184
    // bytes, and a span past the end leaves the 84 bytes of headers alone.
    SetHandleSize(dataH, Size(kHeaderOffset + kHeaderSize + samples.size() * 2));
    if (MemError()) return memFullErr;
    FillResource(reinterpret_cast<UInt8*>(*dataH), samples, channels, UInt32(rate));
    return noErr;
}
