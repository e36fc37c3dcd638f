// The classification: the recognisers tried in a fixed order, the first that
// recognises the file winning, and the description of sound, still and movie
// files.
#include "src/media/analysis/CFileInfo.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "quicktime/GraphicsImport.h"
#include "quicktime/MovieFrames.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/media/analysis/CFileBitIO.h"
#include "src/media/analysis/MPEGHeaderParsers.h"
#include "src/media/analysis/MPEGSampleDescription.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns an unknown file into sample-description entries and media information.
// GetSampleDescriptions clears the old results and hands the file to one step after another. The
// sound and AC-3 steps fill fMediaInfo themselves and add one entry, while the still and movie
// steps store their entries first and then let SetMediaInfo derive fMediaInfo from them. The steps
// share the fields for duration, frame rate, data rate and size, with durations in 90 kHz units
// and frame rates in 16.16 fixed point. Sound and MPEG descriptions are read as big-endian bytes,
// other picture and video descriptions as native structs.
constexpr long kAC3Probe = 4096;
constexpr const char* kAC3Extensions = ".ac3";

// Gives a new handle that the caller owns, or null when memory runs out.
Handle HandleOf(const std::vector<UInt8>& bytes) {
    Handle handle = NewHandle(Size(bytes.size()));
    if (handle) std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

void Put16(std::vector<UInt8>& b, UInt32 v) {
    b.push_back(UInt8(v >> 8));
    b.push_back(UInt8(v));
}

// The high half goes first, so both helpers append big-endian values whatever the processor's own
// byte order.
void Put32(std::vector<UInt8>& b, UInt32 v) {
    Put16(b, v >> 16);
    Put16(b, v);
}

// The 36 bytes of a sound description of version 0.
std::vector<UInt8> SoundDescriptionBytes(OSType format, UInt32 size, SInt16 channels, UInt32 rate, UInt16 version) {
    std::vector<UInt8> b;
    // The size is passed in rather than counted, because the AC-3 step asks for 52 and appends the
    // last 16 bytes itself.
    Put32(b, size), Put32(b, format), Put32(b, 0), Put16(b, 0), Put16(b, 1);
    Put16(b, version), Put16(b, 0), Put32(b, format == 'ac3 ' ? 'AC-3' : 0);
    // Channels land at byte 24 and the 16.16 sample rate at byte 32, the offsets
    // DescribesSomething and SetMediaInfo read.
    Put16(b, UInt16(channels)), Put16(b, 16), Put16(b, 0), Put16(b, 0), Put32(b, rate << 16);
    return b;
}

// An 80-bit IEEE extended number as whole units, a fraction truncated.
SInt32 ExtendedToLong(const UInt8* p) {
    const int exponent = (ReadBE16(p) & 0x7FFF) - 16383;
    const UInt64 mantissa = ReadBE64(p + 2);
    // Negative numbers, values below 1 and exponents over 31 give 0, which TakeAIFF refuses as a
    // sample rate.
    if (exponent < 0 || exponent > 31 || (p[0] & 0x80)) return 0;
    // The mantissa has its leading 1 in bit 63. For 44100 the exponent is 15, so a shift by 48
    // turns 0xAC44000000000000 into 0xAC44, which is 44100.
    return SInt32(mantissa >> (63 - exponent));
}

OSType DescriptionFormat(Handle description, UInt32 kindFlags) {
    if (!description || GetHandleSize(description) < 8) return 0;
    // Images are read through the struct in native order. An MPEG description is byte data even
    // when it has the video flag, so it takes the big-endian path below with the sound
    // descriptions.
    if ((kindFlags & (CFileInfo::kPictureFlag | CFileInfo::kVideoFlag)) && !(kindFlags & CFileInfo::kMPEGFlag))
        return reinterpret_cast<const ImageDescription*>(*description)->cType;
    return ReadBE32(*description + 4);
}

// The media call resizes the empty handle to fit. An error, or a result shorter than the 16 bytes
// common to sample descriptions, gives null; otherwise the caller owns the handle.
Handle GetIndMediaSampleDescription(Media media, long index) {
    Handle description = NewHandle(0);
    if (!description) return nullptr;
    GetMediaSampleDescription(media, index, description);
    if (GetMoviesError() != noErr || GetHandleSize(description) < 16) {
        DisposeHandle(description);
        return nullptr;
    }
    return description;
}

// Video is tested first, so a track with both flags is judged by its picture size. Other tracks
// are judged as sound, by channel count and rate. The handle's size is checked before a field is
// read, as a description may be shorter than the layout expected.
bool DescribesSomething(Handle description, UInt32 kindFlags) {
    if (kindFlags & CFileInfo::kVideoFlag) {
        const ImageDescription& image = **reinterpret_cast<ImageDescriptionHandle>(description);
        return GetHandleSize(description) >= Size(sizeof(ImageDescription)) && image.width > 0 && image.height > 0;
    }
    const auto* bytes = reinterpret_cast<const UInt8*>(*description);
    return GetHandleSize(description) >= 36 && ReadBE16(bytes + 24) > 0 && ReadBE32(bytes + 32) > 0;
}

// Lets a unique_ptr dispose the movie on whichever path TakeMovie returns.
struct MovieCloser {
    void operator()(MovieRecord* movie) const { DisposeMovie(movie); }
};

} // namespace

