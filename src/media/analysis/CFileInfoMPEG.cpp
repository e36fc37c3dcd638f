// MPEG files and Video CD tracks: the kind of stream, its times and rates,
// the MPEG sample description made of them, and the description read back.
#include "src/media/analysis/CFileInfo.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CFileBitIO.h"
#include "src/media/analysis/MPEGFileAnalysis.h"
#include "src/media/analysis/MPEGHeaderParsers.h"
#include "src/media/analysis/MPEGSampleDescription.h"
#include "src/media/readers/CMediaReader.h"

#include <algorithm>

namespace {

// Reads an MPEG file's headers and time stamps into video, audio and time records, and builds one
// sample description from them. GetSettingsFromMPEGFile finds the stream kind, fills the records,
// stores the description as the file's single entry and passes it to FillMPEGInfo, which turns it
// into fMediaInfo. SetMediaInfo also calls FillMPEGInfo for MPEG tracks found in movies, so that
// method relies on the description and the file alone. Record rates are in bytes a second and
// times in 90 kHz units.
bool IsMultiplexed(OSType format) { return format == 'm1s ' || format == 'm2s '; }

// Division by 8 gives the bytes a second the record keeps; FillMPEGInfo multiplies by 8 again.
void TakeHeader(const MPEGAudioHdr& header, MPEGAudioRecord& record) {
    record.bytesPerSecond = UInt32(header.BitRate() / 8);
    record.channels = UInt16(header.Channels());
    record.samplesPerFrame = UInt16(header.SamplesPerFrame());
    record.sampleRate = UInt32(header.SampleRate());
}

void TakeSequence(const SequenceInfo& sequence, MPEGVideoRecord& record) {
    record.bytesPerSecond = UInt32(sequence.bitRate / 8);
    // MPEG sequence headers count the bit rate in steps of 400: 1150000 becomes 2875 here and
    // 143750 in bytesPerSecond.
    record.bitRateField = UInt32(sequence.bitRate / 400);
    record.vbvBufferSize = UInt32(sequence.vbvBufferSize);
    record.width = sequence.width;
    record.height = sequence.height;
    record.aspectCode = sequence.aspectCode;
    record.frameRateCode = sequence.frameRateCode;
    record.constrained = sequence.constrainedParameters;
    record.pelAspectRatio = sequence.aspectRatio;
    record.frameRate = sequence.frameRate;
    record.marker = 0xFF;
    record.progressive = sequence.progressiveSequence;
    record.chromaFormat = sequence.chromaFormat;
}

} // namespace

bool CFileInfo::GetSettingsFromVCDFile(const TFSSpec& spec) {
    // Video CD tracks are read as raw sectors of a mounted disc only; a track
    // copied off the disc is a RIFF CDXA file, which the MPEG step reads.
    return CMediaReader::IsVCDFile(spec) && GetSettingsFromMPEGFile(spec);
}

