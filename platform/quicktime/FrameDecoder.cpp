/*
 * Extracts a single picture from a movie file at a given time, and scales frames or raw 4:2:0
 * planes to 32-bit ARGB. DecodeVideoFrameAt seeks to a point before the wanted time and decodes
 * forward, passing each frame to KeepFrame, which converts it with ScaleFrameToARGB and decides
 * whether to stop. Each scaling call creates and frees its own scaler, so none is kept between
 * calls.
 */
#include "quicktime/FrameDecoder.h"

#include "quicktime/FFmpegLibraries.h"
#include "quicktime/FFmpegPointers.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <memory>

namespace {

const FFmpegLibraries& FF() { return FFmpegLibraries::Calls(); }


// Decoding ends by itself: a file has finitely many packets, and each frame
// handed out ends the wait for the next.
bool KeepFrame(AVFrame* frame, int64_t target, DecodedPicture& picture, bool& done) {
    const int64_t pts = frame->best_effort_timestamp;
    // Earlier frames are kept too, each replacing the last. With target 300 and frames at 200, 290
    // and 310, decoding stops at 310; if the file ended after 290, that picture would remain. A
    // frame without a timestamp, or a missing target, ends the search at once.
    const bool enough = pts == AV_NOPTS_VALUE || target == AV_NOPTS_VALUE || pts >= target;
    picture.width = frame->width;
    picture.height = frame->height;
    picture.pixels.assign(size_t(frame->width) * size_t(frame->height), 0);
    if (!ScaleFrameToARGB(frame, frame->width, frame->height, picture.pixels.data(), long(frame->width) * 4))
        return false;
    // Reached only after a successful conversion, so a frame that fails lets the next one be
    // tried.
    done = enough;
    return true;
}

} // namespace

bool ScaleFrameToARGB(const AVFrame* frame, int width, int height, UInt32* pixels, long rowBytes) {
    if (!frame || frame->width <= 0 || frame->height <= 0 || width <= 0 || height <= 0) return false;
    // AV_PIX_FMT_RGB32 is defined in the host's byte order, so each UInt32 holds alpha in its top
    // byte and blue in its lowest.
    SwsContext* scaler = FF().sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                             AV_PIX_FMT_RGB32, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                             nullptr, nullptr, nullptr);
    if (!scaler) return false;
    uint8_t* out[4] = {reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
    const int outStride[4] = {int(rowBytes), 0, 0, 0};
    FF().sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, out, outStride);
    FF().sws_freeContext(scaler);
    return true;
}

bool ScaleYUV420ToARGB(const UInt8* const planes[3], const int rowBytes[3], int width, int height, int outWidth,
                       int outHeight, UInt32* pixels, long outRowBytes) {
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) return false;
    SwsContext* scaler = FF().sws_getContext(width, height, AV_PIX_FMT_YUV420P, outWidth, outHeight, AV_PIX_FMT_RGB32,
                                             SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                                             nullptr);
    if (!scaler) return false;
    const uint8_t* in[4] = {planes[0], planes[1], planes[2], nullptr};
    const int inStride[4] = {rowBytes[0], rowBytes[1], rowBytes[2], 0};
    uint8_t* out[4] = {reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
    const int outStride[4] = {int(outRowBytes), 0, 0, 0};
    FF().sws_scale(scaler, in, inStride, 0, height, out, outStride);
    FF().sws_freeContext(scaler);
    return true;
}

bool DecodeVideoFrameAt(const std::string& path, double time, DecodedPicture& picture) {
    AVFormatContext* opened = nullptr;
    if (FF().avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return false;
    // From here each early return closes the file; a failed open has already freed its context.
    AVFormatContextPtr format(opened);
    if (FF().avformat_find_stream_info(format.get(), nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    const int index = FF().av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return false;
    AVStream* stream = format->streams[index];
    AVCodecContextPtr decoder(FF().avcodec_alloc_context3(codec));
    if (!decoder || FF().avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) return false;
    if (FF().avcodec_open2(decoder.get(), codec, nullptr) < 0) return false;
    // Some files do not start at zero, so the requested time counts from the file's own start.
    const int64_t start = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
    const int64_t wanted = start + int64_t(time * AV_TIME_BASE);
    // Stays unset for a time of zero or less, which makes KeepFrame accept the first frame.
    int64_t target = AV_NOPTS_VALUE;
    if (time > 0) {
        // Converts microseconds to stream ticks: 2 seconds at a time base of 1/600 gives 2000000 ×
        // 600 / 1000000 = 1200.
        target = FF().av_rescale_rnd(wanted, stream->time_base.den, int64_t(stream->time_base.num) * AV_TIME_BASE,
                                     AV_ROUND_NEAR_INF);
        // Lands on a keyframe at or before the target, since later frames cannot be decoded
        // without it. If that fails, reading goes back to the beginning.
        if (FF().av_seek_frame(format.get(), index, target, AVSEEK_FLAG_BACKWARD) < 0)
            FF().av_seek_frame(format.get(), -1, 0, AVSEEK_FLAG_BACKWARD);
    }
    AVPacketPtr packet(FF().av_packet_alloc());
    AVFramePtr frame(FF().av_frame_alloc());
    bool done = false, any = false, draining = false;
    while (!done) {
        if (!draining) {
            const int read = FF().av_read_frame(format.get(), packet.get());
            if (read < 0) {
                draining = true;
                // An empty packet makes the decoder release the frames it held back for
                // reordering.
                FF().avcodec_send_packet(decoder.get(), nullptr);
            } else {
                if (packet->stream_index == index) FF().avcodec_send_packet(decoder.get(), packet.get());
                // Packets of other streams need this too, or their data would leak.
                FF().av_packet_unref(packet.get());
            }
        }
        for (;;) {
            const int got = FF().avcodec_receive_frame(decoder.get(), frame.get());
            // Before draining this leads to the next packet; while draining nothing more can come,
            // so it ends the outer loop.
            if (got < 0) {
                if (draining) done = true;
                break;
            }
            // KeepFrame stands left of the || so that it runs for each frame, even once a picture
            // has been kept.
            any = KeepFrame(frame.get(), target, picture, done) || any;
            FF().av_frame_unref(frame.get());
            if (done) break;
        }
    }
    return any;
}
