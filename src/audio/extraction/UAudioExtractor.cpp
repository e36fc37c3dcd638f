/*
 * Extracts a track with a reader thread and a writer thread that meet in a shared pool of chunks,
 * while the calling thread yields and handles events until both are done or the run is stopped. A
 * failure or cancellation comes back as an exception, after which the partial file is removed. The
 * other two functions prepare for this: one picks a usable file name, the other checks that the
 * volume has room.
 */
#include "src/audio/extraction/UAudioExtractor.h"

#include "base/MacErrors.h"
#include "src/audio/soundfiles/UAIFFWriter.h"
#include "src/builders/hfs/UHFS.h"
#include "src/disc/chunks/CDiscChunks.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/tracks/CTrackReader.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/text/UFormatting.h"
#include "src/foundation/threads/CThread.h"
#include "src/foundation/threads/CThreadController.h"
#include "src/foundation/threads/StFreeThreadController.h"
#include "src/framework/core/CApplication.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Four chunks of 75 sectors bound the audio held in memory to 300 sectors, however long the track
// is.
constexpr long kChunkSectors = 75;
constexpr long kChunkCount = 4;
constexpr short kProgressItem = 4;
constexpr short kNoRoomItem = 5;

// Empties the pool's full chunks into the AIFF file.
class CWriteAIFFThread : public CThread {
public:
    // The target is stored by value, but progress is a bare pointer and must outlive the thread.
    CWriteAIFFThread(const TFSSpec& target, long sectors, CProgressIndicator* progress)
        : CThread(LXThread::Group::kFreeLevel, nullptr, true, false), fTarget(target), fSectors(sectors),
          fProgress(progress) {}
    // Finds the pool through the static cChunks, so Run must create the pool before this thread
    // starts and keep it until the thread ends.
    void RunExceptionSafe() override {
        UAIFFWriter::WriteAIFFFile(*CDiscChunks::cChunks->GetFullQueue(), fTarget, fSectors, fProgress, false);
    }

private:
    TFSSpec fTarget;
    long fSectors;
    CProgressIndicator* fProgress;
};


// Runs while another exception is being handled. Swallowing its own failures lets the caller
// rethrow the original one.
void RemovePartialFile(const TFSSpec& target) {
    try {
        CBigFile file(target, false);
        if (file.ExistsOnDisk()) file.ThrowOut();
    } catch (...) {
    }
}

void Run(CTrack* track, const TFSSpec& target, CProgressIndicator* progress) {
    // Declared outside the controller's scope, so the pool is destroyed after the controller that
    // watches the threads using it.
    auto pool = std::make_unique<CDiscChunks>(kChunkSectors, kChunkCount);
    CTrackData* content = track->GetTrackData();
    content->BringOnline(progress);
    if (progress)
        progress->SetString(
            TCFString(UAudioExtractor::kStrings, kProgressItem).PlugParams(TCFString(), target.GetName()));
    SInt32 killCode;
    {
        StFreeThreadController controller;
        auto* writer = new CWriteAIFFThread(target, content->GetNumSectors(), progress);
        auto* reader = new CTrackReader(track);
        reader->Resume();
        writer->Resume();
        while (controller.Get()->GetState() == LXThreadController::kActive && controller.Get()->GetCount() > 0) {
            LXThreadYield();
            gSleepTime = 1;
            if (gApplication) gApplication->Process1Event();
        }
        // Copied out here because the controller goes away at the end of this block.
        killCode = controller.Get()->GetKillCode();
    }
    content->DoneWriting();
    // Whatever the kill code was, the caller sees the silent code; DoneWriting has been called by
    // then in either case.
    if (killCode != 0) LException::Throw(kSilentErr);
}

} // namespace

// A failure before the writer starts also ends in the handler, so target should be a fresh name,
// not a file worth keeping.
void UAudioExtractor::ExtractTrack(CTrack* track, const TFSSpec& target, CProgressIndicator* progress) {
    try {
        Run(track, target, progress);
    } catch (...) {
        RemovePartialFile(target);
        throw;
    }
}

void UAudioExtractor::MakeUniqueTargetFSSpec(TFSSpec& spec, const TCFString& name) {
    // The extra unit gives an empty name a valid buffer too; it is cut off again after the copy.
    std::vector<unsigned short> units(size_t(name.Length()) + 1, 0);
    name.Unicode(name.Length(), units.data());
    units.resize(size_t(name.Length()));
    // "Side 1/2" becomes "Side 1-2". This comes before the uniqueness check because the
    // replacement can make two different names equal.
    for (unsigned short& c : units)
        if (c == '/' || c == 0) c = '-';
    TCFString safe((unsigned long)units.size(), units.data());
    if (safe.IsEmpty() || safe == TCFString(".") || safe == TCFString("..")) LException::Throw(paramErr);
    spec.SetName(safe);
    spec = UFSSpec::MakeUniqueName(spec);
}

OSErr UAudioExtractor::CheckVolumeFreeSpace(unsigned long bytes, TFSSpec* replaced, short volume) {
    Int64 available = 0;
    if (replaced) {
        // Both forks of the file replaced: the data, and the resource fork beside it.
        std::error_code error;
        std::filesystem::path data(replaced->GetPosixPath());
        // On failure file_size returns a huge value, so the size counts only when error is clear.
        // A missing file adds nothing.
        Int64 dataSize = Int64(std::filesystem::file_size(data, error));
        if (!error) available += dataSize;
        Int64 forkSize = Int64(std::filesystem::file_size(data.parent_path() / ("._" + data.filename().string()), error));
        if (!error) available += forkSize;
    }
    Int64 free = UHFS::GetVolumeFreeBytes(volume);
    // With 30 MB free and a 25 MB file to be replaced, 50 MB fits and 60 MB does not.
    if (free + available >= Int64(bytes)) return noErr;
    TCFString volumeName;
    UMessenger::ParamText(TCFString(), volumeName, BytesToSmartMBString(Int64(bytes), false),
                          BytesToSmartMBString(free + available, false));
    UMessenger::PostMessage(kStrings, kNoRoomItem);
    // The user has already seen the message, hence the silent code.
    Fail(kSilentErr);
    return kSilentErr;
}
