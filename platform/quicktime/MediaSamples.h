// How a media's samples are reached: packets of a stream of the movie's
// file, or chunks of sound held in memory. Inside this module only.
#pragma once

#include "quicktime/MovieRecords.h"

// One sample as GetMediaSample gives it; times in media time.
struct MediaSample {
    std::vector<UInt8> bytes;
    TimeValue64 start = 0;
    TimeValue64 durationPerSample = 0;
    long count = 0;
};

class MediaSamples {
public:
    virtual ~MediaSamples() = default;
    // The sample that holds time; invalidTime when none does.
    virtual OSErr SampleAt(TimeValue64 time, MediaSample& sample) = 0;
};

std::unique_ptr<MediaSamples> NewStreamSamples(MediaRecord& media);
std::unique_ptr<MediaSamples> NewImportedSamples(MediaRecord& media);

// The sound description of the media, as GetMediaSampleDescription lays it
// out.
std::vector<UInt8> SoundDescriptionOf(const MediaRecord& media);
