// The description of a media file that CFileInfo hands out, copied whole, and
// its time record HMSF with the conversions between it and 90 kHz ticks.
#pragma once

#include "base/MacTypes.h"

struct FilePictureInfo {
    OSType format = 0;
    SInt32 width = 0, height = 0;
};

struct FileVideoInfo {
    OSType format = 0;
    SInt32 width = 0, height = 0;
    SInt64 duration = 0;
    SInt32 frameRate = 0;     // 16.16 frames per second
    SInt32 frameDuration = 0; // 90 kHz ticks
    SInt32 bitRate = 0;
    SInt32 vbvBufferSize = 0;
    UInt8 wideScreen = 0;
};

struct FileAudioInfo {
    OSType format = 0;
    SInt16 channels = 0;
    SInt64 duration = 0;
    SInt32 sampleRate = 0;
    SInt32 bitRate = 0;
    SInt16 layer = 0;
    SInt16 errorProtection = 0;
    SInt32 frameSize = 0;
    SInt32 channelLayout = 0; // front << 24 | rear << 16 | 256 with LFE
    SInt32 bitsPerSample = 0;
};

struct FileMediaInfo {
    OSType mediaFormat = 0;
    UInt8 hasPicture = 0, hasVideo = 0, hasAudio = 0, isMPEG = 0;
    UInt8 fixedRate = 0, constantSectorSize = 0;
    UInt8 isDV = 0, isVOB = 0;
    SInt64 fileLength = 0;
    SInt32 muxRate = 0;
    SInt32 sectorSize = 0;
    FilePictureInfo picture;
    FileVideoInfo video;
    FileAudioInfo audio;
};

// Hours, minutes, seconds, frames; hours in the high byte of the word.
struct HMSF {
    UInt8 hours = 0, minutes = 0, seconds = 0, frames = 0;
    UInt32 Word() const { return UInt32(hours) << 24 | UInt32(minutes) << 16 | UInt32(seconds) << 8 | frames; }
};

HMSF DurationToHMSF(SInt64 duration, long frameRate);
SInt64 HMSFToDuration(HMSF time, long frameRate);
