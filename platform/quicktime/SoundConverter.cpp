#include "quicktime/SoundConverter.h"
#include "quicktime/FFmpegLibraries.h"
#include "quicktime/FFmpegPointers.h"

#include "quicktime/ChannelRemix.h"

#include "base/MacErrors.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

UInt32 BE32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }
void PutBE32(std::vector<UInt8>& out, UInt32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(UInt8(v >> shift));
}

// A 'wave' extension is read up to its terminator, and never further than
// this: the caller passes no length.
constexpr size_t kMaxWaveBytes = 1 << 20;
constexpr size_t kParametersHeader = 40;

struct Decoder {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int sampleRate = 0;
    int channels = 0;
    int bitsPerCodedSample = 0;
    int blockAlign = 0;
    int frameSize = 0;
    int64_t bitRate = 0;
    std::vector<UInt8> extradata;
};

// The codecs of the formats a sound description names by itself.
AVCodecID CodecOfFormat(OSType format, short sampleSize) {
    switch (format) {
    case 'twos': return sampleSize == 8 ? AV_CODEC_ID_PCM_S8 : AV_CODEC_ID_PCM_S16BE;
    case 'sowt': return sampleSize == 8 ? AV_CODEC_ID_PCM_S8 : AV_CODEC_ID_PCM_S16LE;
    case 'raw ':
    case 'NONE': return sampleSize == 16 ? AV_CODEC_ID_PCM_S16BE : AV_CODEC_ID_PCM_U8;
    case 'in24': return AV_CODEC_ID_PCM_S24BE;
    case 'in32': return AV_CODEC_ID_PCM_S32BE;
    case 'fl32': return AV_CODEC_ID_PCM_F32BE;
    case 'fl64': return AV_CODEC_ID_PCM_F64BE;
    case 'ulaw': return AV_CODEC_ID_PCM_MULAW;
    case 'alaw': return AV_CODEC_ID_PCM_ALAW;
    case 'ima4': return AV_CODEC_ID_ADPCM_IMA_QT;
    case 'MAC3': return AV_CODEC_ID_MACE3;
    case 'MAC6': return AV_CODEC_ID_MACE6;
    default: return AV_CODEC_ID_NONE;
    }
}

bool ReadParameters(const UInt8* atom, size_t size, Decoder& decoder) {
    if (size < kParametersHeader) return false;
    const UInt32 extra = BE32(atom + 36);
    if (extra > size - kParametersHeader) return false;
    decoder.codec = AVCodecID(BE32(atom + 8));
    decoder.sampleRate = int(BE32(atom + 12));
    decoder.channels = int(BE32(atom + 16));
    decoder.bitsPerCodedSample = int(BE32(atom + 20));
    decoder.blockAlign = int(BE32(atom + 24));
    decoder.frameSize = int(BE32(atom + 28));
    decoder.bitRate = BE32(atom + 32);
    decoder.extradata.assign(atom + kParametersHeader, atom + kParametersHeader + extra);
    return decoder.sampleRate > 0 && decoder.channels > 0 && decoder.channels <= 64;
}


} // namespace

struct SoundConverterRecord {
    SoundComponentData input{};
    SoundComponentData output{};
    Decoder decoder;
    AVCodecContextPtr codec;
    SwrContextPtr resampler;
    AVFramePtr frame;
    AVPacketPtr packet;
    std::vector<UInt8> pending; // converted bytes not handed out yet
    size_t pendingAt = 0;
    bool inputEnded = false;
    bool drained = false;

    int OutputChannels() const { return output.numChannels; }
    int OutputRate() const { return int(output.sampleRate >> 16); }
    size_t FrameBytes() const { return size_t(OutputChannels()) * 2; }

    OSErr Begin();
    OSErr Fill(SoundConverterFillBufferDataUPP proc, void* refCon, UInt8* out, size_t capacity, size_t& written);
    OSErr Decode(SoundConverterFillBufferDataUPP proc, void* refCon);
    OSErr Convert(const uint8_t** in, int frames);
    OSErr Feed(SoundConverterFillBufferDataUPP proc, void* refCon);
};

