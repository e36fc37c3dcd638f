/*
 * Delivers a media's data sample by sample and builds the sound description that tells how to
 * decode it. Two readers share the SampleAt call: one pulls packets of a stream from the movie's
 * file through libavformat, the other cuts chunks out of sound held in memory. Streams of one
 * movie share a single open file and so its read position; lastReader tells which media read last,
 * and a reader that finds another's mark seeks again. Times are in the media's own time scale.
 * SoundDescriptionOf needs no reader; it writes big-endian fields and patches the total size last.
 */
#include "quicktime/MediaSamples.h"
#include "quicktime/FFmpegLibraries.h"
#include "quicktime/FFmpegPointers.h"

#include "base/MacErrors.h"
#include "quicktime/SoundConverter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace {

void PutBE16(std::vector<UInt8>& out, UInt16 v) {
    out.push_back(UInt8(v >> 8));
    out.push_back(UInt8(v));
}
void PutBE32(std::vector<UInt8>& out, UInt32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(UInt8(v >> shift));
}
void PatchBE32(std::vector<UInt8>& out, size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = UInt8(v >> (24 - 8 * i));
}


// Packets of one stream of the movie's file, read with the file's edit
// lists ignored, so that their times are media times.
class StreamSamples : public MediaSamples {
public:
    explicit StreamSamples(MediaRecord& media) : fMedia(media), fPacket(FFmpegLibraries::Calls().av_packet_alloc()) {}