bool CFileInfo::GetSettingsFromMPEGFile(const TFSSpec& spec) {
    // Missing files and folders are turned away before a reader is opened on them.
    if (!spec.Exists() || spec.IsFolder()) return false;
    CFileBitIO io(spec);
    const OSType format = GetMPEGFormat(io);
    if (!IsMPEGMediaFormat(format)) return false;
    // The file is claimed, so no later step tries it, but no entry is made and no media
    // information filled in.
    if (format == 'm2t ') return true;
    const bool muxed = IsMultiplexed(format);
    const bool mpeg2 = format == 'm2s ' || format == 'm2v ' || format == 'm2a ';
    UInt32 flags = kMPEGFlag;
    if (muxed || format == 'm1v ' || format == 'm2v ') flags += kVideoFlag;
    if (muxed || format == 'm1a ' || format == 'm2a ') flags += kAudioFlag;
    MPEGVideoRecord video;
    MPEGAudioRecord audio;
    MPEGTimeRecord time;
    // Stays 0 when no sequence header is found; TakeSequence sets it to 0xFF.
    video.marker = 0;
    if (flags & kVideoFlag) {
        // Bit 2 marks a multiplexed stream and bit 4 an MPEG-2 one, so a 'm2s ' file gets 6.
        // FillMPEGInfo tests bit 4 to choose between the MPEG-1 and MPEG-2 formats.
        video.flags = (muxed ? 2 : 0) + (mpeg2 ? 4 : 0);
        SequenceInfo sequence;
        // This must come before the time lookups below, which are given the frame rate it finds.
        if (GetSequenceInfo(io, sequence)) TakeSequence(sequence, video);
        fPullDown = Is32PullDownStream(io);
    }
    if (flags & kAudioFlag) audio.flags = (muxed ? 2 : 0) + (mpeg2 ? 4 : 0);
    SInt32 muxRate = 0;
    OSType audioType = 'm12a';
    if (muxed) {
        unsigned char fixed = 0;
        muxRate = GetMuxRateAndFixedFlag(io, fixed);
        // Decided before the times are read, because it selects how they are looked up.
        fMediaInfo.isVOB = IsVOBSource(*io.GetMediaReader());
        TimeInfo times;
        const bool found = fMediaInfo.isVOB ? GetVOBVideoTimeInfo(*io.GetMediaReader(), times)
                                            : GetMuxedVideoTimeInfo(io, video.frameRate, times);
        if (found) video.start = video.start2 = times.start, video.end = times.end;
        TimeInfo sound;
        if (!GetMuxedAudioTimeInfo(io, sound)) {
            // Without audio times the stream is treated as having no sound: the flag goes, and
            // with it the audio record in the description.
            flags &= ~UInt32(kAudioFlag);
        } else {
            // In a VOB the sound takes over the video's span when that was found; otherwise it
            // keeps its own times.
            audio.start = fMediaInfo.isVOB && found ? video.start : sound.start;
            audio.end = fMediaInfo.isVOB && found ? video.end : sound.end;
            audioType = sound.kind;
            FileAudioInfo privateAudio;
            MPEGAudioHdr header;
            if ((sound.kind == 'ac3 ' || sound.kind == 'pcm ') && GetMuxedPrivateAudioInfo(io, privateAudio)) {
                audio.bytesPerSecond = UInt32(privateAudio.bitRate / 8);
                audio.channels = UInt16(privateAudio.channels);
                // An AC-3 frame holds 1536 samples. PCM is counted in pieces of 1/600 second,
                // which is 80 samples at 48000 Hz.
                audio.samplesPerFrame = UInt16(sound.kind == 'ac3 ' ? 1536 : privateAudio.sampleRate / 600);
                audio.sampleRate = UInt32(privateAudio.sampleRate);
            } else if (GetMPEGAudioHeaderFromMuxedStream(io, header)) {
                TakeHeader(header, audio);
            }
        }
    } else if (flags & kVideoFlag) {
        TimeInfo times;
        if (GetElementaryVideoTimeInfo(io, video.frameRate, times)) {
            video.start = video.start2 = times.start, video.end = times.end;
            if (fPullDown) {
                // With 3:2 pulldown four coded pictures fill the time of five, so the times are
                // stretched by 5/4: 720000 becomes 900000.
                video.start = video.start2 = video.start * 5 / 4;
                video.end = video.end * 5 / 4;
            }
        }
    } else {
        MPEGAudioHdr header;
        if (GetMPEGAudioHeaderFromElementaryStream(io, header)) {
            TimeInfo times;
            if (GetElementaryAudioTimeInfo(io, times)) audio.start = times.start, audio.end = times.end;
            TakeHeader(header, audio);
        }
    }
    const bool withVideo = flags & kVideoFlag, withAudio = flags & kAudioFlag;
    time.start = std::min(withVideo ? video.start : 0, withAudio ? audio.start : 0);
    time.end = std::max(withVideo ? video.end : 0, withAudio ? audio.end : 0);
    // The multiplex rate is preferred when the stream gives one. Otherwise the stream rates are
    // added: 143750 + 28000 bytes make 1374000 bits a second.
    time.rate = muxRate ? UInt32(muxRate)
                        : ((withVideo ? video.bytesPerSecond : 0) + (withAudio ? audio.bytesPerSecond : 0)) * 8;
    fDuration = time.end - time.start;
    fFrameRate = withVideo ? video.frameRate : 0;
    fDataRate = SInt32(time.rate);
    fWidth = withVideo ? video.width : 0;
    fHeight = withVideo ? video.height : 0;
    Handle description =
        MakeMPEGSampleDescription(withVideo ? &video : nullptr, withAudio ? &audio : nullptr, time, audioType);
    // Running out of memory throws instead of returning false, so the file is not passed on to the
    // other recognisers.
    if (!description) LException::Throw('nilP');
    // Puts the exact stream kind at byte 4, where DescriptionFormat reads it. The entry made next
    // differs for 'm1s ', which it lists as 'MPEG'.
    WriteBE32(*description + 4, format);
    AddEntry(flags, format == 'm1s ' ? OSType('MPEG') : format, description);
    FillMPEGInfo(description, io);
    return true;
}

