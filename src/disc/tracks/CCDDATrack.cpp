#include "src/disc/tracks/CCDDATrack.h"

#include "base/MacErrors.h"
#include "src/disc/tracks/CDataAudio.h"
#include "src/foundation/core/LException.h"
#include "src/recording/CRecorder.h"

#include <utility>

CCDDATrack::CCDDATrack(CTrackData* content) : CTrack(kCDDA, content) {
    fSectorSize = CDataAudio::kAudioSectorSize;
    fWriteMode = kModeAudio;
}

CDataAudio* CCDDATrack::GetAudioData() { return dynamic_cast<CDataAudio*>(fContent); }

// Only sound of exactly the same length may take the place of the old; the
// replaced content stays with the caller.
void CCDDATrack::SetTrackData(CTrackData* content) {
    auto* audio = dynamic_cast<CDataAudio*>(content);
    if (audio && audio->GetNumSectors() == fContent->GetNumSectors()) fContent = audio;
    if (fContent != content) LException::Throw(paramErr);
}

OSErr CCDDATrack::WriteSectors(char* buffer, long count) {
    if (gRecorder->WritesWrongAudioFormat()) SwapSampleBytes(buffer, count * CDataAudio::kAudioSectorSize);
    return gRecorder->WriteAudio(buffer, count);
}

void CCDDATrack::SwapSampleBytes(char* buffer, long bytes) {
    for (long block = 0; block + 16 <= bytes; block += 16) {
        for (long i = block; i < block + 16; i += 2)
            std::swap(buffer[i], buffer[i + 1]);
    }
}

// A document may name an audio track over a content that is not sound; such
// a track has no markers and nothing to fade or join.
short CCDDATrack::GetMarkers(short kind, unsigned long* markers) {
    CDataAudio* audio = GetAudioData();
    return audio ? audio->GetMarkers(kind, markers) : 0;
}

void CCDDATrack::SetFadeIn(unsigned char on) {
    if (CDataAudio* audio = GetAudioData()) audio->SetFadeIn(on);
}

void CCDDATrack::SetFadeOut(unsigned char on) {
    if (CDataAudio* audio = GetAudioData()) audio->SetFadeOut(on);
}

void CCDDATrack::AdjustDABlocks(CCDDATrack* next) {
    CDataAudio* audio = GetAudioData();
    CDataAudio* following = next ? next->GetAudioData() : nullptr;
    if (audio && following) audio->AdjustDABlocks(following);
}
