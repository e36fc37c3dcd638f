/*
 * Draws the picture at a movie's current time into a 32-bit offscreen world, with one renderer for
 * each movie in a map keyed by the movie's address. The setters only record state and, where the
 * picture must be redrawn, reset the time last drawn. DrawMovieFrame opens the file on first need,
 * moves the decoder to the wanted time and scales the frame into the box. The map's lock is
 * released before a renderer's lock is taken, so the two are not held together.
 * ForgetMovieRendering must run before a movie's address can be reused, or a new movie would find
 * the old decoder.
 */
#include "quicktime/MovieRendering.h"

#include "quicktime/FFmpegLibraries.h"
#include "quicktime/MovieFrames.h"
#include "quicktime/MovieRecords.h"
#include "quicktime/MoviesTask.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

const FFmpegLibraries& FF() {
    return FFmpegLibraries::Calls();
}

// A movie's decoder and scaler. Each renderer has a lock of its own, so that
// a movie decoding on one thread never holds up the drawing of another movie
// on another thread.
struct Renderer {
    std::mutex lock;
    CGrafPtr world = nullptr;
    // In the coordinates of the world's bounds, and valid only while boxSet is true; without it
    // Draw fills the whole world.
    Rect box{};
    bool boxSet = false;
    bool active = false;
    long hints = 0;
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    int stream = -1;
    // failed is final: a file that could not be opened is not tried again. ended is cleared by a
    // seek.
    bool failed = false, ended = false;
    AVFrame* current = nullptr; // the frame on show
    AVFrame* ahead = nullptr;   // the next one, decoded early
    // Needed beside the pointers because both frames stay allocated while they are empty.
    bool haveCurrent = false, haveAhead = false;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* scaled = nullptr; // the scaler's output, copied into the world
    // The width, height and pixel format, and then the target size, that the present scaler was
    // built for.
    int scalerFrom[3] = {};
    int scalerTo[2] = {};
    // The movie time of the last drawing, in seconds; -1 forces the next call to draw.
    double drawnTime = -1;

    // Open may have stopped at any step, so each pointer is tested before it is freed.
    ~Renderer() {
        if (scaler) FF().sws_freeContext(scaler);
        if (scaled) FF().av_frame_free(&scaled);
        if (current) FF().av_frame_free(&current);
        if (ahead) FF().av_frame_free(&ahead);
        if (packet) FF().av_packet_free(&packet);
        if (decoder) FF().avcodec_free_context(&decoder);
        if (format) FF().avformat_close_input(&format);
    }
};

// Guards the map only; a renderer taken from it stays alive while in use.
std::mutex sLock;
std::map<Movie, std::shared_ptr<Renderer>> sRenderers;

// Makes the renderer on first mention, so even a getter adds an entry to the map.
std::shared_ptr<Renderer> Of(Movie movie) {
    std::lock_guard guard(sLock);
    auto& slot = sRenderers[movie];
    if (!slot) slot = std::make_shared<Renderer>();
    return slot;
}

