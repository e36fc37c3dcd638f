// A media file description as the source the presets adapt to.
#pragma once

#include "src/media/streams/CMediaSettingsSource.h"

class CFileInfo;

class CFileInfoSettingsSource : public CMediaSettingsSource {
public:
    // The description must outlive this source.
    explicit CFileInfoSettingsSource(const CFileInfo& info) : fInfo(info) {}

    bool HasVideo() override;
    bool HasAudio() override;
    bool IsDV() override;
    OSType GetMediaFormat() override;
    OSType GetVideoFormat() override;
    long GetVideoBitRate() override;
    void GetVideoSize(long& width, long& height) override;
    bool IsWideScreen() override;
    bool GetDVFieldFlag(bool& fieldFlag) override;
    OSType GetAudioFormat() override;
    long GetAudioSampleRate() override;
    long GetAudioBitRate() override;
    long GetAudioChannels() override;

private:
    const CFileInfo& fInfo;
};
