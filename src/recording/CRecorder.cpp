#include "src/recording/CRecorder.h"

#include <cstdint>

CDisc* const CRecorder::kAnyDisc = reinterpret_cast<CDisc*>(intptr_t(-1));
Boolean CRecorder::cPreferDAO = false;
Boolean CRecorder::cSimulationMode = false;
CRecorder* gRecorder = nullptr;

CRecorder::~CRecorder() = default;

// kAnyDisc counts as a disc written track by track.
Boolean CRecorder::WritesDiscAtOnce(CDisc* disc) {
    return disc != kAnyDisc && gRecorder->CanWriteDiscAtOnce(disc);
}

void CRecorder::GetRecorderDataTrackSpacing(CDisc* disc, long* overhead, long* minPause) {
    long spacing = 0, pause = 0;
    if (gRecorder && !WritesDiscAtOnce(disc)) {
        spacing = gRecorder->GetTrackOverhead();
        pause = 150;
    }
    if (overhead) *overhead = spacing;
    if (minPause) *minPause = pause;
}

void CRecorder::GetRecorderAudioTrackSpacing(CDisc* disc, long* overhead, long* minPause) {
    long spacing = 0, pause = 0;
    if (gRecorder && !WritesDiscAtOnce(disc)) {
        pause = gRecorder->GetMinimumTAOAudioPause();
        if (pause == 150) spacing = gRecorder->GetTrackOverhead();
    }
    if (overhead) *overhead = spacing;
    if (minPause) *minPause = pause;
}

Boolean CRecorder::SetSimulationMode(unsigned char simulate) {
    Boolean previous = cSimulationMode;
    cSimulationMode = simulate != 0;
    return previous;
}
