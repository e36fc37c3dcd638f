/*
 * Presents an MP3 file as plain 16-bit PCM. ParseSound must come first: it creates the reader,
 * collects the tags and fills in the sound format that the mark and read methods use to convert
 * between bytes and frames. Marks count decoded bytes, not positions in the MP3 file.
 */
#include "src/audio/mp3/CMPEGAudioFile.h"

#include "base/Endian.h"
#include "src/audio/mp3/TMP3_MPEGFileReader.h"
#include "src/audio/mp3/TMP3_StringList.h"
#include "src/audio/mp3/TMP3_TagInformation.h"
#include "src/audio/soundfiles/SoundFileStrings.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"

#include <new>

namespace {

constexpr long kWindowBytes = 32768;
constexpr long kBlockBytes = 4096;
constexpr long kBlocksPerRead = 8;
constexpr int kFirstMessage = 9386;

// The first tag with a non-empty value wins; a field left empty stays open to later tags.
void Fill(TCFString& field, bool has, const TCFString& value) {
    if (field.Length() == 0 && has)
        field = value;
}

}  // namespace

CMPEGAudioFile::CMPEGAudioFile() = default;

CMPEGAudioFile::~CMPEGAudioFile() = default;

bool CMPEGAudioFile::IsClassSpecificError(short code) {
    return code >= TMP3_MPEGFileReader::kFirstCode && code <= TMP3_MPEGFileReader::kLastCode;
}

void CMPEGAudioFile::ParseSound() {
    // The reader is kept even when its start fails, so a second call throws in that case as well.
    if (fReader)
        LException::Throw(TMP3_MPEGFileReader::kWrongState);
    fReader.reset(new (std::nothrow)
                      TMP3_MPEGFileReader(this, true, kWindowBytes, kBlockBytes, kBlocksPerRead, false));
    if (!fReader)
        LException::Throw(memFullErr);
    int status = fReader->Start(true);
    if (status != 0)
        ThrowStartError(status);
    FillTagInfo();
    short channels = fReader->IsStereo() ? 2 : 1;
    fSoundInfo = tSoundInfo();
    fSoundInfo.numChannels = channels;
    fSoundInfo.sampleSize = 16;
    fSoundInfo.sampleRate = SInt32(fReader->GetSampleRate());
    fSoundInfo.numFrames = SInt32(fReader->GetAudioFrameCount());
    // Two bytes per sample: 4 for stereo, 2 for mono.
    fSoundInfo.bytesPerFrame = 2 * channels;
    fSoundInfo.reserved = channels;
    // Offsets refer to the decoded sound, which has no header in front of it.
    fDataStart = 0;
}

void CMPEGAudioFile::ThrowStartError(int code) {
    if (!IsClassSpecificError(short(code)) || TMP3_MPEGFileReader::sErrorList == nullptr)
        LException::Throw(code);
    // Messages are numbered in step with the codes: code 3 would look up 9388.
    TCFString message(TMP3_MPEGFileReader::sErrorList->GetString(code + kFirstMessage - 1, true));
    message = message.ReplaceSubstring(TCFString("^1"), GetName());
    // Placeholders without a value are removed so that they don't show up in the message.
    for (const char* unused : {"^0", "^2", "^3"})
        message = message.ReplaceSubstring(TCFString(unused), TCFString());
    LException::Throw(code, message);
}

void CMPEGAudioFile::FillTagInfo() {
    if (!fReader)
        return;
    for (int i = 0; i < fReader->GetTagInformationCount(); ++i) {
        const TMP3_TagInformation* tag = fReader->GetTagInformation(i);
        Fill(fTags.title, tag->HasTitle(), tag->GetTitle());
        Fill(fTags.artist, tag->HasArtist(), tag->GetArtist());
        Fill(fTags.album, tag->HasAlbum(), tag->GetAlbum());
        Fill(fTags.year, tag->HasYear(), tag->GetYear());
        Fill(fTags.comment, tag->HasComment(), tag->GetComment());
        Fill(fTags.genre, tag->HasGenre(), tag->GetGenre());
    }
}

// A title tag takes precedence; without one the base class supplies the title.
TCFString CMPEGAudioFile::GetTrackTitle() {
    return fTags.title.Length() > 0 ? fTags.title : CSoundFile::GetTrackTitle();
}

TCFString CMPEGAudioFile::GetTrackArtist() {
    return fTags.artist.Length() > 0 ? fTags.artist : CSoundFile::GetTrackArtist();
}

void CMPEGAudioFile::GetDescription(TCFString& name, TCFString& kind) {
    name = GetName();
    kind = TCFString(kSoundFileKinds, kMP3Kind);
}

// Only whole frames can be addressed: in stereo, offset 4000 seeks to frame 1000 and offset 4002
// throws.
void CMPEGAudioFile::SetSoundMark(Int64 byteOffset) {
    long bytesPerFrame = fSoundInfo.bytesPerFrame;
    if (!fReader || bytesPerFrame == 0 || byteOffset.Value() % bytesPerFrame != 0)
        LException::Throw(TMP3_MPEGFileReader::kWrongState);
    int status = fReader->Seek(long(byteOffset.Value() / bytesPerFrame));
    if (status != 0)
        LException::Throw(status);
}

// The inverse of SetSoundMark, frames times bytes per frame; 0 before ParseSound.
Int64 CMPEGAudioFile::GetSoundMark() {
    if (!fReader)
        return 0;
    return Int64(fReader->GetAudioFramePointer()) * Int64(fSoundInfo.bytesPerFrame);
}

void CMPEGAudioFile::ReadSoundBytes(char* buffer, long count) {
    long bytesPerFrame = fSoundInfo.bytesPerFrame;
    // The buffer must start at an even address because the decoder writes 16-bit samples straight
    // into it, and they are then swapped in place. In stereo, 4608 bytes ask for 1152 frames.
    if (!fReader || bytesPerFrame == 0 || count % bytesPerFrame != 0 || (reinterpret_cast<uintptr_t>(buffer) & 1))
        LException::Throw(TMP3_MPEGFileReader::kWrongState);
    short* samples = reinterpret_cast<short*>(buffer);
    long read = fReader->ReadAudioFrames(samples, count / bytesPerFrame);
    if (read < 0)
        FailOSErr(OSStatus(read));
    // The decoder gives host order; sound bytes are big-endian.
    for (long i = 0; i < count / 2; ++i)
        samples[i] = short(EndianU16_NtoB(UInt16(samples[i])));
}