    OSErr SampleAt(TimeValue64 time, MediaSample& sample) override {
        if (time < 0 || time >= fMedia.duration) return invalidTime;
        if (OSErr err = OpenFile()) return err;
        MovieRecord& movie = *fMedia.movie;
        // Reading on from the last sample needs no seek. One is made when another media has moved
        // the shared file or time is not where this reader stopped; fNextTime starts at -1, so the
        // first call seeks.
        if (movie.lastReader != &fMedia || time != fNextTime) {
            const AVStream* stream = movie.mediaFormat->streams[fMedia.stream];
            // From media time to the stream's time base: 1200 at a time scale of 600 and a base of
            // 1/90000 gives 1200 * 90000 / 600 = 180000.
            const int64_t ts = FFmpegLibraries::Calls().av_rescale(time, stream->time_base.den, int64_t(stream->time_base.num) * fMedia.timeScale);
            // Backward lands on a key frame at or before the time; where that fails, the start of
            // the stream is tried.
            if (FFmpegLibraries::Calls().av_seek_frame(movie.mediaFormat, fMedia.stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
                FFmpegLibraries::Calls().av_seek_frame(movie.mediaFormat, fMedia.stream, 0, AVSEEK_FLAG_BACKWARD) < 0)
                return invalidTime;
        }
        movie.lastReader = &fMedia;
        for (;;) {
            TimeValue64 start = 0, length = 0;
            if (OSErr err = NextPacket(start, length)) {
                // Forgets the position, so that the next call seeks instead of reading on from an
                // unknown place.
                fNextTime = -1;
                return err;
            }
            // After a backward seek the packets that end at or before time are passed over. One of
            // unknown length is taken as it is, as its end cannot be judged.
            if (start + length <= time && length > 0) continue;
            // Uncompressed sound counts each frame as a sample: the sample
            // at time begins there, not at the packet's start.
            const size_t skip = std::min(LeadingBytes(time - start), size_t(fPacket->size));
            sample.bytes.assign(fPacket->data + skip, fPacket->data + fPacket->size);
            // For 16-bit stereo, a packet from 1000 of length 1024 asked for at 1100 loses 100 * 4
            // = 400 bytes, and the sample starts at 1100 with length 924.
            if (skip > 0) {
                length -= time - start;
                start = time;
            }
            sample.start = start;
            // At least 1, so that fNextTime moves on even when the packet has no known length.
            sample.durationPerSample = std::max<TimeValue64>(length, 1);
            sample.count = 1;
            fNextTime = start + sample.durationPerSample;
            FFmpegLibraries::Calls().av_packet_unref(fPacket.get());
            return noErr;
        }
    }

private:
    // The bytes of frames frames of uncompressed sound counted in media time;
    // 0 for compressed sound.
    size_t LeadingBytes(TimeValue64 frames) const {
        const AVCodecParameters* codec = fMedia.movie->mediaFormat->streams[fMedia.stream]->codecpar;
        const bool pcm = codec->codec_id >= AV_CODEC_ID_FIRST_AUDIO && codec->codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
        const int bits = FFmpegLibraries::Calls().av_get_bits_per_sample(codec->codec_id);
        // Only where one unit of media time is one frame can a time difference be counted in
        // bytes.
        if (!pcm || bits <= 0 || frames <= 0 || codec->sample_rate != fMedia.timeScale) return 0;
        return size_t(frames) * size_t(bits / 8) * size_t(codec->ch_layout.nb_channels);
    }

    OSErr OpenFile() {
        MovieRecord& movie = *fMedia.movie;
        if (movie.mediaFormat) return noErr;
        AVDictionary* options = nullptr;
        FFmpegLibraries::Calls().av_dict_set(&options, "ignore_editlist", "1", 0);
        const int opened = FFmpegLibraries::Calls().avformat_open_input(&movie.mediaFormat, movie.path.c_str(), nullptr, &options);
        FFmpegLibraries::Calls().av_dict_free(&options);
        if (opened < 0) return invalidMedia;
        if (FFmpegLibraries::Calls().avformat_find_stream_info(movie.mediaFormat, nullptr) < 0 ||
            unsigned(fMedia.stream) >= movie.mediaFormat->nb_streams) {
            // Closing also sets mediaFormat to null, so that a later call tries the opening again.
            FFmpegLibraries::Calls().avformat_close_input(&movie.mediaFormat);
            return invalidMedia;
        }
        return noErr;
    }

    // The next packet of this media's stream, its start and length in media
    // time.
    OSErr NextPacket(TimeValue64& start, TimeValue64& length) {
        AVFormatContext* format = fMedia.movie->mediaFormat;
        const AVStream* stream = format->streams[fMedia.stream];
        for (;;) {
            // Frees the packet left from the last round, be it another stream's or one SampleAt
            // passed over.
            FFmpegLibraries::Calls().av_packet_unref(fPacket.get());
            if (FFmpegLibraries::Calls().av_read_frame(format, fPacket.get()) < 0) return invalidTime;
            if (fPacket->stream_index != fMedia.stream) continue;
            // Some files give only a decoding time; with neither, the packet cannot be placed.
            const int64_t pts = fPacket->pts != AV_NOPTS_VALUE ? fPacket->pts : fPacket->dts;
            if (pts == AV_NOPTS_VALUE) return invalidTime;
            const int64_t scale = int64_t(stream->time_base.num) * fMedia.timeScale;
            start = FFmpegLibraries::Calls().av_rescale(pts, scale, stream->time_base.den);
            if (fPacket->duration > 0) {
                length = FFmpegLibraries::Calls().av_rescale(fPacket->duration, scale, stream->time_base.den);
            } else {
                // Without a stored length, the frames are worked out from the packet's size and
                // turned from the sample rate into media time; 0 stands for unknown.
                const int frames = FFmpegLibraries::Calls().av_get_audio_frame_duration2(stream->codecpar, fPacket->size);
                const int rate = stream->codecpar->sample_rate;
                length = rate > 0 ? FFmpegLibraries::Calls().av_rescale(frames, fMedia.timeScale, rate) : 0;
            }
            return noErr;
        }
    }

    MediaRecord& fMedia;
    AVPacketPtr fPacket;
    // The end of the last sample delivered, or -1 when the next call has to seek.
    TimeValue64 fNextTime = -1;
};

// Sound an importer left in memory, in chunks of whole packets of about
// 4096 frames from the packet that holds the time asked for; the media's time scale is the sound's rate, so a frame is one
// unit of media time.
class ImportedSamples : public MediaSamples {
public:
    explicit ImportedSamples(MediaRecord& media) : fSound(*media.imported) {}

