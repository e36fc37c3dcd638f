/*
 * Fills the whole buffer with zero bytes, and zero samples are silence.
 */
#include "src/contents/sound/CEmptyAudioTrack.h"

#include <cstring>

OSErr CEmptyAudioTrack::ReadSectors(char* buffer, long count) {
    std::memset(buffer, 0, size_t(count) * kAudioSectorSize);
    return noErr;
}
