// Time scales, durations, track look-ups and media samples of a movie.
#include "base/MacErrors.h"
#include "quicktime/FFmpegLibraries.h"
#include "base/MacMemory.h"
#include "quicktime/ImageCompression.h"
#include "quicktime/MediaSamples.h"
#include "quicktime/MovieAtoms.h"
#include "quicktime/MovieRecords.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// QuickTime's own default for a movie that says nothing.
constexpr TimeScale kDefaultMovieScale = 600;

// A negative value comes out as 0 and one too large as the largest TimeValue, since plain
// narrowing could turn a long duration into a negative one.
TimeValue Clamp32(TimeValue64 value) {
    return TimeValue(std::clamp<TimeValue64>(value, 0, std::numeric_limits<TimeValue>::max()));
}

// libavformat names this demuxer by a comma-separated list that also holds mp4 and m4a, hence the
// substring search. MP4 files therefore count as movie files here too.
bool IsMovieFile(const AVFormatContext* format) {
    return format && format->iformat && std::strstr(format->iformat->name, "mov") != nullptr;
}

// A stream's times in a scale of its own: its time base when that counts
// whole units, else its sample rate.
void StreamTimes(const AVFormatContext* format, TrackRecord& track, TimeScale movieScale) {
    const AVStream* stream = format->streams[track.stream];
    const AVRational base = stream->time_base;
    MediaRecord& media = track.media;
    // A base of 1/44100 gives the scale 44100 and leaves durations as they are. A base of
    // 1001/30000 has no whole number of units per second, so the sample rate serves, or 1000
    // without one: 300 ticks then become 300 * 1001 * 1000 / 30000 = 10010, or 10.01 seconds.
    if (base.num == 1 && base.den > 0)
        media.timeScale = base.den;
    else
        media.timeScale = stream->codecpar->sample_rate > 0 ? stream->codecpar->sample_rate : 1000;
    // The stream's own duration comes first; the container's, counted in units of AV_TIME_BASE, is
    // the fallback. With neither, media.duration keeps the value it had.
    if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE)
        media.duration = FFmpegLibraries::Calls().av_rescale(stream->duration, int64_t(base.num) * media.timeScale, base.den);
    else if (format->duration > 0)
        media.duration = FFmpegLibraries::Calls().av_rescale(format->duration, media.timeScale, AV_TIME_BASE);
    // Comes last because it needs both the media's scale and its duration: 88200 at 44100 becomes
    // 1200 in a movie scale of 600.
    track.duration = FFmpegLibraries::Calls().av_rescale(media.duration, movieScale, media.timeScale);
}

// The pointer leads into the movie's own deque, so it belongs to the movie. Null when no track has
// the id.
TrackRecord* TrackWithID(MovieRecord& movie, UInt32 id) {
    for (TrackRecord& track : movie.tracks)
        if (track.id == id) return &track;
    return nullptr;
}

// The four characters a video codec is known by in movies: the file's own
// tag where the file is a movie, else the codec's.
OSType VideoFormatOf(const AVFormatContext* format, const AVCodecParameters* parameters) {
    const UInt32 tag = parameters->codec_tag;
    // FFmpeg keeps the first character in the tag's lowest byte, an OSType in its highest, so the
    // bytes are turned round: 0x31637661 becomes 0x61766331, 'avc1'. A tag of 0 falls through to
    // the table by codec.
    if (IsMovieFile(format) && tag)
        return OSType((tag & 0xFF) << 24 | ((tag >> 8) & 0xFF) << 16 | ((tag >> 16) & 0xFF) << 8 | (tag >> 24));
    switch (parameters->codec_id) {
    // Both DV flavours share one codec id; only the height tells the 576-line PAL picture from the
    // NTSC one.
    case AV_CODEC_ID_DVVIDEO: return parameters->height == 576 ? 'dvcp' : 'dvc ';
    case AV_CODEC_ID_MPEG1VIDEO: return 'mpg1';
    case AV_CODEC_ID_MPEG2VIDEO: return 'mpg2';
    case AV_CODEC_ID_MPEG4: return 'mp4v';
    case AV_CODEC_ID_H264: return 'avc1';
    case AV_CODEC_ID_MJPEG: return 'jpeg';
    case AV_CODEC_ID_PNG: return 'png ';
    case AV_CODEC_ID_RAWVIDEO: return 'raw ';
    default: return 'vide';
    }
}

