// What a movie, its tracks and their media hold. Shared by the movie calls
// inside this module only.
#pragma once

#include "quicktime/Movies.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVPacket;

// Sound held in memory, as an importer leaves it: whole packets of one
// format, each samplesPerPacket frames of bytesPerPacket bytes (all
// channels together).
struct ImportedSound {
    OSType format = 0;
    SInt16 channels = 1;
    SInt16 sampleSize = 8;
    UInt32 sampleRate = 0; // whole frames per second
    UInt32 samplesPerPacket = 1;
    UInt32 bytesPerPacket = 1;
    std::vector<UInt8> data;
};

// Where a media's samples come from: a stream of the movie's file, read
// with its edit list ignored, or sound an importer put in memory.
class MediaSamples;

struct MediaRecord {
    OSType type = 0;
    TimeScale timeScale = 0;
    TimeValue64 duration = 0;
    MovieRecord* movie = nullptr;
    int stream = -1;
    std::shared_ptr<ImportedSound> imported;
    std::unique_ptr<MediaSamples> samples;
    MediaRecord();
    ~MediaRecord();
    MediaRecord(MediaRecord&&) noexcept;
};

struct TrackRecord {
    int stream = -1;
    MediaRecord media;
    TimeValue64 duration = 0; // in the movie's time scale
    UInt32 id = 0;
    // The track's 'tref' entries: their types and the tracks they name.
    std::vector<OSType> references;
    std::vector<UInt32> referenceIDs;
};

struct MovieRecord {
    AVFormatContext* format = nullptr; // edits applied by the demuxer
    AVFormatContext* mediaFormat = nullptr; // edits ignored; opened on first sample access
    std::string path;
    // Tracks are handed out by address: a deque keeps them in place as
    // tracks are added.
    std::deque<TrackRecord> tracks;
    TimeScale timeScale = 600;
    TimeValue64 duration = 0;
    MovieProgressProcPtr progress = nullptr;
    long refcon = 0;
    // The media whose samples were read last from mediaFormat: another one
    // seeks before it reads.
    const MediaRecord* lastReader = nullptr;
    Handle defaultDataRef = nullptr;
    OSType defaultDataRefType = 0;
    ~MovieRecord();
};

// Leaves err as the answer of GetMoviesError on this thread (or, with set
// false, only tells the last one).
OSErr AnswerMovies(OSErr err, bool set = true);

// Sets the movie's and its tracks' time scales and durations from the file's
// own movie atom where it has one, else from what the demuxer says.
void ReadMovieTimes(MovieRecord& movie);