void CFileInfo::GetSampleDescriptions() {
    if (fAnalysed) return;
    // Set before the work starts, so a later call returns at once even if a step below throws.
    fAnalysed = true;
    Reset();
    fDuration = 0;
    fFrameRate = fDataRate = fWidth = fHeight = 0;
    const TFSSpec spec = fFileSpec;
    if (GetSettingsFromVCDFile(spec) || GetSettingsFromMPEGFile(spec) || TakeAIFF(spec) || TakeSoundDesigner(spec) ||
        TakeStill(spec))
        return;
    // The AC-3 probe runs only for a matching name or file type; other files go straight on to the
    // movie step.
    const bool ac3Candidate = spec.GetName().HasSuffix(TCFString(kAC3Extensions)) || spec.GetFileType() == 'AC-3';
    if (ac3Candidate && GetSettingsFromAC3File(spec)) return;
    // The last resort, whose result is not needed: if it fails too, the record has no entries.
    TakeMovie(spec);
}

// Describes uncompressed sound for the AIFF and Sound Designer steps. The length given is the
// number of sound bytes, which for AIFF is less than the whole file, and it replaces fFileLength.
void CFileInfo::TakeSoundFile(OSType format, SInt16 channels, SInt32 bits, SInt32 rate, SInt64 length) {
    fFileLength = length;
    FileMediaInfo& info = fMediaInfo;
    info.mediaFormat = format;
    info.hasAudio = info.fixedRate = true;
    FileAudioInfo& audio = info.audio;
    audio.format = 'pcm ';
    audio.channels = channels;
    const SInt64 product = SInt64(channels) * bits * rate;
    // Multiplying before dividing keeps the precision. Two channels of 16 bits at 44100 make
    // 1411200 bits a second, so 1764000 bytes last 10 seconds, or 900000 units. A zero product
    // gives duration 0 instead of a division by zero.
    audio.duration = product ? length * 8 * 90000 / product : 0;
    audio.sampleRate = rate;
    audio.bitRate = SInt32(product);
    audio.bitsPerSample = bits;
    fDuration = audio.duration;
    // Sound has no frames of its own; 30 frames a second gives GetDurationHMSF a rate to work
    // with.
    fFrameRate = 30 << 16;
    fDataRate = SInt32(product);
    AddEntry(kAudioFlag, format, HandleOf(SoundDescriptionBytes('twos', 36, channels, UInt32(rate), 0)));
}

