// Time for movies that play: a started movie's time runs with the clock
// seam at its rate, and only moves when MoviesTask services it, as a movie
// of the original platform only moves while it is given time. A movie
// stops by itself at its end and is then done.
#pragma once

#include "quicktime/Movies.h"

// Services one movie, or with null every movie that plays; maxMilliSecToUse
// is accepted and not needed (servicing only moves times).
void MoviesTask(Movie movie, long maxMilliSecToUse);

// Plays from the current time at rate 1.0 (from the start when the movie is
// done).
void StartMovie(Movie movie);
void StopMovie(Movie movie);
// 0 stops; a negative rate plays backwards towards the start.
void SetMovieRate(Movie movie, Fixed rate);
Fixed GetMovieRate(Movie movie);
// The current time in the movie's time scale; with a record, also there.
TimeValue GetMovieTime(Movie movie, TimeRecord* now);
void SetMovieTimeValue(Movie movie, TimeValue newTime);
// Whether a playing movie reached its end (or its start, backwards).
Boolean IsMovieDone(Movie movie);

// How many movies play now.
long PlayingMovieCount();
// The movie is going away: it stops and is forgotten.
void ForgetMoviePlayback(Movie movie);
