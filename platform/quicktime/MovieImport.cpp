/*
 * Imports the first 'snd ' resource of a file as a new sound track of a movie. LoadSoundResource
 * copies the resource, ReadSound finds the sound header and fills an ImportedSound with the format
 * and packets, and MovieImportFile hangs that on a new track and works out durations. The movie is
 * changed only after loading and parsing have succeeded, so a failed import adds no track.
 */
#include "quicktime/MovieImport.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "quicktime/MovieExportInstance.h"
#include "quicktime/MovieRecords.h"
#include "quicktime/SoundConverter.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UInt16 kDataPointerFlag = 0x8000;
constexpr UInt16 kSoundCmd = 80, kBufferCmd = 81;
constexpr UInt8 kStandardHeader = 0x00, kExtendedHeader = 0xFF, kCompressedHeader = 0xFE;
constexpr size_t kStandardHeaderSize = 22, kLongHeaderSize = 64;

class Reader {
public:
    Reader(const UInt8* data, size_t size) : fData(data), fSize(size) {}
    // Compares by subtraction after at is known to be inside, so a huge offset from the file
    // cannot overflow a sum. The accessors below do no checking; callers ask Has first.
    bool Has(size_t at, size_t n) const { return at <= fSize && n <= fSize - at; }
    UInt16 U16(size_t at) const { return UInt16(fData[at] << 8 | fData[at + 1]); }
    UInt32 U32(size_t at) const { return UInt32(U16(at)) << 16 | U16(at + 2); }
    const UInt8* At(size_t at) const { return fData + at; }
    size_t Size() const { return fSize; }

private:
    const UInt8* fData;
    size_t fSize;
};

// The offset of the sound header named by the first sound or buffer command.
bool FindSoundHeader(const Reader& r, size_t& header) {
    if (!r.Has(0, 2)) return false;
    const UInt16 format = r.U16(0);
    size_t at = 2;
    if (format == 1) {
        if (!r.Has(at, 2)) return false;
        // Skips the count and its 6-byte entries. With one data format the command count is at
        // offset 10 and the first command at 12; in format 2 they are at 4 and 6.
        at += 2 + size_t(r.U16(at)) * 6; // data formats: id and init option
    } else if (format == 2) {
        at += 2; // reference count
    } else {
        return false;
    }
    if (!r.Has(at, 2)) return false;
    const UInt16 commands = r.U16(at);
    at += 2;
    for (UInt16 i = 0; i < commands; ++i, at += 8) {
        if (!r.Has(at, 8)) return false;
        const UInt16 command = r.U16(at);
        // The top bit of a command is only a flag, so 0x8051 and 0x0051 both count as kBufferCmd.
        if ((command & ~kDataPointerFlag) != kSoundCmd && (command & ~kDataPointerFlag) != kBufferCmd) continue;
        // The offset, counted from the start of the resource, sits in the last four bytes of the
        // 8-byte command. It is not yet checked; ReadSound does that before using it.
        header = r.U32(at + 4);
        return true;
    }
    return false;
}

// Packets of the compressed formats: frames each holds and its bytes per
// channel.
bool CompressedPacket(OSType format, UInt32& frames, UInt32& bytes) {
    switch (format) {
    case 'MAC3': frames = 6, bytes = 2; return true;
    case 'MAC6': frames = 6, bytes = 1; return true;
    case 'ima4': frames = 64, bytes = 34; return true;
    default: return false;
    }
}