// The form, 'COMM' and 'SSND' of an AIFF or AIFF-C file, every chunk checked
// against the file's length.
bool CFileInfo::TakeAIFF(const TFSSpec& spec) {
    try {
        CBigFile file(spec, false);
        file.Open(fsRdPerm);
        const SInt64 length = file.GetLength().Value();
        UInt8 header[12];
        if (length < 12) return false;
        file.Read(header, 12, Int64(0));
        const UInt32 form = ReadBE32(header + 8);
        if (ReadBE32(header) != 'FORM' || (form != 'AIFF' && form != 'AIFC')) return false;
        SInt16 channels = 0;
        SInt32 bits = 0, rate = 0;
        // Stays -1 until an 'SSND' chunk is seen, which tells a missing chunk from an empty one:
        // size 0 is accepted, a missing chunk is not.
        SInt64 sound = -1;
        for (SInt64 at = 12; at + 8 <= length;) {
            UInt8 chunk[26] = {};
            file.Read(chunk, 8, Int64(at));
            const SInt64 size = ReadBE32(chunk + 4);
            // The size is a 64-bit value here, so the sum cannot wrap even for a chunk size near 4
            // GB.
            if (at + 8 + size > length) return false;
            if (ReadBE32(chunk) == 'COMM' && size >= 18) {
                // The 18 bytes follow the chunk header in the buffer: channels at 8, sample bits
                // at 14 and the 10-byte rate at 16, ending exactly at byte 26.
                file.Read(chunk + 8, 18, Int64(at + 8));
                channels = SInt16(ReadBE16(chunk + 8));
                bits = ReadBE16(chunk + 14);
                rate = ExtendedToLong(chunk + 16);
                if (form == 'AIFC' && size >= 22) {
                    UInt8 compression[4];
                    file.Read(compression, 4, Int64(at + 26));
                    const UInt32 kind = ReadBE32(compression);
                    // A compressed AIFF-C file is left to the later steps, since the duration is
                    // computed from uncompressed samples.
                    if (kind != 'NONE' && kind != 'twos' && kind != 'sowt') return false;
                }
            } else if (ReadBE32(chunk) == 'SSND' && size >= 8) {
                // The first 8 bytes of the chunk are its offset and block size fields, not sound.
                sound = size - 8;
            }
            // Chunks are padded to an even length and the size leaves the pad out: a size of 25
            // advances 8 + 25 + 1 = 34 bytes.
            at += 8 + size + (size & 1);
        }
        if (channels <= 0 || bits <= 0 || rate <= 0 || sound < 0) return false;
        TakeSoundFile('aiff', channels, bits, rate, sound);
        return true;
    } catch (const LException&) {
        // A file that cannot be opened or read counts as not recognised, so the next step still
        // gets its turn.
        return false;
    }
}

// Recognises the file by three named 'STR ' resources that hold its sample size, rate and channel
// count as text. The whole data fork counts as sound.
bool CFileInfo::TakeSoundDesigner(const TFSSpec& spec) {
    const FSSpec fork = spec.GetFSSpec();
    const short saved = CurResFile();
    const ResFileRefNum file = FSpOpenResFile(&fork, fsRdPerm);
    if (file == -1) return false;
    // Get1NamedResource searches the current resource file only, so this file must be made
    // current; the former one is restored after closing.
    UseResFile(file);
    auto number = [](const char* name) -> double {
        unsigned char pascal[32];
        pascal[0] = UInt8(std::strlen(name));
        std::memcpy(pascal + 1, name, pascal[0]);
        Handle text = Get1NamedResource('STR ', pascal);
        if (!text || GetHandleSize(text) < 1) return 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(*text);
        // The length byte is limited to what the resource really holds, so a damaged string is not
        // read past its end.
        const size_t length = std::min<size_t>(bytes[0], size_t(GetHandleSize(text) - 1));
        const std::string value(reinterpret_cast<const char*>(bytes + 1), length);
        // The text has been copied into value, so the resource can go before the number is parsed.
        ReleaseResource(text);
        return std::strtod(value.c_str(), nullptr);
    };
    const double size = number("sample-size"), rate = number("sample-rate"), channels = number("channels");
    CloseResFile(file);
    UseResFile(saved);
    // Missing or unreadable numbers arrive as 0 and fail here. The test is a negated range, so a
    // NaN fails as well. The sample size is in bytes, hence the factor 8 below.
    if (!(size >= 1 && size <= 4 && rate >= 1 && rate < 1e6 && channels >= 1 && channels <= 64)) return false;
    SInt64 length = 0;
    try {
        CBigFile data(spec, false);
        data.Open(fsRdPerm);
        length = data.GetLength().Value();
    } catch (const LException&) {
        return false;
    }
    TakeSoundFile('SDII', SInt16(channels), SInt32(size) * 8, SInt32(rate), length);
    return true;
}

bool CFileInfo::TakeStill(const TFSSpec& spec) {
    const FSSpec file = spec.GetFSSpec();
    GraphicsImportComponent importer = nullptr;
    if (GetGraphicsImporterForFile(&file, &importer) != noErr) return false;
    ImageDescriptionHandle description = nullptr;
    const OSErr err = GraphicsImportGetImageDescription(importer, &description);
    CloseComponent(importer);
    if (err || !description) return false;
    const ImageDescription& image = **description;
    fWidth = image.width;
    fHeight = image.height;
    // The entry has to be stored before SetMediaInfo, which takes the picture's format and size
    // from it.
    AddEntry(kPictureFlag, image.cType, reinterpret_cast<Handle>(description));
    SetMediaInfo();
    return true;
}

