// What the presets read of a source file when they adapt to it: the facts of
// the file's description (its kind, its video and its sound). The media file
// description answers these; a query may throw when the file cannot be read.
#pragma once

#include "base/MacTypes.h"

class CMediaSettingsSource {
public:
    virtual ~CMediaSettingsSource() = default;

    virtual bool HasVideo() = 0;
    virtual bool HasAudio() = 0;
    virtual bool IsDV() = 0;
    // The kind of the whole file ('m1v ', 'm1s ', 'm2s ', ...).
    virtual OSType GetMediaFormat() = 0;
    virtual OSType GetVideoFormat() = 0;
    virtual long GetVideoBitRate() = 0;
    virtual void GetVideoSize(long& width, long& height) = 0;
    virtual bool IsWideScreen() = 0;
    // A DV file's field flag (false when its field information is 0 or 2);
    // answers whether the file is DV.
    virtual bool GetDVFieldFlag(bool& fieldFlag) = 0;
    virtual OSType GetAudioFormat() = 0;
    virtual long GetAudioSampleRate() = 0;
    virtual long GetAudioBitRate() = 0;
    virtual long GetAudioChannels() = 0;
};