OSErr ReadSound(const Reader& r, ImportedSound& sound) {
    size_t header = 0;
    if (!FindSoundHeader(r, header) || !r.Has(header, kStandardHeaderSize)) return badFormat;
    // Sound that lies elsewhere in memory is not in the file.
    if (r.U32(header) != 0) return badFormat;
    // Keeps the whole hertz of a 16.16 rate: 0x56EE8BA3 becomes 22254.
    sound.sampleRate = r.U32(header + 8) >> 16;
    const UInt8 encode = *r.At(header + 20);
    UInt64 packets = 0;
    size_t data = 0;
    if (encode == kStandardHeader) {
        sound.format = 'raw ';
        sound.channels = 1;
        sound.sampleSize = 8;
        // The standard header is 8-bit mono, so the length at offset 4 is the packet count as
        // well. The longer headers hold the channel count at that offset and their own count at
        // 22.
        packets = r.U32(header + 4);
        data = header + kStandardHeaderSize;
    } else if (encode == kExtendedHeader || encode == kCompressedHeader) {
        if (!r.Has(header, kLongHeaderSize)) return badFormat;
        sound.channels = SInt16(r.U32(header + 4));
        packets = r.U32(header + 22);
        data = header + kLongHeaderSize;
        if (encode == kExtendedHeader) {
            sound.sampleSize = SInt16(r.U16(header + 48));
            sound.format = sound.sampleSize == 16 ? 'twos' : 'raw ';
            if (sound.sampleSize != 8 && sound.sampleSize != 16) return badFormat;
            // One frame of all channels is a packet: 16-bit stereo takes 4 bytes. The max keeps a
            // zero or negative channel count out of the product; such a sound is refused further
            // down.
            sound.bytesPerPacket = UInt32(sound.sampleSize / 8) * UInt32(std::max<SInt16>(sound.channels, 1));
        } else {
            const SInt16 compression = SInt16(r.U16(header + 56));
            // Compression ids 3 and 4 name their formats directly; for others the format code is
            // read from the header. A format CompressedPacket does not list is refused, because
            // its packet size would be unknown.
            sound.format = compression == 3 ? 'MAC3' : compression == 4 ? 'MAC6' : OSType(r.U32(header + 40));
            sound.sampleSize = 16;
            UInt32 bytes = 0;
            if (!CompressedPacket(sound.format, sound.samplesPerPacket, bytes)) return badFormat;
            // For 'ima4' in stereo this is 34 * 2 = 68 bytes, holding 64 frames.
            sound.bytesPerPacket = bytes * UInt32(std::max<SInt16>(sound.channels, 1));
        }
    } else {
        return badFormat;
    }
    if (sound.channels < 1 || sound.channels > 2 || sound.sampleRate == 0) return badFormat;
    if (encode == kStandardHeader) sound.bytesPerPacket = 1;
    // A header that claims more than the resource holds gives what is there.
    const UInt64 room = (r.Size() - data) / sound.bytesPerPacket;
    packets = std::min(packets, room);
    sound.data.assign(r.At(data), r.At(data) + packets * sound.bytesPerPacket);
    return sound.data.empty() ? OSErr(badFormat) : OSErr(noErr);
}

// The first 'snd ' resource of the file, copied; the current resource file
// is left as it was.
OSErr LoadSoundResource(const FSSpec& file, std::vector<UInt8>& bytes) {
    const short saved = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&file, 1);
    if (fork == -1) {
        const OSErr err = ResError();
        return err ? err : resFNotFound;
    }
    // Get1IndResource looks only in the current resource file, so the fork must be made current
    // first.
    UseResFile(fork);
    OSErr err = noErr;
    if (Handle resource = Get1IndResource('snd ', 1)) {
        // The copy must come before the resource is released and its file closed, as the handle is
        // not valid after that.
        bytes.assign(reinterpret_cast<const UInt8*>(*resource),
                     reinterpret_cast<const UInt8*>(*resource) + GetHandleSize(resource));
        ReleaseResource(resource);
    } else {
        err = resNotFound;
    }
    CloseResFile(fork);
    UseResFile(saved);
    return err;
}

} // namespace

OSErr MovieImportFile(ComponentInstance ci, const FSSpec* theFile, Movie theMovie, Track, Track* usedTrack,
                      TimeValue, TimeValue* addedDuration, long, long* outFlags) {
    // The outputs are cleared before the first check, so a caller sees null and zeros on each
    // error return.
    if (usedTrack) *usedTrack = nullptr;
    if (addedDuration) *addedDuration = 0;
    if (outFlags) *outFlags = 0;
    if (!ci || ci->description.componentType != 'eat ' || ci->description.componentSubType != 'sfil')
        return AnswerMovies(badComponentInstance);
    if (!theFile || !theMovie) return AnswerMovies(paramErr);
    std::vector<UInt8> resource;
    if (OSErr err = LoadSoundResource(*theFile, resource)) return AnswerMovies(err);
    auto sound = std::make_shared<ImportedSound>();
    if (OSErr err = ReadSound(Reader(resource.data(), resource.size()), *sound)) return AnswerMovies(err);

    // An empty movie takes the sound's own time scale, so that the track
    // lasts exactly as long as its media.
    if (theMovie->tracks.empty()) theMovie->timeScale = TimeScale(sound->sampleRate);
    TrackRecord& track = theMovie->tracks.emplace_back();
    // The id is the track's place in the list counted from 1, as the new record is already
    // included in the size.
    track.id = UInt32(theMovie->tracks.size());
    track.media.type = SoundMediaType;
    track.media.movie = theMovie;
    track.media.imported = sound;
    track.media.timeScale = TimeScale(sound->sampleRate);
    // Whole packets times frames per packet: 6800 bytes of stereo 'ima4' are 100 packets, or 6400
    // frames, and one frame is one unit of media time.
    track.media.duration = TimeValue64(sound->data.size() / sound->bytesPerPacket) * sound->samplesPerPacket;
    // Converts media time to movie time, multiplying first to keep precision: 44100 frames at
    // 22050 Hz in a movie of scale 600 give 1200. A remainder is cut off.
    track.duration = track.media.duration * theMovie->timeScale / track.media.timeScale;
    // The movie lasts as long as its longest track, so a shorter sound leaves its duration alone.
    theMovie->duration = std::max(theMovie->duration, track.duration);
    if (usedTrack) *usedTrack = &track;
    if (addedDuration) *addedDuration = TimeValue(track.duration);
    if (outFlags) *outFlags = movieImportCreateTrack;
    return AnswerMovies(noErr);
}