// An image description of the media's pictures, in the record's own layout.
OSErr VideoDescriptionOf(const MediaRecord& media, SampleDescriptionHandle descH) {
    const AVCodecParameters* parameters = media.movie->format->streams[media.stream]->codecpar;
    // Resizing may move the handle's block, so the record is built on the stack and *descH is
    // dereferenced only for the final copy.
    SetHandleSize(descH, Size(sizeof(ImageDescription)));
    if (MemError() != noErr) return memFullErr;
    ImageDescription record{};
    record.idSize = SInt32(sizeof(ImageDescription));
    record.cType = VideoFormatOf(media.movie->format, parameters);
    record.dataRefIndex = 1;
    record.width = SInt16(parameters->width);
    record.height = SInt16(parameters->height);
    // Resolutions are 16.16 fixed point: 72 dots per inch is 0x00480000.
    record.hRes = record.vRes = 72 << 16;
    record.frameCount = 1;
    record.depth = 24;
    record.clutID = -1;
    std::memcpy(*descH, &record, sizeof record);
    return noErr;
}

} // namespace

// Works in two passes: the demuxer's figures are set for every track first, then the movie atom's
// replace them where it can be read. Returning early from the second pass thus still leaves usable
// times.
void ReadMovieTimes(MovieRecord& movie) {
    movie.timeScale = kDefaultMovieScale;
    if (movie.format && movie.format->duration > 0)
        movie.duration = FFmpegLibraries::Calls().av_rescale(movie.format->duration, movie.timeScale, AV_TIME_BASE);
    for (TrackRecord& track : movie.tracks) StreamTimes(movie.format, track, movie.timeScale);
    if (!IsMovieFile(movie.format)) return;
    movieatoms::MovieTimes times;
    if (!movieatoms::ParseMovieTimes(movieatoms::UncompressMovieAtom(movieatoms::ReadMovieAtom(movie.path)), times) ||
        times.timeScale <= 0)
        return;
    movie.timeScale = times.timeScale;
    movie.duration = times.duration;
    // The demuxer makes one stream of each track, in order, with the
    // track's id.
    for (size_t i = 0; i < movie.tracks.size(); ++i) {
        TrackRecord& track = movie.tracks[i];
        const AVStream* stream = movie.format->streams[track.stream];
        const movieatoms::TrackTimes* found = nullptr;
        // The id decides first; a stream id of 0 or less matches nothing. Only then does the
        // position count, so the third track takes the third entry. With neither, the track keeps
        // its figures from the first pass.
        for (const movieatoms::TrackTimes& t : times.tracks)
            if (stream->id > 0 && t.id == UInt32(stream->id)) found = &t;
        if (!found && i < times.tracks.size()) found = &times.tracks[i];
        if (!found) continue;
        track.id = found->id;
        track.duration = found->duration;
        // The two lists run in parallel: GetTrackReference finds a type in one and reads the id at
        // the same index in the other. They must be emptied and refilled together.
        track.references = {};
        for (const auto& reference : found->references) track.references.push_back(reference.first);
        track.referenceIDs = {};
        for (const auto& reference : found->references) track.referenceIDs.push_back(reference.second);
        // Scale and duration are replaced as a pair, since the duration is counted in that scale.
        // Without a usable scale both stay as StreamTimes left them.
        if (found->mediaTimeScale > 0) {
            track.media.timeScale = found->mediaTimeScale;
            track.media.duration = found->mediaDuration;
        }
    }
}

// A zero result is ambiguous by itself, so each of these getters also leaves invalidMovie,
// invalidTrack, invalidMedia or noErr for GetMoviesError. The comma operator records the error and
// then yields the zero.
TimeScale GetMovieTimeScale(Movie movie) {
    if (!movie) return AnswerMovies(invalidMovie), 0;
    AnswerMovies(noErr);
    return movie->timeScale;
}

TimeValue GetMovieDuration(Movie movie) {
    if (!movie) return AnswerMovies(invalidMovie), 0;
    AnswerMovies(noErr);
    return Clamp32(movie->duration);
}

TimeValue GetTrackDuration(Track track) {
    if (!track) return AnswerMovies(invalidTrack), 0;
    AnswerMovies(noErr);
    return Clamp32(track->duration);
}

TimeScale GetMediaTimeScale(Media media) {
    if (!media) return AnswerMovies(invalidMedia), 0;
    AnswerMovies(noErr);
    return media->timeScale;
}

TimeValue GetMediaDuration(Media media) {
    if (!media) return AnswerMovies(invalidMedia), 0;
    AnswerMovies(noErr);
    return Clamp32(media->duration);
}

// Both scales must be positive, as the old one is a divisor; otherwise the record is left
// untouched and paramErr is the answer.
void ConvertTimeScale(TimeRecord* inout, TimeScale newScale) {
    if (!inout || inout->scale <= 0 || newScale <= 0) {
        AnswerMovies(paramErr);
        return;
    }
    // Rounds towards minus infinity, so times before and after zero shift the same way: 1001 at
    // 30000 becomes 20 at 600, and -1001 becomes -21. The old scale is read here, so it may be
    // overwritten only afterwards.
    inout->value = FFmpegLibraries::Calls().av_rescale_rnd(inout->value, newScale, inout->scale, AV_ROUND_DOWN);
    inout->scale = newScale;
    AnswerMovies(noErr);
}

