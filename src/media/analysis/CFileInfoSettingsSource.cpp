/*
 * Answers a preset's questions about a source from a media file description. Where the description
 * has its own accessor the question is passed straight to it; the bit rates, picture size, sample
 * rate and channel count are picked out of a fresh copy of the whole media record. Nothing but the
 * reference is kept here, so an answer shows the description as it is at the time of the call.
 */
#include "src/media/analysis/CFileInfoSettingsSource.h"
#include "src/media/analysis/CFileInfo.h"

namespace {

FileMediaInfo MediaInfo(const CFileInfo& info) {
    FileMediaInfo media;
    info.GetMediaInfo(media);
    return media;
}

} // namespace

bool CFileInfoSettingsSource::HasVideo() { return fInfo.HasVideo(); }
bool CFileInfoSettingsSource::HasAudio() { return fInfo.HasAudio(); }
bool CFileInfoSettingsSource::IsDV() { return fInfo.IsDV(); }
OSType CFileInfoSettingsSource::GetMediaFormat() { return fInfo.GetMediaFormat(); }
OSType CFileInfoSettingsSource::GetVideoFormat() { return fInfo.GetVideoFormat(); }
long CFileInfoSettingsSource::GetVideoBitRate() { return MediaInfo(fInfo).video.bitRate; }

void CFileInfoSettingsSource::GetVideoSize(long& width, long& height) {
    // One copy serves both numbers, so width and height come from the same record.
    const FileVideoInfo video = MediaInfo(fInfo).video;
    width = video.width;
    height = video.height;
}

bool CFileInfoSettingsSource::IsWideScreen() { return fInfo.IsWideScreen(); }

// The description does not read a DV file's own parameters, so the field
// order is never known from it: the preset keeps its own.
bool CFileInfoSettingsSource::GetDVFieldFlag(bool& fieldFlag) {
    fieldFlag = true;
    return false;
}

OSType CFileInfoSettingsSource::GetAudioFormat() { return fInfo.GetAudioFormat(); }
long CFileInfoSettingsSource::GetAudioSampleRate() { return MediaInfo(fInfo).audio.sampleRate; }
long CFileInfoSettingsSource::GetAudioBitRate() { return MediaInfo(fInfo).audio.bitRate; }
long CFileInfoSettingsSource::GetAudioChannels() { return MediaInfo(fInfo).audio.channels; }
