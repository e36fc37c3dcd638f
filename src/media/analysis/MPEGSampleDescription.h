// The MPEG sample description: a sample description whose body is an atom
// container (the flattened form: a 12-byte header and the root atom 'sean')
// holding a video record ('m12v'), an audio record ('m12a', 'ac3 ' or 'pcm ')
// and a time record ('time'), all big-endian. The MPEG analysis writes it; the
// file description reads its FileMediaInfo back from it.
#pragma once

#include "base/MacMemory.h"
#include "base/MacTypes.h"

struct MPEGVideoRecord {
    SInt64 start = 0, end = 0, start2 = 0;
    UInt32 flags = 0;          // 2 multiplexed, 4 MPEG-2
    UInt32 bytesPerSecond = 0;
    float constants[4] = {3.0f, 8.0f, 9.0f, 64.0f};
    UInt32 vbvBufferSize = 0, bitRateField = 0;
    SInt32 width = 0, height = 0;
    UInt8 aspectCode = 0, frameRateCode = 0, constrained = 0;
    SInt32 pelAspectRatio = 0, frameRate = 0;
    UInt8 marker = 0xFF, progressive = 0, chromaFormat = 0;
};

struct MPEGAudioRecord {
    SInt64 start = 0, end = 0;
    UInt32 flags = 0, bytesPerSecond = 0;
    UInt16 channels = 0, samplesPerFrame = 0;
    UInt32 sampleRate = 0;
};

struct MPEGTimeRecord {
    SInt64 start = 0, end = 0;
    UInt32 rate = 0;
};

struct FileMPEGInfo {
    OSType format = 0, audioType = 0;
    UInt8 hasVideoRecord = 0, hasAudioRecord = 0, hasTimeRecord = 0;
    MPEGVideoRecord videoRecord;
    MPEGAudioRecord audioRecord;
    MPEGTimeRecord timeRecord;
};

inline constexpr long kMPEGVideoRecordSize = 80, kMPEGAudioRecordSize = 32, kMPEGTimeRecordSize = 24;

// A new description (the caller disposes it), or null.
Handle MakeMPEGSampleDescription(const MPEGVideoRecord* video, const MPEGAudioRecord* audio,
                                 const MPEGTimeRecord& time, OSType audioType);
bool IsMPEGSampleDescription(Handle description);
bool GetMPEGSampleDescriptionInfo(Handle description, FileMPEGInfo& info);
bool IsMPEGMediaFormat(OSType format);
bool IsDVMediaFormat(OSType format);
