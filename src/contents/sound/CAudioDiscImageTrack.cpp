#include "src/contents/sound/CAudioDiscImageTrack.h"

CAudioDiscImageTrack::CAudioDiscImageTrack() : CDataSound(false) {}

CAudioDiscImageTrack::~CAudioDiscImageTrack() = default;

// The index-0 part is the pregap the recorder takes from the image, so it is
// not counted twice.
long CAudioDiscImageTrack::GetNumSectors() {
    const long sectors = CDataSound::GetNumSectors();
    return fAllowPregap ? sectors - fIndex0Length : sectors;
}