OSErr SoundConverterRecord::Begin() {
    if (decoder.codec == AV_CODEC_ID_NONE) {
        decoder.codec = CodecOfFormat(input.format, input.sampleSize);
        decoder.sampleRate = int(input.sampleRate >> 16);
        decoder.channels = input.numChannels;
        if (decoder.codec == AV_CODEC_ID_ADPCM_IMA_QT) decoder.blockAlign = 34 * decoder.channels;
    }
    const AVCodec* found = FFmpegLibraries::Calls().avcodec_find_decoder(decoder.codec);
    if (!found || decoder.sampleRate <= 0 || decoder.channels <= 0) return badFormat;
    codec.reset(FFmpegLibraries::Calls().avcodec_alloc_context3(found));
    if (!codec) return memFullErr;
    codec->sample_rate = decoder.sampleRate;
    FFmpegLibraries::Calls().av_channel_layout_default(&codec->ch_layout, decoder.channels);
    codec->bits_per_coded_sample = decoder.bitsPerCodedSample;
    codec->block_align = decoder.blockAlign;
    codec->frame_size = decoder.frameSize;
    codec->bit_rate = decoder.bitRate;
    if (!decoder.extradata.empty()) {
        codec->extradata = static_cast<uint8_t*>(FFmpegLibraries::Calls().av_mallocz(decoder.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!codec->extradata) return memFullErr;
        std::memcpy(codec->extradata, decoder.extradata.data(), decoder.extradata.size());
        codec->extradata_size = int(decoder.extradata.size());
    }
    if (FFmpegLibraries::Calls().avcodec_open2(codec.get(), found, nullptr) < 0) return badFormat;
    frame.reset(FFmpegLibraries::Calls().av_frame_alloc());
    packet.reset(FFmpegLibraries::Calls().av_packet_alloc());
    if (!frame || !packet) return memFullErr;
    pending.clear();
    pendingAt = 0;
    inputEnded = drained = false;
    return noErr;
}

OSErr SoundConverterRecord::Convert(const uint8_t** in, int frames) {
    if (!resampler) {
        if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            FFmpegLibraries::Calls().av_channel_layout_default(&codec->ch_layout, codec->ch_layout.nb_channels);
        AVChannelLayout out;
        FFmpegLibraries::Calls().av_channel_layout_default(&out, OutputChannels());
        SwrContext* swr = nullptr;
        if (FFmpegLibraries::Calls().swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, OutputRate(), &codec->ch_layout, codec->sample_fmt,
                                codec->sample_rate, 0, nullptr) < 0)
            return badFormat;
        resampler.reset(swr);
        if (SetWholeMonoMatrix(swr, codec->ch_layout, out) < 0 || FFmpegLibraries::Calls().swr_init(swr) < 0) return badFormat;
    }
    const int room = FFmpegLibraries::Calls().swr_get_out_samples(resampler.get(), frames);
    if (room <= 0) return noErr;
    if (pendingAt > 0) {
        pending.erase(pending.begin(), pending.begin() + long(pendingAt));
        pendingAt = 0;
    }
    const size_t before = pending.size();
    pending.resize(before + size_t(room) * FrameBytes());
    uint8_t* target = pending.data() + before;
    const int made = FFmpegLibraries::Calls().swr_convert(resampler.get(), &target, room, in, frames);
    if (made < 0) return badFormat;
    pending.resize(before + size_t(made) * FrameBytes());
    if (output.format == 'twos')
        for (size_t i = before; i + 1 < pending.size(); i += 2) std::swap(pending[i], pending[i + 1]);
    return noErr;
}

