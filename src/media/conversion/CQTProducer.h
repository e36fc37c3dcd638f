// A producer of a movie's pictures or sound. The conversion and the queueing
// happen on the producer's own thread; the sound's export runs on the main
// thread in a request the producer waits for, the pictures are drawn on the
// producer's thread (see CQTYUVProducer::Produce).
#pragma once

#include "quicktime/Movies.h"
#include "src/media/pipeline/CMediaProducer.h"
#include "src/media/pipeline/MediaEncoderBufferType.h"

class TFSSpec;

class CQTProducer : public CMediaProducer {
public:
    ~CQTProducer() override;

    // The movie becomes the producer's; start, duration and step in the
    // movie's time units.
    virtual void SetMovie(Movie movie, long width, long height, SInt64 start, SInt64 duration, SInt64 step);
    void GetDuration(SInt64& duration, SInt64& step) const {
        duration = fDuration;
        step = fStep;
    }
    SInt64 GetMaxPosition() override { return fMaxPosition; }
    // Shortens the range to at most duration units.
    void LimitDuration(SInt64 duration) {
        if (duration > 0 && duration < fDuration) fDuration = duration;
    }
    void SetOutputType(MediaEncoderBufferType type) { fType = type; }

    // A new movie of the file, which the caller owns; a status is thrown.
    static Movie OpenMovie(const TFSSpec& spec);

protected:
    Movie fMovie = nullptr;
    SInt64 fStart = 0, fDuration = 0, fStep = 1;
    long fWidth = 0, fHeight = 0;
    MediaEncoderBufferType fType = kMediaBufferYUV420Wide;
    SInt64 fMaxPosition = 0;
};
