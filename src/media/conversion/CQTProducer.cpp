/*
 * Keeps the movie and the range that the picture and sound producers work through, and disposes of
 * the movie when another replaces it or the producer is destroyed.
 */
#include "src/media/conversion/CQTProducer.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"

CQTProducer::~CQTProducer() {
    if (fMovie) DisposeMovie(fMovie);
}

void CQTProducer::SetMovie(Movie movie, long width, long height, SInt64 start, SInt64 duration, SInt64 step) {
    if (fMovie && fMovie != movie) DisposeMovie(fMovie);
    fMovie = movie;
    fWidth = width;
    fHeight = height;
    fStart = start;
    fDuration = duration;
    // Kept at 1 or more because CQTYUVProducer divides the duration by it.
    fStep = step > 0 ? step : 1;
}

Movie CQTProducer::OpenMovie(const TFSSpec& spec) {
    if (OSErr err = EnterMovies()) LException::Throw(err);
    const FSSpec file = spec.GetFSSpec();
    short resRefNum = 0;
    if (OSErr err = OpenMovieFile(&file, &resRefNum, 1)) LException::Throw(err);
    Movie movie = nullptr;
    const OSErr err = NewMovieFromFile(&movie, resRefNum, nullptr, nullptr, 1, nullptr);
    // Closed before err is looked at, so a failure does not leave the file open.
    CloseMovieFile(resRefNum);
    if (err != noErr) {
        if (movie) DisposeMovie(movie);
        LException::Throw(err);
    }
    return movie;
}