    OSErr SampleAt(TimeValue64 time, MediaSample& sample) override {
        // Whole packets only: bytes left over at the end are not counted. Neither bytesPerPacket
        // nor samplesPerPacket may be 0.
        const UInt64 packets = fSound.data.size() / fSound.bytesPerPacket;
        const UInt64 perChunk = std::max<UInt64>(1, 4096 / fSound.samplesPerPacket);
        if (time < 0 || UInt64(time) >= packets * fSound.samplesPerPacket) return invalidTime;
        // With 64 samples a packet, a chunk is up to 64 packets; time 1000 falls in packet 15, so
        // the sample starts at 960, before the time asked for.
        const UInt64 first = UInt64(time) / fSound.samplesPerPacket;
        const UInt64 count = std::min(perChunk, packets - first);
        const auto* bytes = fSound.data.data() + first * fSound.bytesPerPacket;
        sample.bytes.assign(bytes, bytes + count * fSound.bytesPerPacket);
        sample.start = TimeValue64(first * fSound.samplesPerPacket);
        sample.durationPerSample = 1;
        sample.count = long(count * fSound.samplesPerPacket);
        return noErr;
    }

private:
    const ImportedSound& fSound;
};

struct FormatName {
    AVCodecID codec;
    OSType format;
    SInt16 compressionID;
};

// The sample-description formats of the codecs a movie's sound comes in:
// uncompressed (0), fixed-rate compressed (-1) and variable (-2).
const FormatName kFormats[] = {
    {AV_CODEC_ID_PCM_S16BE, 'twos', 0},  {AV_CODEC_ID_PCM_S8, 'twos', 0},     {AV_CODEC_ID_PCM_S16LE, 'sowt', 0},
    {AV_CODEC_ID_PCM_U8, 'raw ', 0},     {AV_CODEC_ID_PCM_S24BE, 'in24', 0},  {AV_CODEC_ID_PCM_S32BE, 'in32', 0},
    {AV_CODEC_ID_PCM_F32BE, 'fl32', 0},  {AV_CODEC_ID_PCM_F64BE, 'fl64', 0},  {AV_CODEC_ID_PCM_S24LE, 'in24', 0},
    {AV_CODEC_ID_PCM_S32LE, 'in32', 0},  {AV_CODEC_ID_PCM_F32LE, 'fl32', 0},  {AV_CODEC_ID_PCM_F64LE, 'fl64', 0},
    {AV_CODEC_ID_PCM_MULAW, 'ulaw', -1}, {AV_CODEC_ID_PCM_ALAW, 'alaw', -1},  {AV_CODEC_ID_ADPCM_IMA_QT, 'ima4', -1},
    {AV_CODEC_ID_MACE3, 'MAC3', -1},     {AV_CODEC_ID_MACE6, 'MAC6', -1},     {AV_CODEC_ID_AAC, 'mp4a', -2},
    {AV_CODEC_ID_ALAC, 'alac', -2},      {AV_CODEC_ID_MP3, '.mp3', -2},       {AV_CODEC_ID_AC3, 'ac-3', -2},
};

// Null for a codec not in the table; SoundDescriptionOf then writes the codec's number as the
// format and -2 as the compression.
const FormatName* FormatOf(AVCodecID codec) {
    for (const FormatName& name : kFormats)
        if (name.codec == codec) return &name;
    return nullptr;
}

// Appends 52 bytes: the 36 of a classic sound description and the four version 1 fields. The size
// stays 0 until the caller patches it at offset 0, so out has to be empty on entry.
void PutDescription(std::vector<UInt8>& out, OSType format, SInt16 channels, SInt16 sampleSize, SInt16 compression,
                    UInt32 rate, UInt32 samplesPerPacket, UInt32 bytesPerPacket) {
    PutBE32(out, 0); // size, patched at the end
    PutBE32(out, format);
    PutBE32(out, 0);
    PutBE16(out, 0);
    PutBE16(out, 1); // data reference index
    PutBE16(out, 1); // version
    PutBE16(out, 0);
    PutBE32(out, 0);
    PutBE16(out, UInt16(channels));
    PutBE16(out, UInt16(sampleSize));
    PutBE16(out, UInt16(compression));
    PutBE16(out, 0);
    // Rates of 65536 and more do not fit 16.16: the decoder's parameters
    // hold the true one.
    PutBE32(out, std::min<UInt32>(rate, 65535) << 16);
    PutBE32(out, samplesPerPacket);
    // Bytes per packet count one channel, bytes per frame all of them.
    PutBE32(out, channels > 0 ? bytesPerPacket / UInt32(channels) : bytesPerPacket);
    PutBE32(out, bytesPerPacket);
    PutBE32(out, UInt32(sampleSize / 8));
}

} // namespace

