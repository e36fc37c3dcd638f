#include "src/disc/tracks/USoundFile.h"

#include "src/audio/soundfiles/CSoundFile.h"
#include "src/builders/hfs/UHFS.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"

#include <utility>

namespace {
constexpr long kSectorBytes = 2352;
constexpr UInt16 kAudioCDFileSystem = 0x4A48;
} // namespace

void USoundFile::SwapSectorFrames(char* buffer, long sectors) {
    for (long i = 0; i + 1 < sectors * kSectorBytes; i += 2) std::swap(buffer[i], buffer[i + 1]);
}

OSType USoundFile::GetFileType(const TFSSpec& file) {
    if (OSType type = file.GetFileType()) return type;
    if (!CSoundFile::HasAIFFSuffix(file)) return 0;
    // The tracks of a mounted audio CD read as AIFF files but are the disc's.
    if (UHFS::GetFSID(file.GetVolume()) == kAudioCDFileSystem) return 'trak';
    return CSoundFile::TypeFromNameAndContent(file);
}