// On failure, what has been allocated so far stays in the renderer for its destructor to free.
bool Open(Renderer& r, const std::string& path) {
    if (FF().avformat_open_input(&r.format, path.c_str(), nullptr, nullptr) < 0) return false;
    if (FF().avformat_find_stream_info(r.format, nullptr) < 0) return false;
    r.stream = FF().av_find_best_stream(r.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (r.stream < 0) return false;
    const AVCodecParameters* parameters = r.format->streams[r.stream]->codecpar;
    const AVCodec* codec = FF().avcodec_find_decoder(parameters->codec_id);
    if (!codec) return false;
    r.decoder = FF().avcodec_alloc_context3(codec);
    if (!r.decoder || FF().avcodec_parameters_to_context(r.decoder, parameters) < 0) return false;
    // 0 lets FFmpeg choose the number of decoding threads.
    r.decoder->thread_count = 0;
    if (FF().avcodec_open2(r.decoder, codec, nullptr) < 0) return false;
    r.current = FF().av_frame_alloc();
    r.ahead = FF().av_frame_alloc();
    r.packet = FF().av_packet_alloc();
    return r.current && r.ahead && r.packet;
}

// Counts from the stream's start: a timestamp of 1500 with a start of 500 and a base of 1/1000 is
// 1.0 second. A frame without a timestamp counts as time 0.
double SecondsOf(const Renderer& r, const AVFrame* frame) {
    const AVStream* s = r.format->streams[r.stream];
    SInt64 pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = frame->pts;
    if (pts == AV_NOPTS_VALUE) return 0;
    if (s->start_time != AV_NOPTS_VALUE) pts -= s->start_time;
    return double(pts) * s->time_base.num / s->time_base.den;
}

// The next decoded frame into ahead; false at the end.
bool DecodeAhead(Renderer& r) {
    for (;;) {
        int err = FF().avcodec_receive_frame(r.decoder, r.ahead);
        if (err == 0) return r.haveAhead = true;
        // EAGAIN only asks for more packets. The end of the stream and a real error both stop
        // decoding until the next seek.
        if (err != AVERROR(EAGAIN)) return r.ended = true, false;
        err = FF().av_read_frame(r.format, r.packet);
        if (err < 0) {
            // A null packet makes the decoder give out the frames it still holds back. The loop
            // then goes on receiving them until the decoder reports its end.
            FF().avcodec_send_packet(r.decoder, nullptr);
            continue;
        }
        if (r.packet->stream_index == r.stream) FF().avcodec_send_packet(r.decoder, r.packet);
        FF().av_packet_unref(r.packet);
    }
}

// The inverse of SecondsOf. The seek lands on a key frame at or before the target, and Advance
// decodes from there up to the wanted frame.
void SeekTo(Renderer& r, double seconds) {
    const AVStream* s = r.format->streams[r.stream];
    SInt64 target = SInt64(seconds * s->time_base.den / s->time_base.num);
    if (s->start_time != AV_NOPTS_VALUE) target += s->start_time;
    FF().av_seek_frame(r.format, r.stream, target, AVSEEK_FLAG_BACKWARD);
    // Drops frames from the old position and lets a decoder that was already drained take packets
    // again.
    FF().avcodec_flush_buffers(r.decoder);
    FF().av_frame_unref(r.current);
    FF().av_frame_unref(r.ahead);
    r.haveCurrent = r.haveAhead = r.ended = false;
}

// Makes current the last frame whose time is at or before seconds (the
// first frame when none is).
void Advance(Renderer& r, double seconds) {
    // The slack absorbs the rounding of movie times to whole ticks. A frame at 1001/30000 =
    // 0.033367 s counts as reached at tick 20 of 600, 0.033333 s; without it the previous frame
    // would stay on show.
    constexpr double kSlack = 0.0005, kFarAhead = 3.0;
    // A step from 10 to 12 seconds decodes every frame between, one from 10 to 14 seeks. Before
    // the first frame there is nothing to compare with, so decoding starts at the beginning of the
    // file.
    if (r.haveCurrent && (SecondsOf(r, r.current) > seconds + kSlack || seconds - SecondsOf(r, r.current) > kFarAhead))
        SeekTo(r, seconds);
    for (;;) {
        if (!r.haveAhead && !r.ended) DecodeAhead(r);
        // At the end of the stream the last frame stays current.
        if (!r.haveAhead) return;
        if (r.haveCurrent && SecondsOf(r, r.ahead) > seconds + kSlack) return;
        // Swapping the pointers avoids copying a picture. The old frame, now in ahead, must be
        // emptied before the decoder fills it again.
        std::swap(r.current, r.ahead);
        FF().av_frame_unref(r.ahead);
        r.haveCurrent = true;
        r.haveAhead = false;
    }
}

// A scaler that splits each picture into bands scaled on as many threads as
// there are cores: the picture of a large movie scaled down to a disc's size
// is the longest step of drawing it.
SwsContext* NewScaler(const AVFrame* from, int width, int height) {
    // Options can be set only between allocating and initialising the context. 0 threads means as
    // many as FFmpeg finds fit.
    SwsContext* scaler = FF().sws_alloc_context();
    if (!scaler) return nullptr;
    const std::pair<const char*, int64_t> options[] = {{"srcw", from->width},
                                                       {"srch", from->height},
                                                       {"src_format", from->format},
                                                       {"dstw", width},
                                                       {"dsth", height},
                                                       {"dst_format", AV_PIX_FMT_RGB32},
                                                       {"sws_flags", SWS_BICUBIC},
                                                       {"threads", 0}};
    bool set = true;
    for (const auto& [name, value] : options)
        set = set && FF().av_opt_set_int(scaler, name, value, 0) >= 0;
    if (!set || FF().sws_init_context(scaler, nullptr, nullptr) < 0) {
        FF().sws_freeContext(scaler);
        return nullptr;
    }
    return scaler;
}

// Building a scaler is costly, so it is kept until the source's size or format or the target's
// size changes.
bool PrepareScaler(Renderer& r, const AVFrame* f, int width, int height) {
    if (r.scaler && r.scalerFrom[0] == f->width && r.scalerFrom[1] == f->height &&
        r.scalerFrom[2] == f->format && r.scalerTo[0] == width && r.scalerTo[1] == height)
        return true;
    if (r.scaler) FF().sws_freeContext(r.scaler);
    if (r.scaled) FF().av_frame_free(&r.scaled);
    r.scaler = NewScaler(f, width, height);
    r.scaled = FF().av_frame_alloc();
    r.scalerFrom[0] = f->width, r.scalerFrom[1] = f->height, r.scalerFrom[2] = f->format;
    r.scalerTo[0] = width, r.scalerTo[1] = height;
    if (!r.scaler || !r.scaled) return false;
    // av_frame_get_buffer works out its allocation from these three fields, so they come first.
    r.scaled->width = width;
    r.scaled->height = height;
    r.scaled->format = AV_PIX_FMT_RGB32;
    return FF().av_frame_get_buffer(r.scaled, 0) >= 0;
}

void Draw(Renderer& r) {
    PixMapHandle pixels = GetGWorldPixMap(r.world);
    if (!pixels || GetPixDepth(pixels) != 32) return;
    Rect bounds;
    GetPixBounds(pixels, &bounds);
    Rect box = r.boxSet ? r.box : bounds;
    Rect area;
    if (!SectRect(&box, &bounds, &area)) return;
    const int width = box.right - box.left, height = box.bottom - box.top;
    // The box must lie wholly inside the world; it is not clipped. In a world 640 wide, a box 700
    // wide draws nothing.
    if (width <= 0 || height <= 0 || area.left != box.left || area.top != box.top || area.right != box.right ||
        area.bottom != box.bottom)
        return;
    const AVFrame* f = r.current;
    if (!PrepareScaler(r, f, width, height)) return;
    if (FF().av_frame_make_writable(r.scaled) < 0 || FF().sws_scale_frame(r.scaler, r.scaled, f) < 0) return;
    const long rowBytes = GetPixRowBytes(pixels);
    // The box is measured from the world's own corner: with bounds starting at (10, 10) and a box
    // at (20, 20), writing begins 10 rows down and 40 bytes in.
    auto* base = reinterpret_cast<uint8_t*>(GetPixBaseAddr(pixels)) + (box.top - bounds.top) * rowBytes +
                 (box.left - bounds.left) * 4;
    // Copied row by row, since the world's rows and the scaler's may be padded to different
    // lengths.
    for (int y = 0; y < height; ++y)
        std::memcpy(base + y * rowBytes, r.scaled->data[0] + ptrdiff_t(y) * r.scaled->linesize[0],
                    size_t(width) * 4);
}

} // namespace

