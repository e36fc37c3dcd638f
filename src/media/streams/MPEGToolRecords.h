// What the MPEG header parsers read: plain records that a parser fills field
// by field, so a caller clears one before its first use.
#pragma once

#include "src/media/streams/MPEGTypes.h"

#include <cstdint>

// Carries header values from a parser to its caller, with separate records for video, MPEG audio,
// AC-3 audio and system headers. Every member starts at zero, so a newly declared record is
// already clear, while a reused one keeps its old values until they are overwritten.
struct MPEGTool_VideoFrameInfo {
    std::int32_t bitRate = 0;
    std::int32_t frameDuration = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t aspectRatioCode = 0;
    std::int32_t frameRateCode = 0;
    std::int32_t vbvBufferSize = 0;
    std::int32_t constrainedParameters = 0;
    std::int32_t timeCodeHours = 0;
    std::int32_t timeCodeMinutes = 0;
    std::int32_t timeCodeSeconds = 0;
    std::int32_t timeCodePictures = 0;
    std::int32_t dropFrame = 0;
    SInt64 userTimeStamp = 0;
    std::int32_t closedGOP = 0;
    std::int32_t brokenLink = 0;
    std::int32_t temporalReference = 0;
    std::int32_t pictureCodingType = 0;
    std::int32_t sceneChange = 0;
    std::int32_t pictureStructure = 0;
    std::int32_t topFieldFirst = 0;
    std::int32_t repeatFirstField = 0;
    std::int32_t progressiveSequence = 0;
    std::int32_t progressiveFrame = 0;
};

struct MPEGTool_AudioFrameInfo {
    std::int32_t skippedBytes = 0;
    std::int32_t bitRate = 0; // kbit/s
    std::int32_t frameDuration = 0;
    // A double, so it can hold the fraction of a duration that the integer field beside it has to
    // drop.
    double exactDuration = 0;
    std::int32_t frameLength = 0;
    std::int32_t layer = 0;
    std::int32_t sampleRate = 0;
    std::int32_t frameBytes = 0;
    std::int32_t lowSamplingFrequency = 0;
};

struct MPEGTool_AC3AudioFrameInfo {
    unsigned char byteSwapped = 0;
    std::int32_t skippedBytes = 0;
    // The MPEG audio record counts in kbit/s, so the same rate is 224000 here and 224 there.
    std::int32_t bitRate = 0; // bit/s
    std::int32_t channels = 0;
    std::int32_t frameDuration = 0;
    double exactDuration = 0;
    std::int32_t frameBytes = 0;
    std::int32_t sampleRate = 0;
};

struct MPEGTool_SystemInfo {
    // To compare this with a rate in bit/s, multiply it by 8.
    std::int32_t rateBound = 0; // bytes per second
};
