// The re-encoding decisions: a stream is taken over unchanged only when it
// already is what the target's settings ask for, compared field by field.
#include "src/media/analysis/CFileInfo.h"
#include "src/media/streams/TMediaSettingsAudio.h"
#include "src/media/streams/TMediaSettingsVideo.h"

namespace {

bool IsOneOf(OSType code, std::initializer_list<OSType> codes) {
    for (OSType c : codes)
        if (c == code) return true;
    return false;
}

// The presets' video format codes: 2 MPEG-1, 3 MPEG-2.
SInt32 VideoFormatCode(OSType format) {
    if (format == 'm1v ') return 2;
    if (format == 'm2v ') return 3;
    return 0;
}

// The presets' audio format codes: 1 LPCM, 2 AC-3, 3 MPEG audio.
SInt32 AudioFormatCode(OSType format) {
    if (IsOneOf(format, {'aiff', 'SDII', 'pcm '})) return 1;
    if (format == 'ac3 ') return 2;
    if (IsOneOf(format, {'m1a ', 'm2a '})) return 3;
    return 0;
}

// 16.16 frames per second to the presets' thousandths, rounded.
SInt32 FrameRateThousandths(SInt32 fixed) {
    return SInt32((SInt64(fixed) * 1000 + 32768) / 65536);
}

} // namespace

bool CFileInfo::VideoNeedsReEncoding(const TMediaSettingsVideo& target) const {
    const FileVideoInfo& video = fMediaInfo.video;
    if (!fMediaInfo.hasVideo && !fMediaInfo.hasPicture) return false;
    if (!IsOneOf(fMediaInfo.mediaFormat, {'m1s ', 'm1v ', 'm2s ', 'm2v '})) return true;
    if (VideoFormatCode(video.format) != target.format) return true;
    if (video.width != target.width || video.height != target.height) return true;
    if (FrameRateThousandths(video.frameRate) != target.frameRate) return true;
    return video.bitRate > target.bitRate;
}

bool CFileInfo::AudioNeedsReEncoding(const TMediaSettingsAudio& target) const {
    const FileAudioInfo& audio = fMediaInfo.audio;
    if (!fMediaInfo.hasAudio) return false;
    if (!IsOneOf(fMediaInfo.mediaFormat, {'m1s ', 'm2s ', 'm1a ', 'm2a ', 'aiff', 'SDII', 'ac3 ', 'pcm '}))
        return true;
    const SInt32 code = AudioFormatCode(audio.format);
    if (code != target.format) return true;
    if (code == 3 && (audio.layer != target.layer || audio.errorProtection != target.encoderOption)) return true;
    return audio.channels != target.channels || audio.sampleRate != target.sampleRate ||
           audio.bitRate != target.bitRate;
}
