// What movies offer about their pictures: media characteristics, sample
// counts, the natural bounds, the data size, the poster time, and the frame
// picture at a movie time.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "quicktime/Movies.h"

// Media characteristics: visual, audible, frame-rate.
inline constexpr OSType VisualMediaCharacteristic = 'eyes';
inline constexpr OSType AudioMediaCharacteristic = 'ears';
inline constexpr OSType kCharacteristicHasVideoFrameRate = 'vfrr';
inline constexpr OSType kCharacteristicIsAnMpegTrack = 'mpeg';

Boolean MediaHasCharacteristic(Media media, OSType characteristic);
// Frames of a video media, sound packets of a sound media.
long GetMediaSampleCount(Media media);
// The pictures' size at the origin: (0, 0, height, width).
void GetMovieNaturalBoundsRect(Movie movie, Rect* naturalBounds);
// The bytes of the movie's media over the time range: the file's length for
// the whole movie.
OSErr GetMovieDataSize64(Movie movie, TimeValue startTime, TimeValue duration, SInt64* dataSize);
TimeValue GetMoviePosterTime(Movie movie);
// The picture of the first video track at the movie time (a time beyond the
// end gives the last frame); null without video. DrawPicture draws it,
// DisposeHandle frees it.
PicHandle GetMoviePict(Movie movie, TimeValue time);