// The media information of an MPEG description, with what only the file
// tells: pack spacing, the system header, the audio's channels and CRC.
void CFileInfo::FillMPEGInfo(Handle description, CFileBitIO& io) {
    FileMPEGInfo mpeg;
    // Accepts MPEG descriptions only; SetMediaInfo checks this before calling, and anything else
    // throws.
    if (!GetMPEGSampleDescriptionInfo(description, mpeg)) LException::Throw(paramErr);
    FileMediaInfo& info = fMediaInfo;
    info.mediaFormat = mpeg.format;
    info.isMPEG = true;
    if (mpeg.hasVideoRecord) {
        const MPEGVideoRecord& v = mpeg.videoRecord;
        info.video.format = (v.flags & 4) ? 'm2v ' : 'm1v ';
        info.video.width = v.width;
        info.video.height = v.height;
        info.video.frameRate = v.frameRate;
        info.video.duration = v.end - v.start;
        info.video.frameDuration = v.frameRate ? SInt32(SInt64(90000) * 65536 / v.frameRate) : 0;
        info.video.bitRate = SInt32(v.bytesPerSecond * 8);
        info.video.vbvBufferSize = SInt32(v.vbvBufferSize);
        info.video.wideScreen = v.aspectCode == 3 || v.aspectCode == 6;
        info.hasVideo = true;
        // For an MPEG track inside a movie these replace the frame rate and bounds that
        // GetSettingsFromMovie took from the movie.
        fFrameRate = v.frameRate;
        fWidth = v.width;
        fHeight = v.height;
    }
    if (mpeg.hasAudioRecord) {
        const MPEGAudioRecord& a = mpeg.audioRecord;
        info.audio.format = (a.flags & 4) ? 'm2a ' : 'm1a ';
        // Layer and protection are not taken from the record, so these are starting values that
        // hold unless a header read below replaces them.
        info.audio.layer = 2;
        info.audio.errorProtection = 0;
        info.audio.channels = SInt16(a.channels);
        info.audio.sampleRate = SInt32(a.sampleRate);
        info.audio.duration = a.end - a.start;
        info.audio.bitRate = SInt32(a.bytesPerSecond * 8);
        info.hasAudio = true;
    }
    MPEGAudioHdr header;
    if (info.mediaFormat == 'm1a ' || info.mediaFormat == 'm2a ') {
        // If no header can be read, the values taken from the description stay.
        if (GetMPEGAudioHeaderFromElementaryStream(io, header)) {
            info.audio.channels = header.Channels();
            info.audio.errorProtection = header.Protected();
            info.audio.layer = SInt16(header.LayerIndex());
        }
    } else if (IsMultiplexed(info.mediaFormat)) {
        unsigned char constant = 0, fixed = 0;
        info.sectorSize = GetSectorSize(io, constant);
        info.constantSectorSize = constant;
        info.muxRate = GetMuxRateAndFixedFlag(io, fixed);
        info.fixedRate = fixed;
        FileAudioInfo privateAudio;
        if ((mpeg.audioType == 'ac3 ' || mpeg.audioType == 'pcm ') && GetMuxedPrivateAudioInfo(io, privateAudio)) {
            // The next line replaces the whole audio information, so the duration from the record
            // must be carried over first or it would be lost.
            privateAudio.duration = mpeg.audioRecord.end - mpeg.audioRecord.start;
            info.audio = privateAudio;
        } else if (mpeg.hasAudioRecord && GetMPEGAudioHeaderFromMuxedStream(io, header)) {
            info.audio.channels = header.Channels();
            info.audio.errorProtection = header.Protected();
            info.audio.layer = SInt16(header.LayerIndex());
        }
    }
}
