/*
 * Lets a track of a bin image pass for a sound region. ParseSound reads the sheet into fCue and
 * derives from it the format, the data's start, the frame count, the name and the markers that the
 * base classes work with. The track queries only look into fCue, so before ParseSound has run they
 * answer as for a track that does not exist. Region 0 stands for the whole image and skips the
 * per-track checks.
 */
#include "src/contents/bincue/CBinSoundFile.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

#include <algorithm>

namespace {

constexpr SInt32 kAudioSectorSize = 2352;
constexpr long kRegionNameLength = 31;

void ThrowIfError(SInt32 err) {
    if (err) LException::Throw(err);
}

} // namespace

CBinSoundFile::CBinSoundFile(long track) : CSD2Region(track) {}

CBinSoundFile::~CBinSoundFile() = default;

short CBinSoundFile::GetMarkers(short kinds, short max, unsigned long* positions) {
    // Calls the CSD2File version by name, passing over whatever CSD2Region does with markers.
    return CSD2File::GetMarkers(kinds, max, positions);
}

// The whole image takes its first track's byte order: a sheet names one file.
bool CBinSoundFile::SoundBytesAreSwapped() {
    // Track 0 has no record, and asking for it would give the default byte order whatever the
    // sheet says.
    return fCue.GetTrackEncoding(fRegion == 0 ? 1 : Track()) == kBinFileBinary;
}

void CBinSoundFile::ParseSound() {
    // Cleared before the first step that can throw, so a failed parse does not leave an earlier
    // sound's format behind.
    fSoundInfo = tSoundInfo();
    fDataStart = 0;
    ThrowIfError(fCue.InitWithBinFile(fFile));
    Int64 dataLength = GetLength();
    if (fRegion != 0) {
        if (fRegion < 1 || fRegion > long(fCue.GetNumTracks())) LException::Throw(paramErr);
        BinTrackInfo info;
        ThrowIfError(fCue.GetTrackInfo(Track(), info));
        // The format set below is fixed, so other sector layouts cannot be described by it: 2352
        // bytes are 588 frames of 4 bytes.
        if (info.mode != kBinModeAudio || info.sectorSize != kAudioSectorSize) LException::Throw(paramErr);
        fDataStart = info.offset;
        dataLength = info.byteLength;
    }
    fSoundInfo.numChannels = 2;
    fSoundInfo.sampleSize = 16;
    fSoundInfo.sampleRate = 44100;
    fSoundInfo.bytesPerFrame = 4;
    // Two 16-bit channels make 4 bytes a frame, and a partial frame at the end is dropped. A track
    // of 75 sectors has 176400 bytes, which gives 44100 frames, one second.
    fSoundInfo.numFrames = SInt32((dataLength / Int64(4)).Lo32());
    fSoundInfo.reserved = 1;
    TCFString name = GetTrackName();
    fRegionName = name.Substring(0, std::min<long>(name.Length(), kRegionNameLength));
    // The marker list is a new handle or null; it goes straight to AdoptMarkers and nothing is
    // kept here.
    AdoptMarkers(fCue.GetMarkerList());
}

long CBinSoundFile::GetCurrentTrack() { return fRegion; }

long CBinSoundFile::GetNumTracks() { return fCue.GetNumTracks(); }

void CBinSoundFile::GetTrackInfo(BinTrackInfo& info) { ThrowIfError(fCue.GetTrackInfo(Track(), info)); }

UInt8 CBinSoundFile::GetTrackMode() { return fCue.GetTrackMode(Track()); }

SInt32 CBinSoundFile::GetSectorSize() { return fCue.GetSectorSize(Track()); }

SInt32 CBinSoundFile::GetNumSectors() { return fCue.GetNumSectors(Track()); }

bool CBinSoundFile::HasPregapData() { return fCue.HasPregapData(Track()); }

SInt32 CBinSoundFile::GetPregapSize() { return fCue.GetPregapSize(Track()); }

SInt32 CBinSoundFile::GetPostgapSize() { return fCue.GetPostgapSize(Track()); }

TCFString CBinSoundFile::GetTrackName() {
    TCFString name;
    fCue.GetTrackName(Track(), name);
    return name;
}

bool CBinSoundFile::GetCopyProhibited() { return fCue.GetCopyProhibited(Track()); }

bool CBinSoundFile::GetPreEmphasis() { return fCue.GetPreEmphasis(Track()); }

const CCueInfo& CBinSoundFile::GetCueInfo() { return fCue; }

void CBinSoundFile::GetISRC(unsigned char* isrc) { fCue.GetISRC(Track(), isrc); }

bool CBinSoundFile::IsValidBinSoundFile(const TFSSpec& image, CCueInfo& cue) {
    try {
        // Counts audio tracks only, so an image whose sheet lists nothing but data tracks is
        // refused.
        return cue.InitWithBinFile(image) == noErr && cue.GetNumAudioTracks() > 0;
    } catch (...) {
        return false;
    }
}

bool CBinSoundFile::IsValidBinSoundFile(const TFSSpec& image) {
    CCueInfo cue;
    return IsValidBinSoundFile(image, cue);
}
