// Movies as far as sound conversion needs them: open a media file, list its
// tracks by media type, and export its sound to an AIFF file of the format the
// exporter was given, reporting progress to the movie's progress procedure.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"
#include "quicktime/Components.h"

struct MovieRecord;
using Movie = MovieRecord*;
struct TrackRecord;
using Track = TrackRecord*;
struct MediaRecord;
using Media = MediaRecord*;

inline constexpr OSType SoundMediaType = 'soun';
inline constexpr OSType VideoMediaType = 'vide';

enum : OSErr {
    invalidMovie = -2010,
    invalidTrack = -2009,
    progressProcAborted = -2019,
    movieToolboxUninitialized = -2020,
    cantCreateSingleForkFile = -2022,
    noSoundTrackInMovieErr = -2041,
};

// Progress messages and the operation they report.
enum : short { movieProgressOpen = 0, movieProgressUpdatePercent = 1, movieProgressClose = 2 };
enum : short { progressOpExportMovie = 8 };

// percentDone is a fraction in 16.16 fixed point (0x10000 is all done). A
// procedure that answers userCanceledErr (-128) stops the export, which then
// fails with progressProcAborted.
using MovieProgressProcPtr = OSErr (*)(Movie movie, short message, short whatOperation, Fixed percentDone,
                                       long refcon);

// The movie libraries are always present here; the first call registers
// the movie components.
OSErr EnterMovies();
OSErr GetMoviesError();

OSErr OpenMovieFile(const FSSpec* fileSpec, short* resRefNum, SInt8 permission);
OSErr CloseMovieFile(short resRefNum);
OSErr NewMovieFromFile(Movie* movie, short resRefNum, short* resId, StringPtr resName, short newMovieFlags,
                       Boolean* dataRefWasChanged);
void DisposeMovie(Movie movie);

long GetMovieTrackCount(Movie movie);
// Tracks count from 1.
Track GetMovieIndTrack(Movie movie, long index);
Media GetTrackMedia(Track track);
void GetMediaHandlerDescription(Media media, OSType* mediaType, Str255 creatorName, OSType* creatorManufacturer);

void SetMovieProgressProc(Movie movie, MovieProgressProcPtr proc, long refcon);

// Writes the movie's first sound track through the exporter to outputFile, in
// the exporter's format resampled to its rate and channels. The file is built
// under a temporary name beside the target and renamed over it when complete,
// so a failed or stopped export leaves any earlier file as it was.
OSErr ConvertMovieToFile(Movie movie, Track onlyTrack, FSSpec* outputFile, OSType fileType, OSType creator,
                         ScriptCode scriptTag, short* resID, long flags, ComponentInstance exporter);
