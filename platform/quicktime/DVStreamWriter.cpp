/*
 * Encodes pictures and sound into a DV file through FFmpeg's encoder and muxer. Open builds the
 * whole pipeline and writes the file header, which the other calls require. Pictures pass through
 * the scaler and encoder, and Drain hands the resulting packets to the muxer; sound skips the
 * encoder and goes to the muxer as PCM. Both share one packet object. Finish flushes the encoder
 * and closes the file.
 */
#include "quicktime/DVStreamWriter.h"

#include "base/MacErrors.h"
#include "quicktime/FFmpegLibraries.h"
#include "quicktime/ImageCompression.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const FFmpegLibraries& FF() {
    return FFmpegLibraries::Calls();
}

} // namespace

// Holds all FFmpeg objects, starting as null, so that the destructor can clean up after Open fails
// at any step.
struct DVStreamWriter::State {
    std::string path;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int width = 0, height = 0, sampleRate = 48000;
    SInt64 pictures = 0, soundFrames = 0;
    bool headerWritten = false, finished = false;

    ~State() {
        if (scaler) FF().sws_freeContext(scaler);
        if (frame) FF().av_frame_free(&frame);
        if (packet) FF().av_packet_free(&packet);
        if (video) FF().avcodec_free_context(&video);
        if (format) {
            // Freeing the context does not close its file, so that comes first. After Finish the
            // pointer is already null and this is skipped.
            if (format->pb) FF().avio_closep(&format->pb);
            FF().avformat_free_context(format);
        }
        if (!finished && !path.empty()) std::remove(path.c_str());
    }

    OSErr Drain() {
        for (;;) {
            int err = FF().avcodec_receive_packet(video, packet);
            // Neither result is an error: the encoder wants another picture, or it has been
            // flushed and is empty.
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return noErr;
            if (err < 0) return codecErr;
            packet->stream_index = videoStream->index;
            // Encoder and stream may count time in different units, since the muxer can change the
            // stream's time base when the header is written.
            FF().av_packet_rescale_ts(packet, video->time_base, videoStream->time_base);
            err = FF().av_interleaved_write_frame(format, packet);
            if (err < 0) return ioErr;
        }
    }
};

DVStreamWriter::DVStreamWriter() = default;
DVStreamWriter::~DVStreamWriter() = default;

OSErr DVStreamWriter::Open(const std::string& path, int width, int height, bool ntsc, int sampleRate) {
    if (width != 720 || height != (ntsc ? 480 : 576) || !CarriesSampleRate(sampleRate))
        return paramErr;
    // Opening again destroys the previous state, which removes its file if that was not finished.
    fState = std::make_unique<State>();
    State& s = *fState;
    s.width = width, s.height = height, s.sampleRate = sampleRate;
    if (FF().avformat_alloc_output_context2(&s.format, nullptr, "dv", path.c_str()) < 0 || !s.format)
        return memFullErr;
    const AVCodec* codec = FF().avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
    if (!codec) return codecErr;
    s.video = FF().avcodec_alloc_context3(codec);
    s.frame = FF().av_frame_alloc();
    s.packet = FF().av_packet_alloc();
    if (!s.video || !s.frame || !s.packet) return memFullErr;
    s.video->width = width;
    s.video->height = height;
    // 525-line DV stores 4:1:1 chroma and 625-line DV 4:2:0, hence the scaler that converts the
    // 4:2:0 input.
    s.video->pix_fmt = ntsc ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV420P;
    s.video->time_base = ntsc ? AVRational{1001, 30000} : AVRational{1, 25};
    s.video->framerate = av_inv_q(s.video->time_base);
    s.video->sample_aspect_ratio = ntsc ? AVRational{10, 11} : AVRational{59, 54};
    s.video->thread_count = 0;
    if (FF().avcodec_open2(s.video, codec, nullptr) < 0) return codecErr;
    s.videoStream = FF().avformat_new_stream(s.format, nullptr);
    s.audioStream = FF().avformat_new_stream(s.format, nullptr);
    if (!s.videoStream || !s.audioStream) return memFullErr;
    FF().avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
    s.videoStream->time_base = s.video->time_base;
    AVCodecParameters* a = s.audioStream->codecpar;
    a->codec_type = AVMEDIA_TYPE_AUDIO;
    a->codec_id = AV_CODEC_ID_PCM_S16LE;
    a->sample_rate = sampleRate;
    FF().av_channel_layout_default(&a->ch_layout, 2);
    a->bits_per_coded_sample = 16;
    // Two channels of two bytes each.
    a->block_align = 4;
    s.audioStream->time_base = AVRational{1, sampleRate};
    if (FF().avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return ioErr;
    // Recorded only after the file has been opened, so an earlier failure does not delete a file
    // already at that path.
    s.path = path;
    if (FF().avformat_write_header(s.format, nullptr) < 0) return ioErr;
    s.headerWritten = true;
    s.frame->format = s.video->pix_fmt;
    s.frame->width = width;
    s.frame->height = height;
    if (FF().av_frame_get_buffer(s.frame, 0) < 0) return memFullErr;
    s.scaler = FF().sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, s.video->pix_fmt, SWS_POINT,
                                   nullptr, nullptr, nullptr);
    return s.scaler ? noErr : memFullErr;
}