OSErr SoundConverterRecord::Feed(SoundConverterFillBufferDataUPP proc, void* refCon) {
    SoundComponentDataPtr given = nullptr;
    const bool more = proc && proc(&given, refCon);
    long bytes = 0;
    if (more && given && given->buffer) {
        if (given->flags & kExtendedSoundData) {
            const auto* extended = reinterpret_cast<const ExtendedSoundComponentData*>(given);
            if (extended->extendedFlags & kExtendedSoundBufferSizeValid) bytes = extended->bufferSize;
        }
        if (bytes == 0 && !(given->flags & kExtendedSoundData)) {
            // A plain description counts frames of whole bytes.
            bytes = given->sampleCount * given->numChannels * std::max<short>(given->sampleSize / 8, 1);
        }
    }
    if (!more || bytes <= 0) {
        inputEnded = true;
        FFmpegLibraries::Calls().avcodec_send_packet(codec.get(), nullptr);
        return noErr;
    }
    if (FFmpegLibraries::Calls().av_new_packet(packet.get(), int(bytes)) < 0) return memFullErr;
    std::memcpy(packet->data, given->buffer, size_t(bytes));
    const int sent = FFmpegLibraries::Calls().avcodec_send_packet(codec.get(), packet.get());
    FFmpegLibraries::Calls().av_packet_unref(packet.get());
    // A damaged packet is skipped, as a player would.
    if (sent < 0 && sent != AVERROR_INVALIDDATA) return badFormat;
    return noErr;
}

// Decodes until some output is pending or everything is out.
OSErr SoundConverterRecord::Decode(SoundConverterFillBufferDataUPP proc, void* refCon) {
    while (pending.size() == pendingAt && !drained) {
        const int got = FFmpegLibraries::Calls().avcodec_receive_frame(codec.get(), frame.get());
        if (got == 0) {
            OSErr err = Convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            FFmpegLibraries::Calls().av_frame_unref(frame.get());
            if (err) return err;
        } else if (got == AVERROR(EAGAIN) && !inputEnded) {
            if (OSErr err = Feed(proc, refCon)) return err;
        } else if (got == AVERROR_EOF || got == AVERROR(EAGAIN)) {
            if (resampler)
                if (OSErr err = Convert(nullptr, 0)) return err;
            drained = true;
        } else if (got != AVERROR_INVALIDDATA) {
            return badFormat;
        }
    }
    return noErr;
}

OSErr SoundConverterRecord::Fill(SoundConverterFillBufferDataUPP proc, void* refCon, UInt8* out, size_t capacity,
                                 size_t& written) {
    written = 0;
    while (written < capacity) {
        if (OSErr err = Decode(proc, refCon)) return err;
        const size_t n = std::min(capacity - written, pending.size() - pendingAt);
        if (n == 0) break;
        std::memcpy(out + written, pending.data() + pendingAt, n);
        pendingAt += n;
        written += n;
    }
    return noErr;
}

OSErr SoundConverterOpen(const SoundComponentData* inputFormat, const SoundComponentData* outputFormat,
                         SoundConverter* sc) {
    if (!sc) return paramErr;
    *sc = nullptr;
    if (!inputFormat || !outputFormat) return paramErr;
    const bool sixteen = outputFormat->format == 'twos' || outputFormat->format == 'sowt';
    if (!sixteen || outputFormat->sampleSize != 16 || outputFormat->numChannels < 1 ||
        outputFormat->numChannels > 2 || (outputFormat->sampleRate >> 16) == 0)
        return badFormat;
    auto record = std::make_unique<SoundConverterRecord>();
    record->input = *inputFormat;
    record->output = *outputFormat;
    *sc = record.release();
    return noErr;
}

OSErr SoundConverterClose(SoundConverter sc) {
    if (!sc) return paramErr;
    delete sc;
    return noErr;
}

