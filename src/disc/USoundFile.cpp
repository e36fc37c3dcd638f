/*
 * Swaps the bytes of audio samples in place and works out the type of a sound file. The type
 * stored with the file wins; otherwise the name, then the volume, then a trial opening decide.
 */
#include "src/disc/USoundFile.h"

#include "src/audio/soundfiles/CAIFFFile.h"
#include "src/builders/hfs/UHFS.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"

#include <utility>

namespace {
constexpr long kSectorBytes = 2352;
constexpr UInt16 kAudioCDFileSystem = 0x4A48;
} // namespace

void USoundFile::SwapSectorFrames(char* buffer, long sectors) {
    // One sector takes i from 0 to 2350, which is 1176 swaps; a second call restores the buffer.
    for (long i = 0; i + 1 < sectors * kSectorBytes; i += 2) std::swap(buffer[i], buffer[i + 1]);
}

OSType USoundFile::GetFileType(const TFSSpec& file) {
    if (OSType type = file.GetFileType()) return type;
    TCFString name = file.GetName().Lowercase();
    if (!name.HasSuffix(TCFString(".cdda")) && !name.HasSuffix(TCFString(".aif")) &&
        !name.HasSuffix(TCFString(".aiff")))
        return 0;
    if (UHFS::GetFSID(file.GetVolume()) == kAudioCDFileSystem) return 'trak';
    // Any failure to open the file as AIFF becomes type 0, so nothing thrown here reaches the
    // caller.
    try {
        CAIFFFile aiff;
        aiff.Specify(file);
        aiff.Open(fsRdPerm);
        aiff.Close();
        return 'AIFF';
    } catch (...) {
        return 0;
    }
}