OSErr DVStreamWriter::WritePicture(const UInt8* planes) {
    if (!fState || !fState->headerWritten) return paramErr;
    State& s = *fState;
    // The encoder may still hold a reference to the last picture's buffer; this gives the frame
    // its own before it is overwritten.
    if (FF().av_frame_make_writable(s.frame) < 0) return memFullErr;
    const int w = s.width, h = s.height;
    // The planes lie back to back. At 720 × 480 luma takes 345600 bytes, so the chroma planes
    // start at 345600 and 432000.
    const uint8_t* in[4] = {planes, planes + w * h, planes + w * h + w * h / 4, nullptr};
    const int inStride[4] = {w, w / 2, w / 2, 0};
    FF().sws_scale(s.scaler, in, inStride, 0, h, s.frame->data, s.frame->linesize);
    // Counts in units of the time base: at 1001/30000, picture 30 falls at 1.001 seconds.
    s.frame->pts = s.pictures++;
    if (FF().avcodec_send_frame(s.video, s.frame) < 0) return codecErr;
    return s.Drain();
}

OSErr DVStreamWriter::WriteSound(const UInt8* samples, long frames) {
    if (!fState || !fState->headerWritten) return paramErr;
    if (frames <= 0) return noErr;
    State& s = *fState;
    if (FF().av_new_packet(s.packet, int(frames * 4)) < 0) return memFullErr;
    // Swaps each big-endian sample into the little-endian order declared for the stream.
    for (long i = 0; i < frames * 2; ++i) {
        s.packet->data[i * 2] = samples[i * 2 + 1];
        s.packet->data[i * 2 + 1] = samples[i * 2];
    }
    s.packet->stream_index = s.audioStream->index;
    // The running count places each block where the previous one ended: after 48000 frames the
    // next is stamped 48000.
    s.packet->pts = s.packet->dts = s.soundFrames;
    s.packet->duration = frames;
    s.soundFrames += frames;
    // The muxer takes over the packet's data and leaves the packet blank, ready for reuse.
    return FF().av_interleaved_write_frame(s.format, s.packet) < 0 ? ioErr : noErr;
}

OSErr DVStreamWriter::Finish() {
    if (!fState || !fState->headerWritten) return paramErr;
    State& s = *fState;
    // A null picture tells the encoder to give up what it still holds; those packets must be
    // written before the trailer.
    if (FF().avcodec_send_frame(s.video, nullptr) < 0) return codecErr;
    if (OSErr err = s.Drain()) return err;
    if (FF().av_write_trailer(s.format) < 0) return ioErr;
    if (FF().avio_closep(&s.format->pb) < 0) return ioErr;
    // Set only after the close succeeded, so a late write error still removes the file.
    s.finished = true;
    return noErr;
}
