/*
 * Chooses a reader for a file, opens it, and supplies the defaults that readers override.
 * OpenSoundFile picks the class, then specifies and opens the file; Open calls the virtual
 * ParseSound, which fills the format and data start that the other methods rely on.
 */
#include "src/audio/soundfiles/CSoundFile.h"

#include "src/audio/mp3/CMPEGAudioFile.h"
#include "src/audio/mp3/UMP3.h"
#include "src/audio/soundfiles/CAIFFFile.h"
#include "src/audio/soundfiles/CSD2File.h"
#include "src/contents/bincue/CBinSoundFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"

#include <memory>

namespace {

CSoundFile* NewReaderFor(const TFSSpec& spec) {
    OSType type = spec.GetFileType();
    // Only a file without a type is judged by name and content; a type that is set is taken as it
    // stands.
    if (type == 0) type = CSoundFile::TypeFromNameAndContent(spec);
    if (type == 'AIFF' || type == 'AIFC') return new CAIFFFile;
    if (type == 'Sd2f') return new CSD2File;
    if (UMP3::IsMP3File(spec, type)) return new CMPEGAudioFile;
    if (CBinSoundFile::IsValidBinSoundFile(spec)) return new CBinSoundFile(0);
    LException::Throw(paramErr);
}

} // namespace

bool CSoundFile::HasAIFFSuffix(const TFSSpec& spec) {
    TCFString name = spec.GetName();
    return name.HasSuffix(TCFString(".aif")) || name.HasSuffix(TCFString(".aiff")) ||
           name.HasSuffix(TCFString(".cdda"));
}

OSType CSoundFile::TypeFromNameAndContent(const TFSSpec& spec) {
    if (!HasAIFFSuffix(spec)) return 0;
    try {
        // Opening runs the full AIFF parse, so a wrong suffix on other content ends in the handler
        // and answers 0.
        CAIFFFile file;
        file.Specify(spec);
        file.Open(fsRdPerm);
        file.Close();
        return 'AIFF';
    } catch (...) {
        return 0;
    }
}

CSoundFile::CSoundFile() : CBigFile(true, true) {}

CSoundFile::~CSoundFile() = default;

CSoundFile* CSoundFile::OpenSoundFile(const TFSSpec& spec) {
    // The reader is held here until it is open, so a throw from Specify or Open deletes it.
    std::unique_ptr<CSoundFile> reader(FailNIL(NewReaderFor(spec)));
    reader->Specify(spec);
    reader->Open(fsRdPerm);
    return reader.release();
}

void CSoundFile::Open(signed char permission) {
    // The fork must be open first, since parsers read from it and ask its length.
    CBigFile::Open(permission);
    ParseSound();
}

void CSoundFile::SetMark(Int64 mark) {
    CBigFile::SetMark(mark);
}

Int64 CSoundFile::GetMark() {
    return CBigFile::GetMark();
}

void CSoundFile::GetSoundInfo(tSoundInfo* info) {
    *info = fSoundInfo;
}

SInt32 CSoundFile::GetSoundDataLength() {
    return SInt32(UInt32(fSoundInfo.numFrames) * UInt32(fSoundInfo.bytesPerFrame));
}

TCFString CSoundFile::GetTrackTitle() {
    return GetName().RemoveSuffix();
}

TCFString CSoundFile::GetTrackArtist() {
    return TCFString();
}

void CSoundFile::SetSoundMark(Int64 position) {
    // Valid only after a parse, which sets the data start: with data at byte 54, position 100 is
    // byte 154 of the fork.
    SetMark(fDataStart + position);
}

void CSoundFile::GetDescription(TCFString& name, TCFString& kind) {
    name = GetName();
    kind = TCFString();
}

short CSoundFile::GetMarkers(short, short, unsigned long*) {
    return 0;
}

Int64 CSoundFile::GetHeaderLengthBytes() {
    return fDataStart;
}

void CSoundFile::ReadSoundBytes(char* buffer, long count) {
    // Bytes arrive in the file's own order; the caller asks SoundBytesAreSwapped whether to swap
    // them.
    ReadSome(buffer, count);
}

bool CSoundFile::SoundBytesAreSwapped() {
    return false;
}

void CSoundFile::ParseSound() {}
