#include "src/disc/CCDDATrack.h"

#include "base/MacErrors.h"
#include "src/disc/CDataAudio.h"
#include "src/foundation/LException.h"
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

short CCDDATrack::GetMarkers(short kind, unsigned long* markers) { return GetAudioData()->GetMarkers(kind, markers); }

void CCDDATrack::SetFadeIn(unsigned char on) { GetAudioData()->SetFadeIn(on); }

void CCDDATrack::SetFadeOut(unsigned char on) { GetAudioData()->SetFadeOut(on); }

void CCDDATrack::AdjustDABlocks(CCDDATrack* next) { GetAudioData()->AdjustDABlocks(next->GetAudioData()); }
