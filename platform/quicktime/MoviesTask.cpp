/*
 * Keeps a position and rate for each movie and moves the position by elapsed clock time when the
 * movie is serviced. SetMovieRate stamps the moment a rate begins; MoviesTask adds the time since
 * the last stamp, scaled by the rate, and stops the movie at either end. Positions are kept in
 * nanoseconds and converted to the movie's time scale only when read or set. The calls share one
 * table, keyed by movie address and guarded by one mutex, so a movie must be forgotten before it
 * is deleted.
 */
#include "quicktime/MoviesTask.h"

#include "base/Clock.h"
#include "base/FixMath.h"
#include "quicktime/MovieRendering.h"

#include <map>
#include <mutex>

namespace {

struct Playback {
    // Current time in the movie's scale, kept in nanoseconds of movie time
    // so that short services add up without rounding loss.
    std::int64_t movieNanos = 0;
    // 16.16 fixed point: 0x10000 is normal speed, 0x8000 half speed, and 0 means stopped.
    Fixed rate = 0;
    // Monotonic clock reading; it has meaning only while rate is not 0.
    std::int64_t lastService = 0;
};

struct Playbacks {
    std::mutex mutex;
    std::map<Movie, Playback> movies;
};

Playbacks& Shared() {
    // Built on first use, which the language makes safe between threads.
    static Playbacks shared;
    return shared;
}

constexpr std::int64_t kNanosPerSecond = 1000000000;

std::int64_t EndNanos(Movie movie) {
    const TimeScale scale = GetMovieTimeScale(movie);
    if (scale <= 0) return 0;
    // Widened to 64 bits before multiplying, so the product cannot overflow. A duration of 1800 at
    // scale 600 gives 3,000,000,000, or three seconds.
    return std::int64_t(GetMovieDuration(movie)) * kNanosPerSecond / scale;
}

// Moves a playing movie by the time since its last service; at either end
// it stops there.
void Service(Movie movie, Playback& playback, std::int64_t now) {
    if (playback.rate == 0) return;
    const std::int64_t elapsed = now - playback.lastService;
    playback.lastService = now;
    // 20 ms at half speed is 20,000,000 * 32768 / 65536, so the position moves by 10,000,000.
    playback.movieNanos += elapsed * std::int64_t(playback.rate) / 65536;
    const std::int64_t end = EndNanos(movie);
    if (playback.movieNanos >= end) {
        playback.movieNanos = end;
        playback.rate = 0;
    } else if (playback.movieNanos <= 0) {
        playback.movieNanos = 0;
        playback.rate = 0;
    }
}

// Adds a stopped entry at time 0 for a movie not seen before. The caller must hold the mutex;
// functions that only read use find instead, so that asking does not add entries.
Playback& Of(Movie movie) {
    return Shared().movies[movie];
}

} // namespace

void MoviesTask(Movie movie, long) {
    if (movie) {
        {
            // The lock ends before drawing: the mutex is not recursive, so drawing code that asked
            // for the movie time under it would lock up.
            std::lock_guard<std::mutex> lock(Shared().mutex);
            auto found = Shared().movies.find(movie);
            if (found != Shared().movies.end()) Service(movie, found->second, CurrentClock().MonotonicNanos());
        }
        // A movie attached to a world draws its frame there.
        DrawMovieFrame(movie);
        return;
    }
    std::lock_guard<std::mutex> lock(Shared().mutex);
    // One clock reading serves all movies, so they advance to the same moment.
    const std::int64_t now = CurrentClock().MonotonicNanos();
    for (auto& [each, playback] : Shared().movies)
        Service(each, playback, now);
}

void SetMovieRate(Movie movie, Fixed rate) {
    if (!movie) return;
    std::lock_guard<std::mutex> lock(Shared().mutex);
    Playback& playback = Of(movie);
    playback.rate = rate;
    // Stamped afresh so that time spent stopped is not counted as playing at the next service.
    playback.lastService = CurrentClock().MonotonicNanos();
}

void StartMovie(Movie movie) {
    if (!movie) return;
    {
        // Released before SetMovieRate, which takes the same mutex.
        std::lock_guard<std::mutex> lock(Shared().mutex);
        Playback& playback = Of(movie);
        if (playback.movieNanos >= EndNanos(movie)) playback.movieNanos = 0;
    }
    SetMovieRate(movie, fixed1);
}

void StopMovie(Movie movie) {
    // The position is kept, so StartMovie goes on from here.
    SetMovieRate(movie, 0);
}

Fixed GetMovieRate(Movie movie) {
    if (!movie) return 0;
    std::lock_guard<std::mutex> lock(Shared().mutex);
    auto found = Shared().movies.find(movie);
    return found == Shared().movies.end() ? 0 : found->second.rate;
}

TimeValue GetMovieTime(Movie movie, TimeRecord* now) {
    if (!movie) return 0;
    const TimeScale scale = GetMovieTimeScale(movie);
    std::int64_t nanos = 0;
    {
        std::lock_guard<std::mutex> lock(Shared().mutex);
        auto found = Shared().movies.find(movie);
        if (found != Shared().movies.end()) nanos = found->second.movieNanos;
    }
    // 1,500,000,000 ns at scale 600 gives 900; fractions of a unit are dropped.
    const TimeValue value = TimeValue(nanos * scale / kNanosPerSecond);
    if (now) *now = TimeRecord{value, scale, nullptr};
    return value;
}

void SetMovieTimeValue(Movie movie, TimeValue newTime) {
    if (!movie) return;
    const TimeScale scale = GetMovieTimeScale(movie);
    // Without a usable scale the time cannot be converted, and the position stays as it was.
    if (scale <= 0) return;
    std::lock_guard<std::mutex> lock(Shared().mutex);
    Playback& playback = Of(movie);
    playback.movieNanos = std::int64_t(newTime) * kNanosPerSecond / scale;
    const std::int64_t end = EndNanos(movie);
    // Times outside the movie are pulled to its nearest end. The rate is not touched, so a playing
    // movie carries on from the new place.
    if (playback.movieNanos > end) playback.movieNanos = end;
    if (playback.movieNanos < 0) playback.movieNanos = 0;
}

Boolean IsMovieDone(Movie movie) {
    if (!movie) return true;
    std::lock_guard<std::mutex> lock(Shared().mutex);
    auto found = Shared().movies.find(movie);
    if (found == Shared().movies.end()) return false;
    const Playback& playback = found->second;
    if (playback.rate < 0) return playback.movieNanos <= 0;
    return playback.movieNanos >= EndNanos(movie);
}

long PlayingMovieCount() {
    std::lock_guard<std::mutex> lock(Shared().mutex);
    long count = 0;
    // A movie that ran to its end still counts until a service notices it and sets its rate to 0.
    for (const auto& entry : Shared().movies)
        if (entry.second.rate != 0) ++count;
    return count;
}

void ForgetMoviePlayback(Movie movie) {
    std::lock_guard<std::mutex> lock(Shared().mutex);
    // Does nothing for a movie that never had an entry.
    Shared().movies.erase(movie);
}
