#include "src/disc/writing/UTrackWriter.h"

#include "src/disc/chunks/CDiscChunks.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/tracks/CTrackReader.h"
#include "src/disc/writing/CWriteTrackThread.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/threads/CThreadController.h"
#include "src/foundation/threads/StFreeThreadController.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"

#include <memory>

namespace {
constexpr long kCopySectors = 75;
constexpr long kCopyChunks = 4;
constexpr short kWriteStrings = 8101;
constexpr short kReadingItem = 27;

// The content is told the write is over however the copy ends.
class StPrepareTrack {
public:
    explicit StPrepareTrack(CTrackData* content) : fContent(content) { fContent->PrepareToWrite(nullptr); }
    ~StPrepareTrack() { fContent->DoneWriting(); }
    StPrepareTrack(const StPrepareTrack&) = delete;
    StPrepareTrack& operator=(const StPrepareTrack&) = delete;

private:
    CTrackData* fContent;
};

} // namespace

void UTrackWriter::WriteTrack(CTrack& track, CBigFile& file, CProgressIndicator* progress) {
    auto pool = std::make_unique<CDiscChunks>(kCopySectors, kCopyChunks);
    CTrackData* content = track.GetTrackData();
    content->BringOnline(progress);
    StPrepareTrack prepared(content);
    SetReadingStatus(track, progress);
    SInt32 killCode;
    {
        StFreeThreadController controller;
        auto* writer = new CWriteTrackThread(&track, &file, progress);
        auto* reader = new CTrackReader(&track);
        reader->Resume();
        writer->Resume();
        while (controller.Get()->GetState() == LXThreadController::kActive && controller.Get()->GetCount() > 0) {
            LXThreadYield();
            gSleepTime = 1;
            if (gApplication) gApplication->Process1Event();
        }
        killCode = controller.Get()->GetKillCode();
    }
    if (killCode != 0) LException::Throw(1);
}

void UTrackWriter::SetReadingStatus(CTrack& track, CProgressIndicator* progress) {
    if (progress) progress->SetString(TCFString(kWriteStrings, kReadingItem).PlugParams(track.GetTrackName()));
}