MediaRecord::MediaRecord() = default;
MediaRecord::~MediaRecord() = default;
// A stream reader holds a reference to its record, so a record may only be moved before that
// reader is made.
MediaRecord::MediaRecord(MediaRecord&&) noexcept = default;

std::unique_ptr<MediaSamples> NewStreamSamples(MediaRecord& media) { return std::make_unique<StreamSamples>(media); }
std::unique_ptr<MediaSamples> NewImportedSamples(MediaRecord& media) { return std::make_unique<ImportedSamples>(media); }

std::vector<UInt8> SoundDescriptionOf(const MediaRecord& media) {
    std::vector<UInt8> out;
    if (media.imported) {
        const ImportedSound& sound = *media.imported;
        const bool compressed = sound.samplesPerPacket > 1;
        PutDescription(out, sound.format, sound.channels, sound.sampleSize, compressed ? -1 : 0, sound.sampleRate,
                       sound.samplesPerPacket, sound.bytesPerPacket);
        PatchBE32(out, 0, UInt32(out.size()));
        return out;
    }
    const AVCodecParameters* codec = media.movie->format->streams[media.stream]->codecpar;
    const FormatName* name = FormatOf(codec->codec_id);
    const int bits = FFmpegLibraries::Calls().av_get_bits_per_sample(codec->codec_id);
    // Codecs of less than 8 bits a sample, or with no fixed number, are described as 16 bits:
    // 'ima4' has 4 and gives 16.
    const SInt16 sampleSize = SInt16(bits >= 8 ? bits : 16);
    PutDescription(out, name ? name->format : OSType(codec->codec_id), SInt16(codec->ch_layout.nb_channels),
                   sampleSize, name ? name->compressionID : -2, UInt32(std::max(codec->sample_rate, 0)),
                   UInt32(std::max(codec->frame_size, 1)), UInt32(std::max(codec->block_align, 0)));
    // The decoder's parameters, for the Sound Converter.
    const std::vector<UInt8> parameters = EncodeDecompressionParams(*codec);
    // The size counts its own 8-byte header, the 12 bytes of 'frma', the parameters and the 8-byte
    // terminator: 100 bytes of parameters make 128.
    PutBE32(out, UInt32(8 + 12 + parameters.size() + 8));
    PutBE32(out, siDecompressionParams);
    PutBE32(out, 12);
    PutBE32(out, 'frma');
    PutBE32(out, name ? name->format : 0);
    out.insert(out.end(), parameters.begin(), parameters.end());
    PutBE32(out, 8);
    PutBE32(out, 0); // terminator
    PatchBE32(out, 0, UInt32(out.size()));
    return out;
}