OSErr SoundConverterSetInfo(SoundConverter sc, OSType selector, void* infoPtr) {
    if (!sc) return paramErr;
    if (selector != siDecompressionParams) return siUnknownInfoType;
    if (!infoPtr) return paramErr;
    const auto* atoms = static_cast<const UInt8*>(infoPtr);
    for (size_t at = 0; at + 8 <= kMaxWaveBytes;) {
        const UInt32 size = BE32(atoms + at);
        const OSType type = BE32(atoms + at + 4);
        if (type == 0 || size < 8 || size > kMaxWaveBytes - at) break;
        if (type == kDecoderParametersAtom) return ReadParameters(atoms + at, size, sc->decoder) ? OSErr(noErr) : OSErr(badFormat);
        at += size;
    }
    return noErr;
}

OSErr SoundConverterBeginConversion(SoundConverter sc) {
    if (!sc) return paramErr;
    return sc->Begin();
}

OSErr SoundConverterFillBuffer(SoundConverter sc, SoundConverterFillBufferDataUPP fillBufferDataUPP,
                               void* fillBufferDataRefCon, void* outputBuffer, unsigned long outputBufferByteSize,
                               unsigned long* bytesWritten, unsigned long* framesWritten,
                               unsigned long* outputFlags) {
    if (bytesWritten) *bytesWritten = 0;
    if (framesWritten) *framesWritten = 0;
    if (outputFlags) *outputFlags = 0;
    if (!sc || !outputBuffer) return paramErr;
    if (!sc->codec) return badFormat;
    const size_t capacity = outputBufferByteSize / sc->FrameBytes() * sc->FrameBytes();
    size_t written = 0;
    const OSErr err = sc->Fill(fillBufferDataUPP, fillBufferDataRefCon, static_cast<UInt8*>(outputBuffer), capacity,
                               written);
    if (bytesWritten) *bytesWritten = written;
    if (framesWritten) *framesWritten = written / sc->FrameBytes();
    if (outputFlags) {
        if (written < capacity) *outputFlags |= kSoundConverterDidntFillBuffer;
        if (sc->pending.size() > sc->pendingAt) *outputFlags |= kSoundConverterHasLeftOverData;
    }
    return err;
}

OSErr SoundConverterEndConversion(SoundConverter sc, void* outputPtr, unsigned long* outputFrames,
                                  unsigned long* outputBytes) {
    if (outputFrames) *outputFrames = 0;
    if (outputBytes) *outputBytes = 0;
    if (!sc) return paramErr;
    if (!sc->codec) return noErr;
    const size_t second = size_t(sc->OutputRate()) * sc->FrameBytes();
    const size_t n = std::min(second, sc->pending.size() - sc->pendingAt);
    if (n > 0 && outputPtr) std::memcpy(outputPtr, sc->pending.data() + sc->pendingAt, n);
    if (outputBytes) *outputBytes = outputPtr ? n : 0;
    if (outputFrames) *outputFrames = outputPtr ? n / sc->FrameBytes() : 0;
    sc->codec.reset();
    sc->resampler.reset();
    sc->pending.clear();
    sc->pendingAt = 0;
    return noErr;
}

std::vector<UInt8> EncodeDecompressionParams(const AVCodecParameters& codec) {
    std::vector<UInt8> out;
    const size_t extra = codec.extradata && codec.extradata_size > 0 ? size_t(codec.extradata_size) : 0;
    PutBE32(out, UInt32(kParametersHeader + extra));
    PutBE32(out, kDecoderParametersAtom);
    PutBE32(out, UInt32(codec.codec_id));
    PutBE32(out, UInt32(codec.sample_rate));
    PutBE32(out, UInt32(codec.ch_layout.nb_channels));
    PutBE32(out, UInt32(codec.bits_per_coded_sample));
    PutBE32(out, UInt32(codec.block_align));
    PutBE32(out, UInt32(codec.frame_size));
    PutBE32(out, UInt32(std::clamp<int64_t>(codec.bit_rate, 0, INT32_MAX)));
    PutBE32(out, UInt32(extra));
    if (extra) out.insert(out.end(), codec.extradata, codec.extradata + extra);
    return out;
}
