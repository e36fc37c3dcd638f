// The sound of the movie that a movie view plays: the movie's first sound
// track decoded a short span at a time ahead of the picture and queued on a
// sound channel of the default output. It has a movie of its own, so that
// decoding sound never disturbs the pictures' decoding.
#pragma once

#include "quicktime/Components.h"
#include "quicktime/Movies.h"
#include "sound/Sound.h"

#include <atomic>
#include <deque>
#include <memory>

class TMovieViewSound {
public:
    static constexpr long kRate = 48000;
    // The span decoded at a time, and how many may wait on the channel.
    static constexpr TimeValue kSpan = kRate / 10;
    static constexpr long kMostQueued = 5;

    // Without a sound track, or when the file cannot be read, it stays silent.
    explicit TMovieViewSound(const FSSpec& file);
    ~TMovieViewSound();
    TMovieViewSound(const TMovieViewSound&) = delete;
    TMovieViewSound& operator=(const TMovieViewSound&) = delete;

    bool HasSound() const { return fExporter != nullptr; }
    // Sound from the time on (90 kHz); what was queued before is dropped.
    void Start(SInt64 time90000);
    void Stop();
    // Queues the next spans while fewer than kMostQueued wait.
    void Feed();

private:
    static void CallBack(SndChannelPtr channel, SndCommand* command);
    void ReleasePlayed();
    bool QueueSpan();

    Movie fMovie = nullptr;
    ComponentInstance fExporter = nullptr;
    Handle fDescription = nullptr;
    SndChannelPtr fChannel = nullptr;
    // A decoded span and the header the channel plays it by.
    struct Span {
        ~Span();
        Handle resource = nullptr;
        ExtSoundHeader header{};
    };
    std::deque<std::unique_ptr<Span>> fQueued;
    std::atomic<long> fPlayed{0};
    long fSent = 0;
    TimeValue fNext = 0;
    TimeValue fDuration = 0;
    bool fRunning = false;
};