// The world is borrowed, not owned: the renderer does not dispose of it, so it must outlive its
// use here.
void SetMovieGWorld(Movie movie, CGrafPtr port, GDHandle) {
    if (!movie) return;
    auto r = Of(movie);
    std::lock_guard guard(r->lock);
    r->world = port;
    r->drawnTime = -1;
}

void GetMovieBox(Movie movie, Rect* box) {
    if (!movie || !box) return;
    auto r = Of(movie);
    {
        std::lock_guard guard(r->lock);
        if (r->boxSet) {
            *box = r->box;
            return;
        }
    }
    // Asked for only after the renderer's lock has been released.
    Rect natural;
    GetMovieNaturalBoundsRect(movie, &natural);
    *box = natural;
}

void SetMovieBox(Movie movie, const Rect* box) {
    if (!movie || !box) return;
    auto r = Of(movie);
    std::lock_guard guard(r->lock);
    r->box = *box;
    r->boxSet = true;
    r->drawnTime = -1;
}

void SetMovieActive(Movie movie, Boolean active) {
    if (!movie) return;
    auto r = Of(movie);
    std::lock_guard guard(r->lock);
    r->active = active;
}

Boolean GetMovieActive(Movie movie) {
    if (!movie) return false;
    auto r = Of(movie);
    std::lock_guard guard(r->lock);
    return r->active;
}