// The index counts from 1 among the tracks of the wanted type only. In a movie of one video and
// two sound tracks, index 2 of the sound type is the third track. Running out of tracks gives null
// with noErr, not an error.
Track GetMovieIndTrackType(Movie movie, long index, OSType itsType, long flags) {
    if (!movie) return AnswerMovies(invalidMovie), nullptr;
    if (!(flags & movieTrackMediaType) || index < 1) return AnswerMovies(paramErr), nullptr;
    AnswerMovies(noErr);
    for (TrackRecord& track : movie->tracks)
        if (track.media.type == itsType && --index == 0) return &track;
    return nullptr;
}

// Counts from 1 among the references of refType, then looks up the named track by id. Null with
// noErr means that there is no such reference, or that the movie has no track of that id.
Track GetTrackReference(Track track, OSType refType, long index) {
    if (!track) return AnswerMovies(invalidTrack), nullptr;
    AnswerMovies(noErr);
    if (!track->media.movie) return nullptr;
    for (size_t i = 0; i < track->references.size(); ++i)
        if (track->references[i] == refType && --index == 0)
            return TrackWithID(*track->media.movie, track->referenceIDs[i]);
    return nullptr;
}

// The caller owns the new record. It has no file and no tracks yet, and the record's default scale
// of 600.
Movie NewMovie(long) {
    AnswerMovies(noErr);
    return new MovieRecord;
}

OSErr SetMovieDefaultDataRef(Movie movie, Handle dataRef, OSType dataRefType) {
    if (!movie) return AnswerMovies(invalidMovie);
    // The handle itself is kept, not a copy of its contents.
    movie->defaultDataRef = dataRef;
    movie->defaultDataRefType = dataRefType;
    return AnswerMovies(noErr);
}

// Every media has exactly one description, so index 1 is the only valid one.
void GetMediaSampleDescription(Media media, long index, SampleDescriptionHandle descH) {
    if (!media || !descH) {
        AnswerMovies(media ? OSErr(paramErr) : OSErr(invalidMedia));
        return;
    }
    // The picture's size and codec are read from the demuxer's stream, so video needs an open
    // file. Sound may also come from an importer's memory, which the next test allows for.
    if (index == 1 && media->type == VideoMediaType && media->movie && media->movie->format) {
        AnswerMovies(VideoDescriptionOf(*media, descH));
        return;
    }
    if (index != 1 || media->type != SoundMediaType || (!media->imported && !media->movie->format)) {
        AnswerMovies(badImageDescription);
        return;
    }
    const std::vector<UInt8> description = SoundDescriptionOf(*media);
    SetHandleSize(descH, Size(description.size()));
    if (MemError() != noErr) {
        AnswerMovies(memFullErr);
        return;
    }
    std::memcpy(*descH, description.data(), description.size());
    AnswerMovies(noErr);
}

OSErr GetMediaSample(Media media, Handle dataOut, long maxSizeToGrow, long* size, TimeValue time,
                     TimeValue* sampleTime, TimeValue* durationPerSample, SampleDescriptionHandle sampleDescriptionH,
                     long* sampleDescriptionIndex, long, long* numberOfSamples, short* sampleFlags) {
    // Cleared before anything can fail, so that a caller who ignores the error still sees no data.
    if (size) *size = 0;
    if (numberOfSamples) *numberOfSamples = 0;
    if (!media) return AnswerMovies(invalidMedia);
    if (!dataOut) return AnswerMovies(paramErr);
    // The source of samples is made on the first request and kept in the media for later ones.
    // Imported sound takes precedence over the file's stream.
    if (!media->samples)
        media->samples = media->imported ? NewImportedSamples(*media) : NewStreamSamples(*media);
    MediaSample sample;
    if (OSErr err = media->samples->SampleAt(time, sample)) return AnswerMovies(err);
    // A maxSizeToGrow of 0 or less means no limit. A sample that is too big is refused before the
    // handle is resized, so its old contents survive.
    if (maxSizeToGrow > 0 && long(sample.bytes.size()) > maxSizeToGrow) return AnswerMovies(memFullErr);
    SetHandleSize(dataOut, Size(sample.bytes.size()));
    if (MemError() != noErr) return AnswerMovies(memFullErr);
    if (!sample.bytes.empty()) std::memcpy(*dataOut, sample.bytes.data(), sample.bytes.size());
    if (size) *size = long(sample.bytes.size());
    if (sampleTime) *sampleTime = Clamp32(sample.start);
    if (durationPerSample) *durationPerSample = Clamp32(sample.durationPerSample);
    if (numberOfSamples) *numberOfSamples = sample.count;
    if (sampleDescriptionIndex) *sampleDescriptionIndex = 1;
    if (sampleFlags) *sampleFlags = 0;
    if (sampleDescriptionH) GetMediaSampleDescription(media, 1, sampleDescriptionH);
    return AnswerMovies(noErr);
}