bool CFileInfo::GetSettingsFromAC3File(const TFSSpec& spec) {
    UInt8 bytes[kAC3Probe];
    {
        CBigFile file(spec, false);
        file.Open(fsRdPerm);
        file.Read(bytes, kAC3Probe, Int64(0));
    }
    // The sync word reads 0x770B when the bytes of each 16-bit word are swapped; swapping them
    // back gives the 0x0B77 the parser and the check below expect.
    if (ReadBE16(bytes) == 0x770B)
        for (long i = 0; i + 1 < kAC3Probe; i += 2) std::swap(bytes[i], bytes[i + 1]);
    FileAudioInfo audio;
    if (ParseAc3(bytes, kAC3Probe, audio) != noErr || audio.format != 'ac3 ') return false;
    // One sync word may be chance, so a second must stand exactly one frame later and lie within
    // the probe. At 192 kbit/s and 48000 Hz a frame is 768 bytes, so the bytes at 768 are tested.
    if (audio.frameSize <= 0 || audio.frameSize + 2 > kAC3Probe || ReadBE16(bytes + audio.frameSize) != 0x0B77)
        return false;
    std::vector<UInt8> description = SoundDescriptionBytes('ac3 ', 52, audio.channels, UInt32(audio.sampleRate), 1);
    // The four extra fields of a version 1 sound description: samples per packet, bytes per
    // packet, bytes per frame and bytes per sample. An AC-3 frame holds 1536 samples.
    Put32(description, 1536), Put32(description, UInt32(audio.frameSize)), Put32(description, 0), Put32(description, 0);
    Handle handle = HandleOf(description);
    if (!handle) return false;
    // Members change only from here on, so a file refused above leaves nothing behind for the
    // movie step.
    fMediaInfo.mediaFormat = 'ac3 ';
    fMediaInfo.hasAudio = fMediaInfo.fixedRate = true;
    audio.duration = audio.bitRate ? fFileLength * 8 * 90000 / audio.bitRate : 0;
    fMediaInfo.audio = audio;
    fDuration = audio.duration;
    fFrameRate = 30 << 16;
    fDataRate = audio.bitRate;
    AddEntry(kAudioFlag, 'ac3 ', handle);
    return true;
}

bool CFileInfo::TakeMovie(const TFSSpec& spec) {
    const FSSpec file = spec.GetFSSpec();
    short reference = 0;
    if (OpenMovieFile(&file, &reference, fsRdPerm) != noErr) return false;
    Movie opened = nullptr;
    const OSErr err = NewMovieFromFile(&opened, reference, nullptr, nullptr, 0, nullptr);
    // The movie keeps its own reference to its data, so the file can be closed before the movie is
    // used.
    CloseMovieFile(reference);
    if (err || !opened) return false;
    std::unique_ptr<MovieRecord, MovieCloser> movie(opened);
    if (!GetSettingsFromMovie(movie.get())) return false;
    SetMediaInfo();
    SetDVInfo();
    const TimeScale scale = GetMovieTimeScale(movie.get());
    // The division comes first and cuts the poster time to whole seconds: 1500 at scale 600 gives
    // 2 seconds, or 180000. Without a time scale the preview time is left as it was.
    if (scale > 0) fPreviewTime = SInt64(GetMoviePosterTime(movie.get()) / scale) * 90000;
    return true;
}

