// A movie drawn into an offscreen world: the world and the movie box it
// draws into, the movie's time scale, and the frame at the movie's time drawn
// by MoviesTask when the movie is active. Frames are decoded in order, so a
// movie stepped forward frame by frame is decoded once; a step back or far
// ahead seeks. A movie may be drawn from any one thread at a time: each has a
// decoder, a scaler and a lock of its own.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "quicktime/Movies.h"

enum : long {
    hintsHighQuality = 1 << 8,
    hintsSingleField = 1 << 20,
};

void SetMovieGWorld(Movie movie, CGrafPtr port, GDHandle device);
void GetMovieBox(Movie movie, Rect* box);
void SetMovieBox(Movie movie, const Rect* box);
void SetMovieActive(Movie movie, Boolean active);
Boolean GetMovieActive(Movie movie);
void SetMoviePlayHints(Movie movie, long flags, long mask);
// Rescales the movie's and its tracks' durations to the new scale.
void SetMovieTimeScale(Movie movie, TimeScale scale);

// Inside the module: draws the frame at the movie's time (MoviesTask), and
// forgets the movie (DisposeMovie).
void DrawMovieFrame(Movie movie);
void ForgetMovieRendering(Movie movie);
