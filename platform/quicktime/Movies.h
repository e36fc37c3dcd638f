// Movies as far as sound conversion needs them: open a media file, list its
// tracks by media type, and export its sound to an AIFF file of the format the
// exporter was given, reporting progress to the movie's progress procedure.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"
#include "quicktime/Components.h"
#include "quicktime/MovieExport.h"

struct MovieRecord;
using Movie = MovieRecord*;
struct TrackRecord;
using Track = TrackRecord*;
struct MediaRecord;
using Media = MediaRecord*;

using TimeScale = SInt32;
using TimeValue = SInt32;
using TimeValue64 = SInt64;
struct TimeRecord {
    SInt64 value;
    TimeScale scale;
    void* base;
};

inline constexpr OSType SoundMediaType = 'soun';
inline constexpr OSType VideoMediaType = 'vide';

enum : OSErr {
    invalidMovie = -2010,
    invalidTrack = -2009,
    progressProcAborted = -2019,
    movieToolboxUninitialized = -2020,
    cantCreateSingleForkFile = -2022,
    noSoundTrackInMovieErr = -2041,
    noVideoTrackInMovieErr = -2042,
    cantFindHandler = -2003,
    invalidMedia = -2008,
    invalidTime = -2015,
    badImageDescription = -2001,
};

// Flags of NewMovie and NewMovieFromFile, and the search kind of
// GetMovieIndTrackType.
enum : long { newMovieActive = 1 << 0 };
enum : long { movieTrackMediaType = 1 << 0, movieTrackCharacteristic = 1 << 1, movieTrackEnabledOnly = 1 << 2 };
inline constexpr OSType HandleDataHandlerSubType = 'hndl';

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

// ---- time scales and durations: the movie's from its 'mvhd', each track's
// from its 'tkhd' and each media's from its 'mdhd' (decompressed when the
// movie atom is compressed); for files that are not movies, from the streams.
TimeScale GetMovieTimeScale(Movie movie);
TimeValue GetMovieDuration(Movie movie);
TimeValue GetTrackDuration(Track track);
TimeScale GetMediaTimeScale(Media media);
TimeValue GetMediaDuration(Media media);
// Brings the record's value to the new scale, rounding down.
void ConvertTimeScale(TimeRecord* inout, TimeScale newScale);

// The index-th track (from 1) whose media is of type itsType.
Track GetMovieIndTrackType(Movie movie, long index, OSType itsType, long flags);
// The index-th track (from 1) the track refers to by a 'tref' entry of
// refType; the movie's tracks stand in for themselves, so a reference
// answers the track that holds it. Null when there is none.
Track GetTrackReference(Track track, OSType refType, long index);

// An empty movie, for an importer to fill.
Movie NewMovie(long flags);
OSErr SetMovieDefaultDataRef(Movie movie, Handle dataRef, OSType dataRefType);

// The media's sample description: for sound a SoundDescription of version 1
// (the 36 bytes of version 0, then samples per packet, bytes per packet,
// bytes per frame and bytes per sample), big-endian, followed by extension
// atoms. A compressed format carries a 'wave' atom holding 'frma' (the
// format) and 'kvcp', the decoder's parameters as the Sound Converter takes
// them with siDecompressionParams.
void GetMediaSampleDescription(Media media, long index, SampleDescriptionHandle descH);

// The media sample that holds time, in media time. Its bytes go to dataOut
// (resized; maxSizeToGrow 0 means any size), its start to sampleTime; it
// counts numberOfSamples samples of durationPerSample each. Sound media give
// one packet of the file (a chunk of frames for uncompressed sound) as one
// sample lasting the packet. invalidTime past the end, -108 for a sample
// larger than maxSizeToGrow.
OSErr GetMediaSample(Media media, Handle dataOut, long maxSizeToGrow, long* size, TimeValue time,
                     TimeValue* sampleTime, TimeValue* durationPerSample,
                     SampleDescriptionHandle sampleDescriptionH, long* sampleDescriptionIndex,
                     long maxNumberOfSamples, long* numberOfSamples, short* sampleFlags);

void SetMovieProgressProc(Movie movie, MovieProgressProcPtr proc, long refcon);

// Writes the movie's first sound track through the exporter to outputFile, in
// the exporter's format resampled to its rate and channels. The file is built
// under a temporary name beside the target and renamed over it when complete,
// so a failed or stopped export leaves any earlier file as it was.
OSErr ConvertMovieToFile(Movie movie, Track onlyTrack, FSSpec* outputFile, OSType fileType, OSType creator,
                         ScriptCode scriptTag, short* resID, long flags, ComponentInstance exporter);