// Makes one entry for each usable track, from its first sample description, and fails when no
// track gives one. It does not fill fMediaInfo; TakeMovie calls SetMediaInfo for that.
bool CFileInfo::GetSettingsFromMovie(Movie movie) {
    const TimeScale scale = GetMovieTimeScale(movie);
    const SInt64 duration = GetMovieDuration(movie);
    fDuration = scale > 0 ? duration * 90000 / scale : 0;
    SInt64 size = 0;
    if (duration > 0 && GetMovieDataSize64(movie, 0, TimeValue(duration), &size) == noErr)
        fDataRate = SInt32(size * scale * 8 / duration);
    Rect bounds;
    GetMovieNaturalBoundsRect(movie, &bounds);
    fWidth = bounds.right - bounds.left;
    fHeight = bounds.bottom - bounds.top;
    for (long index = 1; index <= GetMovieTrackCount(movie) && fSampleDescriptionCount < kMaxSampleDescriptions;
         ++index) {
        Media media = GetTrackMedia(GetMovieIndTrack(movie, index));
        if (!media) continue;
        OSType type = 0;
        GetMediaHandlerDescription(media, &type, nullptr, nullptr);
        UInt32 flags = 0;
        // The flags are separate bits, so adding them combines them, and a multiplexed MPEG track
        // can have all three.
        if (MediaHasCharacteristic(media, VisualMediaCharacteristic)) flags += kVideoFlag;
        if (MediaHasCharacteristic(media, AudioMediaCharacteristic)) flags += kAudioFlag;
        if (MediaHasCharacteristic(media, kCharacteristicIsAnMpegTrack)) flags += kMPEGFlag;
        if (!flags) continue;
        const SInt64 mediaDuration = GetMediaDuration(media);
        if (MediaHasCharacteristic(media, kCharacteristicHasVideoFrameRate))
            fFrameRate = mediaDuration > 0 ? SInt32(std::trunc(double(GetMediaSampleCount(media)) *
                                                              GetMediaTimeScale(media) * 65536 / double(mediaDuration)))
                                           : 0;
        Handle description = GetIndMediaSampleDescription(media, 1);
        // A track whose pictures have no size or whose sound has no rate is
        // a guess of the demuxer at data it does not know, not a movie.
        if (description && !DescribesSomething(description, flags)) {
            DisposeHandle(description);
            description = nullptr;
        }
        if (description) AddEntry(flags, type, description);
    }
    return fSampleDescriptionCount > 0;
}

// Derives fMediaInfo from the stored entries. An MPEG or picture entry settles the whole file and
// ends the loop; otherwise tracks are merged, a later one of the same kind replacing the earlier.
void CFileInfo::SetMediaInfo() {
    FileMediaInfo& info = fMediaInfo;
    info.fileLength = fFileLength;
    for (long i = 0; i < fSampleDescriptionCount; ++i) {
        const Entry& entry = fEntries[i];
        if ((entry.kindFlags & kMPEGFlag) && IsMPEGSampleDescription(entry.description)) {
            CFileBitIO io(fFileSpec);
            FillMPEGInfo(entry.description, io);
            return;
        }
        if (entry.kindFlags & kVideoFlag) {
            OSType format = DescriptionFormat(entry.description, entry.kindFlags);
            // An unreadable description falls back on the track's handler type.
            info.video.format = format ? format : entry.format;
            info.video.width = fWidth;
            info.video.height = fHeight;
            info.video.duration = fDuration;
            info.video.frameRate = fFrameRate;
            // Length of a frame in 90 kHz units: 30 frames a second give 3000, and 1964115 gives
            // 3003.
            info.video.frameDuration = fFrameRate ? SInt32(SInt64(90000) * 65536 / fFrameRate) : 0;
            info.video.bitRate = fDataRate;
            info.video.vbvBufferSize = 0;
            info.hasVideo = true;
            info.mediaFormat = info.video.format;
        } else if (entry.kindFlags & kAudioFlag) {
            const auto* bytes = reinterpret_cast<const UInt8*>(*entry.description);
            info.audio.format = ReadBE32(bytes + 4);
            info.audio.layer = info.audio.errorProtection = 0;
            if (GetHandleSize(entry.description) >= 36) {
                info.audio.channels = SInt16(ReadBE16(bytes + 24));
                info.audio.sampleRate = SInt32(ReadBE32(bytes + 32) >> 16);
            }
            info.audio.duration = fDuration;
            info.audio.bitRate = fDataRate;
            info.hasAudio = true;
            // Sound names the file only while nothing else has. Video sets the format
            // unconditionally, so it wins whatever the order of the tracks.
            if (!info.mediaFormat) info.mediaFormat = entry.format;
        } else if (entry.kindFlags & kPictureFlag) {
            const ImageDescription& image = **reinterpret_cast<ImageDescriptionHandle>(entry.description);
            info.picture = FilePictureInfo{image.cType, image.width, image.height};
            info.mediaFormat = entry.format;
            info.hasPicture = true;
            fWidth = image.width;
            fHeight = image.height;
            return;
        }
    }
}

// One DV entry is enough to mark the whole file, while the flag is set only on the entries that
// are DV. It needs the entries, so it runs after they are collected.
void CFileInfo::SetDVInfo() {
    for (long i = 0; i < fSampleDescriptionCount; ++i) {
        Entry& entry = fEntries[i];
        if (IsDVMediaFormat(DescriptionFormat(entry.description, entry.kindFlags))) {
            entry.kindFlags |= kDVFlag;
            fMediaInfo.isDV = true;
        }
    }
}