void SetMoviePlayHints(Movie movie, long flags, long mask) {
    if (!movie) return;
    auto r = Of(movie);
    std::lock_guard guard(r->lock);
    // Only the bits in mask change: with a mask of 0x100 and flags of 0, bit 8 is cleared and the
    // others stay.
    r->hints = (r->hints & ~mask) | (flags & mask);
}
void SetMovieTimeScale(Movie movie, TimeScale scale) {
    if (!movie || scale <= 0 || movie->timeScale <= 0) return;
    // The current time has to be read in the old scale and set again in the new one, or the movie
    // would jump: tick 300 of 600 is half a second, but tick 300 of 30 is ten seconds.
    const TimeValue now = GetMovieTime(movie, nullptr);
    const TimeScale old = movie->timeScale;
    auto rescale = [&](TimeValue64 value) { return TimeValue64(std::llround(double(value) * scale / old)); };
    movie->duration = rescale(movie->duration);
    // The media keep their durations, which are counted in scales of their own.
    for (TrackRecord& track : movie->tracks)
        track.duration = rescale(track.duration);
    movie->timeScale = scale;
    SetMovieTimeValue(movie, TimeValue(rescale(now)));
}

void DrawMovieFrame(Movie movie) {
    if (!movie) return;
    std::shared_ptr<Renderer> found;
    {
        std::lock_guard guard(sLock);
        // Looks up without adding, so a movie that was given no world or box costs nothing here.
        auto at = sRenderers.find(movie);
        if (at == sRenderers.end()) return;
        found = at->second;
    }
    Renderer& r = *found;
    std::lock_guard guard(r.lock);
    if (!r.active || !r.world || r.failed) return;
    const TimeScale scale = movie->timeScale;
    if (scale <= 0) return;
    const double seconds = double(GetMovieTime(movie, nullptr)) / scale;
    // Exact comparison works because the same tick and scale give the same double. Repeated calls
    // while the time stands still cost no decoding.
    if (seconds == r.drawnTime) return;
    if (!r.format && !Open(r, movie->path)) {
        r.failed = true;
        return;
    }
    Advance(r, seconds);
    if (!r.haveCurrent) return;
    Draw(r);
    r.drawnTime = seconds;
}

void ForgetMovieRendering(Movie movie) {
    // Declared before the guard, so it is destroyed after the guard lets go: closing a decoder
    // does not hold up the map. A drawing in progress keeps its own reference, and the renderer
    // then lives until that ends.
    std::shared_ptr<Renderer> gone;
    std::lock_guard guard(sLock);
    auto at = sRenderers.find(movie);
    if (at == sRenderers.end()) return;
    gone = std::move(at->second);
    sRenderers.erase(at);
}
