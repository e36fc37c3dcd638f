/*
 * Answers questions about a movie's pictures and size, and produces a frame as a PNG. Counts,
 * bounds and data size come from the movie's open FFmpeg format context, with StreamOf guarding
 * the way from a media to its stream. GetMoviePict instead works from the movie's path: it has the
 * frame decoded at a time in seconds and passes the pixels to EncodePNG.
 */
#include "quicktime/MovieFrames.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "quicktime/FFmpegLibraries.h"
#include "quicktime/FrameDecoder.h"
#include "quicktime/MovieRecords.h"

#include <cstring>
#include <memory>

namespace {

const FFmpegLibraries& FF() { return FFmpegLibraries::Calls(); }

// Null for a media without a stream, marked by a negative index, or with an index beyond the
// streams of the file. The result belongs to the format context and must not outlive it.
const AVStream* StreamOf(Media media) {
    if (!media || !media->movie || !media->movie->format || media->stream < 0) return nullptr;
    if (unsigned(media->stream) >= media->movie->format->nb_streams) return nullptr;
    return media->movie->format->streams[media->stream];
}

// The picture as a PNG image: the form pictures take in this platform.
Handle EncodePNG(const DecodedPicture& picture) {
    const AVCodec* codec = FF().avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec) return nullptr;
    AVCodecContext* context = FF().avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    context->width = picture.width;
    context->height = picture.height;
    context->pix_fmt = AV_PIX_FMT_RGB24;
    // FFmpeg wants a time base before an encoder is opened; for a single still picture its value
    // does not affect the pixels.
    context->time_base = AVRational{1, 25};
    Handle result = nullptr;
    AVFrame* frame = FF().av_frame_alloc();
    AVPacket* packet = FF().av_packet_alloc();
    // Each failure from here on falls through to the common release below with result still null.
    // The FFmpeg free calls accept a frame or packet that was never allocated.
    if (frame && packet && FF().avcodec_open2(context, codec, nullptr) >= 0) {
        frame->width = picture.width;
        frame->height = picture.height;
        frame->format = AV_PIX_FMT_RGB24;
        if (FF().av_frame_get_buffer(frame, 0) >= 0) {
            for (int y = 0; y < picture.height; ++y) {
                // Rows are found through linesize, since FFmpeg may pad them beyond 3 * width
                // bytes. A pixel of 0x00112233 is stored as the bytes 11, 22, 33 in hexadecimal.
                uint8_t* row = frame->data[0] + ptrdiff_t(y) * frame->linesize[0];
                for (int x = 0; x < picture.width; ++x) {
                    const UInt32 pixel = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
                    row[3 * x] = uint8_t(pixel >> 16);
                    row[3 * x + 1] = uint8_t(pixel >> 8);
                    row[3 * x + 2] = uint8_t(pixel);
                }
            }
            // The null frame tells the encoder that no more input comes, so it hands out the
            // packet it may still hold.
            if (FF().avcodec_send_frame(context, frame) >= 0 && FF().avcodec_send_frame(context, nullptr) >= 0 &&
                FF().avcodec_receive_packet(context, packet) >= 0) {
                result = NewHandle(Size(packet->size));
                // The bytes are copied because the packet's own buffer is released below; the
                // caller owns the handle.
                if (result) std::memcpy(*result, packet->data, size_t(packet->size));
            }
        }
    }
    FF().av_packet_free(&packet);
    FF().av_frame_free(&frame);
    FF().avcodec_free_context(&context);
    return result;
}

} // namespace

Boolean MediaHasCharacteristic(Media media, OSType characteristic) {
    if (!media) return false;
    switch (characteristic) {
    case VisualMediaCharacteristic:
    case kCharacteristicHasVideoFrameRate: return media->type == VideoMediaType;
    case AudioMediaCharacteristic: return media->type == SoundMediaType;
    default: return false;
    }
}

long GetMediaSampleCount(Media media) {
    const AVStream* stream = StreamOf(media);
    if (!stream) return 0;
    if (stream->nb_frames > 0) return long(stream->nb_frames);
    // Without a stored count, the length in seconds times the average rate is rounded to the
    // nearest frame: 6000 units at scale 600 with 30000/1001 frames per second give 299.7, hence
    // 300.
    if (media->type == VideoMediaType && stream->avg_frame_rate.den > 0 && media->timeScale > 0)
        return long(double(media->duration) / media->timeScale * stream->avg_frame_rate.num /
                    stream->avg_frame_rate.den + 0.5);
    return 0;
}

void GetMovieNaturalBoundsRect(Movie movie, Rect* naturalBounds) {
    *naturalBounds = Rect{0, 0, 0, 0};
    if (!movie) return;
    for (const TrackRecord& track : movie->tracks) {
        const AVStream* stream = StreamOf(const_cast<Media>(&track.media));
        // The first video track with a stream decides the bounds; without one the rectangle stays
        // empty.
        if (track.media.type != VideoMediaType || !stream) continue;
        *naturalBounds = Rect{0, 0, short(stream->codecpar->height), short(stream->codecpar->width)};
        return;
    }
}

OSErr GetMovieDataSize64(Movie movie, TimeValue, TimeValue, SInt64* dataSize) {
    if (!movie || !dataSize) return AnswerMovies(paramErr);
    *dataSize = 0;
    if (!movie->format || !movie->format->pb) return AnswerMovies(invalidMovie);
    *dataSize = FF().avio_size(movie->format->pb);
    // avio_size reports failure, such as an input of unknown length, as a negative number.
    return AnswerMovies(*dataSize >= 0 ? noErr : OSErr(ioErr));
}

TimeValue GetMoviePosterTime(Movie) { return 0; }

PicHandle GetMoviePict(Movie movie, TimeValue time) {
    if (!movie || movie->path.empty() || movie->timeScale <= 0) return AnswerMovies(invalidMovie), nullptr;
    if (time > movie->duration) time = TimeValue(movie->duration);
    DecodedPicture picture;
    // The division turns movie time into seconds: 300 at scale 600 asks for 0.5.
    if (!DecodeVideoFrameAt(movie->path, double(time) / movie->timeScale, picture)) return AnswerMovies(noVideoTrackInMovieErr), nullptr;
    Handle png = EncodePNG(picture);
    AnswerMovies(png ? noErr : OSErr(memFullErr));
    // The handle holds PNG bytes, not a QuickDraw picture record; the cast only fits the return
    // type.
    return reinterpret_cast<PicHandle>(png);
}
